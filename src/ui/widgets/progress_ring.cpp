/*
 * Draws a turning arc over a faint full circle. A looping animation runs from 0 to 1 every 1400
 * ms, and each value change schedules a repaint. paintEvent derives the arc's start and length
 * from that phase. The animation runs only between show and hide.
 */
#include "ui/widgets/progress_ring.h"

#include "ui/theme/theme_colors.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace corvane::ui {

namespace {
constexpr int turnMs = 1400;
// The stroke is a tenth of the diameter but at least 2 px: 4 px for the default 40.
constexpr qreal strokeRatio = 0.1;
} // namespace

ProgressRing::ProgressRing(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(turnMs);
    // -1 loops until hideEvent stops it.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ProgressRing::setColor(const QColor &color)
{
    m_color = color;
    update();
}

bool ProgressRing::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize ProgressRing::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    const qreal phase = m_animation->currentValue().toReal();
    const qreal stroke = qMax(2.0, m_diameter * strokeRatio);
    // Inset by half the stroke so the pen stays inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const QColor color = m_color.isValid() ? m_color : ThemeColors::of(*this).primary;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The full track is drawn at 18% of the colour.
    painter.setPen(QPen(withAlpha(color, 0.18), stroke));
    painter.drawEllipse(ring);

    // The arc grows and shrinks while it turns, which reads as busy rather than stuck.
    const qreal span = 40.0 + 220.0 * (0.5 - 0.5 * std::cos(phase * 2 * M_PI));
    // The span goes from 40 degrees at phase 0 to 260 at phase 0.5 and back. The start begins at
    // twelve o'clock and turns clockwise twice per loop.
    const qreal start = 90.0 - phase * 720.0;
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt takes angles in sixteenths of a degree, and a negative span runs clockwise from the
    // start.
    painter.drawArc(ring, qRound(start * 16), qRound(-span * 16));
}

void ProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

} // namespace corvane::ui
