#pragma once

#include <QList>
#include <QPlainTextEdit>

namespace corvane::core {
class QueryEditor;
}

namespace corvane::ui {

// The SQL editor's text field. Its text and the query editor's are one: typing changes the
// query, and a query changed elsewhere (Format, New Query, the history) replaces the text. It
// opens completion on the left Control key and after a dot, and steers the open popup with the
// arrows, Enter, Tab and Escape.
class QueryTextEdit final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueryTextEdit)

public:
    static constexpr int fontPixels = 14;
    static constexpr int innerMargin = 12;
    // Where the popup opens, from the editor's top-left corner.
    static constexpr QPoint popupOffset{50, 50};

    explicit QueryTextEdit(core::QueryEditor &editor, QWidget *parent = nullptr);

    // The top of each line, in the viewport's coordinates, as the editor has scrolled it.
    QList<int> lineTops() const;
    int lineHeight() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPoint popupPosition() const;
    void applySuggestion();

    core::QueryEditor &m_editor;
    bool m_syncing = false;
};

} // namespace corvane::ui
