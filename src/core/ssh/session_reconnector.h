#pragma once

#include "core/ssh/reconnect_schedule.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

namespace corvane::core {

// Brings a page's session back after its connection dropped: counts down the schedule's wait,
// runs the owner's attempt, and on a failure the server may get over (it could not be reached)
// waits longer and tries again, until an attempt succeeds, the user stops it, or the server
// refuses the host key or the login, which is shown and not tried again.
//
// The owner reports the loss, supplies the attempt (a reconnect that throws on failure) and
// drops a running attempt when retrying is stopped. The countdown is counted in whole seconds;
// how long one lasts can be set, so that tests need not wait for real ones.
class SessionReconnector final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionReconnector)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY secondsLeftChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY reasonChanged)

public:
    // idle: connected, or never lost. waiting: counting down to the next attempt.
    // reconnecting: an attempt runs. stopped: the user ended retrying. failed: the server
    // refused the host key or the login.
    enum class State { idle, waiting, reconnecting, stopped, failed };
    Q_ENUM(State)

    using Attempt = std::function<QCoro::Task<void>()>;

    explicit SessionReconnector(Attempt attempt, QObject *parent = nullptr);
    ~SessionReconnector() override;

    void setSchedule(ReconnectSchedule schedule);
    void setSecondLength(std::chrono::milliseconds length);

    State state() const { return m_state; }
    // Whole seconds until the next attempt while waiting; 0 otherwise.
    int secondsLeft() const { return m_secondsLeft; }
    // Why the session is down: the loss, then the latest attempt's failure. Empty when idle.
    QString reason() const { return m_reason; }
    // Attempts started since the connection was lost.
    int attempts() const { return m_attempts; }

    // Starts counting down to the first attempt; a loss reported while already down changes
    // nothing.
    void connectionLost(const QString &reason);
    // Tries at once, also after stop() or a refusal; does nothing while an attempt runs.
    void reconnectNow();
    // Ends retrying; a running attempt's outcome is ignored from now on.
    void stop();
    // Forgets everything, as when the page is left: back to idle without a word.
    void cancel();

Q_SIGNALS:
    void stateChanged(corvane::core::SessionReconnector::State state);
    void secondsLeftChanged(int secondsLeft);
    void reasonChanged(const QString &reason);
    // An attempt succeeded; the state is idle again.
    void reconnected();
    // stop() ended retrying: the owner lets go of a connection an attempt may be making.
    void stopped();

private:
    void waitForNextAttempt();
    void tick();
    QCoro::Task<void> attempt();
    void setState(State state);
    void setSecondsLeft(int seconds);
    void setReason(const QString &reason);

    Attempt m_attempt;
    ReconnectSchedule m_schedule;
    QTimer m_countdown;
    State m_state = State::idle;
    int m_secondsLeft = 0;
    QString m_reason;
    int m_attempts = 0;
    quint64 m_round = 0; // the attempt whose outcome still counts
};

} // namespace corvane::core
