#pragma once

#include "core/app/toaster.h"

#include <QObject>
#include <QTimer>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QWidget;

namespace corvane::ui {

class ToastOverlay;

// Shows status toasts over a host widget. A new toast replaces the one showing, so the latest
// status is the one the user reads. A toast fades out when its time is up, when it is clicked
// or when it is dismissed; it counts as gone as soon as it starts fading.
class StatusToaster final : public QObject, public core::Toaster
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusToaster)

public:
    explicit StatusToaster(QWidget &host, QObject *parent = nullptr);

    using core::Toaster::show;
    void show(const core::Toast &toast) override;
    bool isShowing() const override { return m_showing; }
    void dismiss() override;

    ToastOverlay &overlay() const { return *m_overlay; }

Q_SIGNALS:
    void shown(const QString &title, const QString &message);
    void dismissed();

private:
    void fadeTo(qreal opacity);

    ToastOverlay *m_overlay;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
    QTimer m_expiry;
    bool m_showing = false;
};

} // namespace corvane::ui
