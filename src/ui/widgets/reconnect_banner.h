#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;

namespace corvane::core {
class SessionReconnector;
}

namespace corvane::ui {

class ActionButton;
class ElidedLabel;

// The strip a page shows while its connection is down: what happened, the countdown to the
// next attempt, and the "Reconnect now" and "Stop" actions. It shows the reconnector's state
// and keeps none; it hides itself while the session is up.
class ReconnectBanner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReconnectBanner)

public:
    explicit ReconnectBanner(core::SessionReconnector &reconnector, QWidget *parent = nullptr);

    QString headline() const;
    QString status() const;
    QString detail() const;
    ActionButton *reconnectNowButton() const { return m_reconnectNow; }
    ActionButton *stopButton() const { return m_stop; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void refreshThemeParts();

    core::SessionReconnector &m_reconnector;
    QBoxLayout *m_layout = nullptr;
    QLabel *m_icon = nullptr;
    // The headline in bold and the status after it, wrapped on narrow pages.
    QLabel *m_message = nullptr;
    QString m_headline;
    QString m_status;
    ElidedLabel *m_detail = nullptr;
    ActionButton *m_reconnectNow = nullptr;
    ActionButton *m_stop = nullptr;
};

} // namespace corvane::ui
