/*
 * Answers monitoring-session calls from public tables and flags instead of a network, so a test
 * sets replies beforehand and checks commands, connectedTo and disconnects afterwards. Every
 * command is logged first, even one that later fails. hold() makes each command wait for the
 * released signal, with m_waiting counting the waiting commands. release() clears the flag and
 * wakes them all at once. dropConnection clears connected and calls the handler given to
 * setConnectionLostHandler, so later commands fail with "Not connected".
 */
#include "support/canned_session.h"

#include "core/app/failure.h"
#include "core/monitoring/stats_readers.h"
#include "core/ssh/connect_failure.h"

#include <QCoro/QCoroSignal>

namespace corvane::test {

using core::Failure;
using core::StatsReaders;

QCoro::Task<void> CannedSession::connect(QString serverId)
{
    // connectFailure is checked before refuseLogin, so when both are set the plain Failure is
    // thrown, and connectedTo is left unchanged either way.
    if (connectFailure)
        throw Failure(*connectFailure);
    if (refuseLogin)
        throw core::ConnectFailure(
            core::ConnectFailure::Stage::login,
            QStringLiteral("Failed to connect: Permission denied: wrong user name or password"));
    connectedTo.append(serverId);
    connected = true;
    co_return;
}

QCoro::Task<QString> CannedSession::executeCommand(QString command)
{
    commands.append(command);
    if (m_holding) {
        ++m_waiting;
        co_await qCoro(this, &CannedSession::released);
        --m_waiting;
    }
    // Checked after the hold, so a connection dropped while a command waits still fails that
    // command.
    if (!connected)
        throw Failure(QStringLiteral("Not connected"));
    const auto it = replies.constFind(command);
    if (it == replies.constEnd())
        throw Failure(QStringLiteral("Failed to execute command: no reply for ") + command);
    if (it->failure)
        throw Failure(*it->failure);
    co_return it->output;
}

QCoro::Task<void> CannedSession::disconnect()
{
    ++disconnects;
    connected = false;
    co_return;
}

void CannedSession::setConnectionLostHandler(LossHandler handler)
{
    m_onLost = std::move(handler);
}

void CannedSession::dropConnection(const QString &reason)
{
    connected = false;
    if (m_onLost)
        m_onLost(reason);
}

void CannedSession::answerLikeAServer()
{
    reply(StatsReaders::cpuCommand, QStringLiteral("12.5\n"));
    reply(StatsReaders::memoryCommand, QStringLiteral("43.2109\n"));
    reply(StatsReaders::diskCommand, QStringLiteral("71\n"));
    reply(StatsReaders::uptimeCommand, QStringLiteral("up 2 days, 3 hours, 4 minutes\n"));
    reply(StatsReaders::loadAverageCommand, QStringLiteral(" 0.52, 0.58, 0.59\n"));
    reply(StatsReaders::interfacesCommand, QStringLiteral("eth0\nwlan0\n"));
    setCounters(5000000, 2000000);
}

void CannedSession::setCounters(double rxBytes, double txBytes)
{
    const QString name = QStringLiteral("eth0");
    // Format 'f' with precision 0 prints whole numbers without an exponent: 5000000 becomes
    // "5000000\n" rather than "5e+06".
    reply(StatsReaders::rxBytesCommand(name), QString::number(rxBytes, 'f', 0) + u'\n');
    reply(StatsReaders::txBytesCommand(name), QString::number(txBytes, 'f', 0) + u'\n');
}

void CannedSession::reply(const QString &command, const QString &output)
{
    // Inserting again for the same command replaces the earlier reply.
    replies.insert(command, Reply{output, std::nullopt});
}

void CannedSession::fail(const QString &command, const QString &message)
{
    replies.insert(command, Reply{QString(), message});
}

void CannedSession::release()
{
    m_holding = false;
    Q_EMIT released();
}

} // namespace corvane::test
