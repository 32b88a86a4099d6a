/*
 * Runs reconnection as a small state machine: connectionLost moves from idle to waiting, the
 * countdown timer ticks secondsLeft down, and at zero attempt runs the owner's coroutine and ends
 * in idle, failed, or waiting again. m_round is raised by every attempt, stop and cancel. An
 * attempt that resumes after any of these sees a different round and drops its outcome. Each
 * setter hands its field to publish together with the matching change signal.
 */
#include "core/ssh/session_reconnector.h"

#include "core/app/failure.h"
#include "core/app/published.h"
#include "core/ssh/connect_failure.h"
#include "core/ssh/ssh_log.h"

#include <QPointer>

namespace corvane::core {

SessionReconnector::SessionReconnector(Attempt attempt, QObject *parent)
    : QObject(parent)
    , m_attempt(std::move(attempt))
{
    // The default tick is one second. setSecondLength changes only this interval, so secondsLeft
    // still counts ticks, not real seconds.
    m_countdown.setInterval(std::chrono::seconds(1));
    QObject::connect(&m_countdown, &QTimer::timeout, this, &SessionReconnector::tick);
}

SessionReconnector::~SessionReconnector() = default;

void SessionReconnector::setSchedule(ReconnectSchedule schedule)
{
    m_schedule = schedule;
}

void SessionReconnector::setSecondLength(std::chrono::milliseconds length)
{
    m_countdown.setInterval(length);
}

void SessionReconnector::connectionLost(const QString &reason)
{
    // Only a loss seen while idle starts a new sequence. Waiting, reconnecting, stopped and failed
    // all keep their schedule and attempt count.
    if (m_state != State::idle)
        return;
    qCInfo(lcSsh).noquote() << "connection lost, reconnecting:" << reason;
    // Resetting the schedule makes the first wait its first step, not the step after the last
    // failed sequence.
    m_schedule.reset();
    m_attempts = 0;
    setReason(reason);
    waitForNextAttempt();
}

void SessionReconnector::reconnectNow()
{
    // From waiting, stopped or failed it tries at once. attempt itself stops the countdown.
    if (m_state == State::idle || m_state == State::reconnecting)
        return;
    attempt();
}

void SessionReconnector::stop()
{
    if (m_state != State::waiting && m_state != State::reconnecting)
        return;
    // Raising the round makes a running attempt discard its outcome when it resumes.
    ++m_round;
    m_countdown.stop();
    setSecondsLeft(0);
    setState(State::stopped);
    Q_EMIT stopped();
}

void SessionReconnector::cancel()
{
    // Unlike stop, cancel acts from any state and emits no stopped signal. The raised round still
    // voids a running attempt.
    ++m_round;
    m_countdown.stop();
    setSecondsLeft(0);
    setReason(QString());
    setState(State::idle);
}

void SessionReconnector::waitForNextAttempt()
{
    const auto wait = m_schedule.next();
    setSecondsLeft(int(wait.count()));
    setState(State::waiting);
    m_countdown.start();
}

void SessionReconnector::tick()
{
    // Example: a 3-second wait ticks to 2, 1 and 0, and the third tick starts the attempt.
    setSecondsLeft(m_secondsLeft - 1);
    if (m_secondsLeft <= 0)
        attempt();
}

QCoro::Task<void> SessionReconnector::attempt()
{
    // self detects destruction while suspended. round marks this attempt, so a later stop, cancel
    // or attempt supersedes it.
    QPointer<SessionReconnector> self(this);
    const quint64 round = ++m_round;
    m_countdown.stop();
    ++m_attempts;
    setSecondsLeft(0);
    setState(State::reconnecting);
    QString failure;
    bool transient = true;
    try {
        auto trying = m_attempt();
        co_await trying;
    } catch (const std::exception &error) {
        failure = failureText(error);
        // Only failures in the transport stage are retried. Any other stage ends in failed.
        transient = ConnectFailure::stageOf(error) == ConnectFailure::Stage::transport;
    }
    // Either the object is gone or a newer round began, so members must not be touched.
    if (!self || m_round != round)
        co_return;
    // failure is only set in the catch, so an empty text means the awaited attempt returned
    // normally.
    if (failure.isEmpty()) {
        m_schedule.reset();
        setReason(QString());
        setState(State::idle);
        Q_EMIT reconnected();
        co_return;
    }
    qCInfo(lcSsh).noquote() << "reconnect attempt" << m_attempts << "failed:" << failure;
    setReason(failure);
    if (!transient) {
        setState(State::failed);
        co_return;
    }
    // A transient failure counts down the schedule's next wait and then tries again.
    waitForNextAttempt();
}

void SessionReconnector::setState(State state)
{
    publish(this, m_state, state, &SessionReconnector::stateChanged);
}

void SessionReconnector::setSecondsLeft(int seconds)
{
    publish(this, m_secondsLeft, seconds, &SessionReconnector::secondsLeftChanged);
}

void SessionReconnector::setReason(const QString &reason)
{
    publish(this, m_reason, reason, &SessionReconnector::reasonChanged);
}

} // namespace corvane::core
