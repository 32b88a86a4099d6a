#pragma once

#include <QColor>
#include <QSyntaxHighlighter>

namespace corvane::ui {

// Colours SQL as the editor shows it: keywords, single-quoted strings, whole numbers and
// function calls, each in its own colour over the base colour.
class SqlHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SqlHighlighter)

public:
    static inline const QColor keywordColor{0x56, 0x9C, 0xD6};
    static inline const QColor stringColor{0xCE, 0x91, 0x78};
    static inline const QColor numberColor{0xB5, 0xCE, 0xA8};
    static inline const QColor functionColor{0xDC, 0xDC, 0xAA};
    static inline const QColor baseColor{0xD4, 0xD4, 0xD4};

    explicit SqlHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};

} // namespace corvane::ui
