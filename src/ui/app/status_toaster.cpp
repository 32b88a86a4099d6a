/*
 * Drives one ToastOverlay. show() fills and raises the overlay, fades its opacity effect to 1 and
 * starts the expiry timer. The timer, a click or a direct call all reach dismiss(), which clears
 * the flag at once and fades to 0. The overlay is hidden only when a fade finishes with no toast
 * showing, so a toast shown during a fade-out stays visible.
 */
#include "ui/app/status_toaster.h"

#include "ui/app/toast_overlay.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace corvane::ui {

namespace {
constexpr int fadeMs = 180;
}

StatusToaster::StatusToaster(QWidget &host, QObject *parent)
    : QObject(parent)
    , m_overlay(new ToastOverlay(host))
    , m_opacity(new QGraphicsOpacityEffect(m_overlay))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    m_opacity->setOpacity(0.0);
    m_overlay->setGraphicsEffect(m_opacity);
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QPropertyAnimation::finished, m_overlay, [this] {
        if (!m_showing)
            m_overlay->hide();
    });

    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &StatusToaster::dismiss);
    connect(m_overlay, &ToastOverlay::clicked, this, &StatusToaster::dismiss);
}

void StatusToaster::show(const core::Toast &toast)
{
    m_overlay->setToast(toast);
    m_overlay->show();
    m_overlay->raise();
    m_showing = true;
    fadeTo(1.0);
    m_expiry.start(toast.duration);
    Q_EMIT shown(toast.title, toast.message);
}

void StatusToaster::dismiss()
{
    if (!m_showing)
        return;
    m_showing = false;
    m_expiry.stop();
    fadeTo(0.0);
    Q_EMIT dismissed();
}

void StatusToaster::fadeTo(qreal opacity)
{
    m_fade->stop();
    // Starts from the current opacity, so a fade that is cut off continues from where it was
    // instead of jumping.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(opacity);
    m_fade->start();
}

} // namespace corvane::ui
