#pragma once

#include <QPlainTextEdit>

namespace corvane::ui {

// What a command printed, shown read-only: wrapped rather than scrolled sideways, so long lines
// stay readable on a narrow window, as tall as its lines up to the height it is given, and
// readable as text by assistive technology (a label would give it only its name).
class OutputTextView final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutputTextView)

public:
    explicit OutputTextView(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int lineCount() const;
    int heightFor(int lines) const;
};

} // namespace corvane::ui
