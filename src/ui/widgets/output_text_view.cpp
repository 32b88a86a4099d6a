#include "ui/widgets/output_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>

namespace corvane::ui {

namespace {
// Shown lines at the least, so that a scrolled output still shows some of itself.
constexpr int minimumLines = 3;
} // namespace

OutputTextView::OutputTextView(const QString &text, QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setPlainText(text);
    setAccessibleName(QStringLiteral("Output"));
}

int OutputTextView::lineCount() const
{
    // The plain text layout measures the document in lines, wrapped at the present width.
    return qMax(int(document()->documentLayout()->documentSize().height()), 1);
}

int OutputTextView::heightFor(int lines) const
{
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin())
           + margins.top() + margins.bottom() + 2;
}

QSize OutputTextView::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), heightFor(lineCount())};
}

QSize OutputTextView::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), heightFor(qMin(lineCount(), minimumLines))};
}

void OutputTextView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the lines again, and so changes the height wanted.
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
}

} // namespace corvane::ui
