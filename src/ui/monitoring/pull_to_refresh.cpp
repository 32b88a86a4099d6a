/*
 * Turns a downward drag or an upward wheel turn at the top of a scroll area into a refresh
 * request. An event filter on the viewport and on each watched widget tracks the gesture, setPull
 * moves a floating bubble inside the viewport to match, and trigger emits refreshRequested and
 * holds the bubble in place until finish clears it. m_refreshing blocks new gestures in the
 * meantime, and a timer drops a partial wheel pull after the wheel stops.
 */
#include "ui/monitoring/pull_to_refresh.h"

#include "ui/theme/spacing.h"
#include "ui/widgets/progress_ring.h"

#include <QFrame>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace corvane::ui {

namespace {
constexpr int bubbleSize = 40;
constexpr int ringSize = 22;
constexpr qreal dragResistance = 0.5; // the list moves half as far as the pointer
// Threshold 64 needs 256 wheel units: two notches (240) pull 60 pixels, three (360) trigger.
constexpr qreal wheelPerPixel = 4;    // one wheel notch (120) pulls 30 pixels
constexpr int restingOffset = Spacing::m;
constexpr int wheelSettleMs = 250;
} // namespace

PullToRefresh::PullToRefresh(QScrollArea &area)
    : QObject(&area)
    , m_area(area)
    , m_indicator(new QFrame(area.viewport()))
{
    m_indicator->setObjectName(QStringLiteral("pullIndicator"));
    m_indicator->setProperty("card", true);
    m_indicator->setFixedSize(bubbleSize, bubbleSize);
    auto *layout = new QVBoxLayout(m_indicator);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ProgressRing(ringSize, m_indicator), 0, Qt::AlignCenter);
    // The bubble is a child of the viewport, so it floats over the content without taking part in
    // its layout.
    m_indicator->hide();

    m_wheelSettled.setSingleShot(true);
    m_wheelSettled.setInterval(wheelSettleMs);
    // A wheel pull that stops short of the threshold is dropped 250 ms after the last notch,
    // unless a refresh is already running.
    connect(&m_wheelSettled, &QTimer::timeout, this, [this] {
        m_wheel = 0;
        if (!m_refreshing)
            setPull(0);
    });
    watch(*area.viewport());
}

void PullToRefresh::watch(QWidget &widget)
{
    widget.installEventFilter(this);
    // The indicator and its children are left out, so events on the bubble itself are not
    // filtered.
    for (QWidget *child : widget.findChildren<QWidget *>())
        if (child != m_indicator && !m_indicator->isAncestorOf(child))
            child->installEventFilter(this);
}

QWidget *PullToRefresh::indicator() const
{
    return m_indicator;
}

bool PullToRefresh::atTop() const
{
    const QScrollBar *bar = m_area.verticalScrollBar();
    // At top means the vertical scroll bar is at its minimum; a page too short to scroll is always
    // at top.
    return bar->value() == bar->minimum();
}

void PullToRefresh::setPull(qreal distance)
{
    m_pull = distance;
    if (m_pull <= 0 && !m_refreshing) {
        m_indicator->hide();
        return;
    }
    const int travel = m_refreshing
                           ? restingOffset
                           : int(std::min<qreal>(m_pull, threshold)) - bubbleSize + restingOffset;
    // The y value never goes below −bubbleSize, so the bubble can at most sit fully hidden above
    // the top edge; it is centred across the viewport.
    m_indicator->move((m_area.viewport()->width() - bubbleSize) / 2, std::max(travel, -bubbleSize));
    m_indicator->show();
    m_indicator->raise();
}

void PullToRefresh::trigger()
{
    // Clears any drag and wheel count, so a release or a stray wheel event does not start a second
    // refresh.
    m_pressedAt.reset();
    m_wheel = 0;
    m_refreshing = true;
    // Parks the bubble at its resting place while the refresh runs.
    setPull(threshold);
    Q_EMIT refreshRequested();
}

void PullToRefresh::finish()
{
    m_refreshing = false;
    m_wheel = 0;
    setPull(0);
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Global coordinates are used because presses and moves can come from different watched
        // widgets, each with its own local coordinates.
        if (mouse->button() == Qt::LeftButton && !m_refreshing && atTop())
            m_pressedAt = mouse->globalPosition();
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressedAt && (mouse->buttons() & Qt::LeftButton))
            setPull(std::max<qreal>(
                0, (mouse->globalPosition().y() - m_pressedAt->y()) * dragResistance));
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_pressedAt) {
            m_pressedAt.reset();
            // A release short of the threshold snaps the bubble back, with no request.
            if (m_pull >= threshold)
                trigger();
            else
                setPull(0);
        }
        break;
    case QEvent::Wheel: {
        // A wheel turn nobody used travels up to the viewport; counted there, it counts once.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (watched != m_area.viewport() || m_refreshing || !atTop()
            || wheel->angleDelta().y() <= 0)
            break;
        m_wheel += wheel->angleDelta().y();
        m_wheelSettled.start();
        if (m_wheel / wheelPerPixel >= threshold)
            trigger();
        else
            setPull(m_wheel / wheelPerPixel);
        break;
    }
    default:
        break;
    }
    // Always returns false, so every event still reaches its target; the filter only watches.
    return false;
}

} // namespace corvane::ui
