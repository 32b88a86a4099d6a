/*
 * Draws a switch from one position value between 0 (off) and 1 (on). The track colour blends from
 * the off grey to the primary colour, and the knob moves along the track by the same fraction. A
 * user toggle goes through nextCheckState, which starts the slide from the old side to the new
 * one. Setting the state from code goes through checkStateSet, which stops any slide so the next
 * paint shows the final side at once. While the slide runs, paint uses its current value;
 * otherwise it uses the checked state.
 */
#include "ui/widgets/toggle_switch.h"

#include "ui/theme/theme_colors.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace corvane::ui {

namespace {
// Small enough to sit in an app bar beside a title on the narrowest window.
constexpr QSize trackSize(40, 22);
constexpr int knobInset = 3;
constexpr int slideMs = 120;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , m_slide(new QVariantAnimation(this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slide->setDuration(slideMs);
    // Start and end both stay 0 until a toggle sets them.
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(0.0);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize ToggleSwitch::sizeHint() const
{
    return trackSize;
}

void ToggleSwitch::checkStateSet()
{
    m_slide->stop();
    update();
}

void ToggleSwitch::nextCheckState()
{
    const qreal from = isChecked() ? 1.0 : 0.0;
    // The base flips the state through setChecked, which calls checkStateSet and stops any running
    // slide, so the new slide must start after this call.
    QAbstractButton::nextCheckState();
    // A hidden switch just jumps, with no slide.
    if (!isVisible())
        return;
    m_slide->setStartValue(from);
    m_slide->setEndValue(isChecked() ? 1.0 : 0.0);
    m_slide->start();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const ThemeColors colors = ThemeColors::of(*this);
    const qreal position = m_slide->state() == QAbstractAnimation::Running
                               ? m_slide->currentValue().toReal()
                               : (isChecked() ? 1.0 : 0.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);

    const QRectF track(
        QPointF((width() - trackSize.width()) / 2.0, (height() - trackSize.height()) / 2.0),
        QSizeF(trackSize));
    // The off colour is the border colour made lighter on dark themes and darker on light ones.
    QColor off = colors.dark ? colors.border.lighter(140) : colors.border.darker(115);
    // A linear blend per channel: at position 0.5 each channel is halfway between the off colour
    // and the primary colour.
    QColor fill
        = QColor::fromRgbF(off.redF() + (colors.primary.redF() - off.redF()) * position,
                           off.greenF() + (colors.primary.greenF() - off.greenF()) * position,
                           off.blueF() + (colors.primary.blueF() - off.blueF()) * position);
    painter.setPen(hasFocus() ? QPen(colors.primary.lighter(130), 1.5) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);

    // A 40 by 22 track gives a 16-pixel knob and 40 − 6 − 16 = 18 pixels of travel, so the knob's
    // left edge runs from 3 to 21 past the track's left.
    const qreal knob = track.height() - 2 * knobInset;
    const qreal travel = track.width() - 2 * knobInset - knob;
    const QRectF knobRect(
        track.left() + knobInset + travel * position, track.top() + knobInset, knob, knob);
    painter.setPen(Qt::NoPen);
    // A faint shadow one pixel below the white knob.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knobRect.translated(0, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
}

void ToggleSwitch::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter click the switch, so they go through nextCheckState and slide like a mouse
    // click.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace corvane::ui
