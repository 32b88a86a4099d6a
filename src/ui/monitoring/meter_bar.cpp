/*
 * Paints a pill-shaped progress bar: a full-width track in the theme's border colour, with a fill
 * in m_color over it. Each setter stores its value and asks for a repaint.
 */
#include "ui/monitoring/meter_bar.h"

#include "ui/theme/theme_colors.h"

#include <QPainter>

#include <algorithm>

namespace corvane::ui {

MeterBar::MeterBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MeterBar::setFraction(double fraction)
{
    // Out-of-range input is pinned rather than rejected; 1.3 becomes 1.0 and -0.2 becomes 0.
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    update();
}

void MeterBar::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void MeterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the height gives fully rounded ends; with barHeight 6 the radius is 3.
    const qreal radius = height() / 2.0;
    painter.setBrush(ThemeColors::of(*this).border);
    painter.drawRoundedRect(rect(), radius, radius);
    if (m_fraction <= 0)
        return;
    QRectF fill = rect();
    // The fill is at least as wide as it is tall, so a tiny value stays a round dot: at width 120
    // and fraction 0.02, 2.4 is raised to 6.
    fill.setWidth(std::max<qreal>(height(), width() * m_fraction));
    painter.setBrush(m_color);
    painter.drawRoundedRect(fill, radius, radius);
}

} // namespace corvane::ui
