/*
 * Draws an on/off switch as a rounded track with a white knob, and animates the knob between the
 * two sides. One QVariantAnimation holds the knob position, from 0 on the off side to 1 on the on
 * side. checkStateSet parks the knob at the current state without motion. nextCheckState, the
 * click path, records the old side and lets slideKnob run the knob across. paintEvent reads the
 * animation only while it runs, and uses the checked state otherwise.
 */
#include "ui/monitoring/toggle_switch.h"

#include "ui/theme/theme_colors.h"

#include <QPainter>
#include <QVariantAnimation>

namespace corvane::ui {

namespace {
constexpr int slideMs = 120;
constexpr qreal knobInset = 3;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , m_knob(new QVariantAnimation(this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_knob->setDuration(slideMs);
    m_knob->setStartValue(0.0);
    m_knob->setEndValue(0.0);
    // Each animation step repaints, so the knob follows the value.
    connect(m_knob, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// Set from code (the state it mirrors changed) the knob jumps; toggled by hand it slides.
void ToggleSwitch::checkStateSet()
{
    m_knob->stop();
    m_knob->setStartValue(isChecked() ? 1.0 : 0.0);
    m_knob->setEndValue(isChecked() ? 1.0 : 0.0);
    update();
}

void ToggleSwitch::nextCheckState()
{
    // This is read before the base call flips the state. That call reaches checkStateSet, which
    // parks the knob at the new side, so slideKnob has to come after it to start the slide from
    // the old one.
    const qreal from = isChecked() ? 1.0 : 0.0;
    QAbstractButton::nextCheckState();
    slideKnob(from);
}

void ToggleSwitch::slideKnob(qreal from)
{
    m_knob->stop();
    m_knob->setStartValue(from);
    m_knob->setEndValue(isChecked() ? 1.0 : 0.0);
    m_knob->start();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    const qreal position = m_knob->state() == QAbstractAnimation::Running
                               ? m_knob->currentValue().toReal()
                               : (isChecked() ? 1.0 : 0.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = sizeHint();
    const QRectF track(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const qreal radius = track.height() / 2;

    // A dark theme lightens the border colour for the off track and a light theme darkens it; a
    // disabled switch fades to 40% opacity.
    QColor off = colors.dark ? colors.border.lighter(140) : colors.border.darker(115);
    QColor fill = isChecked() ? colors.primary : off;
    if (!isEnabled())
        fill.setAlphaF(0.4f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    // With the 40 by 22 track, the knob is 22 - 6 = 16 px and travels 40 - 16 - 6 = 18 px. At
    // position 1 its left edge sits 21 px in, which leaves the same 3 px inset on the right.
    const qreal knob = track.height() - 2 * knobInset;
    const qreal left = track.left() + knobInset + position * (track.width() - knob - 2 * knobInset);
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(QRectF(left, track.top() + knobInset, knob, knob));
    if (hasFocus()) {
        QColor ring = colors.primary;
        ring.setAlphaF(0.35f);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}

} // namespace corvane::ui
