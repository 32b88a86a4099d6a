/*
 * A QLabel that keeps its usual text and styling but paints only the part that fits on one line at
 * its current width, ending in an ellipsis.
 */
#include "ui/widgets/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace corvane::ui {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    // The ignored width lets layouts shrink it below its text. Together with the zero-width
    // minimumSizeHint, a long name never widens its row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Draws through the style with TextSingleLine, so the label's wrapping setting has no effect
    // here.
    style()->drawItemText(&painter,
                          contentsRect(),
                          int(alignment() | Qt::TextSingleLine),
                          palette(),
                          isEnabled(),
                          shownText(),
                          foregroundRole());
}

} // namespace corvane::ui
