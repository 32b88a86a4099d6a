/*
 * Paints a fixed 40 by 4 bar as a rounded rectangle in the theme's border colour.
 */
#include "ui/widgets/drag_handle.h"

#include "ui/theme/theme_colors.h"

#include <QPainter>

namespace corvane::ui {

DragHandle::DragHandle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dragHandle"));
    setFixedSize(sizeHint());
}

void DragHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColors::of(*this).border);
    // A radius of 2 is half the 4-pixel height, so both ends come out fully round.
    painter.drawRoundedRect(rect(), 2, 2);
}

} // namespace corvane::ui
