/*
 * Stands in for a database session that runs mysql through a shell. runCommand() records each run,
 * takes the SQL from the bytes after the client's option lines, and takes the database from the -D
 * argument. It then yields to the event loop and waits while that statement is held. The reply
 * comes from the `replies` table, or is a syntax error when there is none. The released() signal
 * wakes waiting runs, both on release() and when the session is destroyed.
 */
#include "support/fake_database_session.h"

#include "core/app/failure.h"
#include "core/database/mysql_over_ssh_service.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace corvane::test {

FakeDatabaseSession::FakeDatabaseSession()
{
    // Every session starts able to answer the login check.
    reply(QStringLiteral("SELECT 1 as test"), QStringLiteral("test\n1\n"));
}

QCoro::Task<void> FakeDatabaseSession::connect(QString serverId)
{
    connectedTo.append(serverId);
    // A zero timer makes the coroutine resume on a later turn of the event loop rather than at
    // once.
    QTimer later;
    later.start(0);
    co_await later;
    // The server id is recorded before the failure is thrown, so failed attempts show in
    // connectedTo too.
    if (connectFailure)
        throw core::Failure(*connectFailure);
    connected = true;
}

FakeDatabaseSession::~FakeDatabaseSession()
{
    // Set before the signal so that woken runs see the session closing and throw instead of
    // waiting again.
    m_closing = true;
    Q_EMIT released();
}

QCoro::Task<void> FakeDatabaseSession::disconnect()
{
    ++disconnects;
    // connectionLost is emitted only when the session was connected, so a second disconnect only
    // counts.
    const bool was = std::exchange(connected, false);
    if (was)
        Q_EMIT connectionLost();
    co_return;
}

QString FakeDatabaseSession::sqlOf(const QByteArray &input)
{
    qsizetype start = 0;
    // Skips clientOptionLines newline-ended lines. If that number were 2, "a\nb\nSELECT 1" would
    // give "SELECT 1". With fewer lines than that, start becomes -1 and the result is "".
    for (int line = 0; line < core::MySQLOverSSHService::clientOptionLines && start >= 0; ++line) {
        start = input.indexOf('\n', start);
        if (start >= 0)
            ++start;
    }
    return start < 0 ? QString() : QString::fromUtf8(input.mid(start));
}

QString FakeDatabaseSession::databaseOf(const QString &command)
{
    // The client's arguments stand in a script that sh runs, between single quotes.
    QString script = command;
    // Strips the sh -c '…' wrapper and turns each '\'' back into a plain quote.
    if (script.startsWith(QLatin1String("sh -c '")) && script.endsWith(QLatin1Char('\''))) {
        script = script.mid(7);
        script.chop(1);
        script.replace(QLatin1String("'\\''"), QLatin1String("'"));
    }
    // Captures a double-quoted -D value between spaces, where a backslash escapes the next
    // character.
    static const QRegularExpression database(QStringLiteral(" -D \"((?:[^\"\\\\]|\\\\.)*)\" "));
    const auto match = database.match(script);
    if (!match.hasMatch())
        return {};
    QString name = match.captured(1);
    static const QRegularExpression escaped(QStringLiteral("\\\\(.)"));
    // Drops the escaping backslashes, e.g. "my\"db" becomes my"db.
    return name.replace(escaped, QStringLiteral("\\1"));
}

QString FakeDatabaseSession::batch(const QStringList &columns, const QList<QStringList> &rows)
{
    QString text = columns.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QStringList &row : rows)
        text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}

void FakeDatabaseSession::reply(const QString &sql, const QString &output)
{
    replies.insert(sql, Reply{output, {}, 0, {}});
}

void FakeDatabaseSession::refuse(const QString &sql, const QString &errorLine)
{
    // The newline makes the error line look like what the client prints; exit status 1 marks
    // failure.
    replies.insert(sql, Reply{{}, errorLine + QLatin1Char('\n'), 1, {}});
}

void FakeDatabaseSession::release(const QString &sql)
{
    m_held.remove(sql);
    Q_EMIT released();
}

QCoro::Task<core::CommandResult> FakeDatabaseSession::runCommand(QString command,
                                                                 core::CommandOptions given)
{
    if (!connected)
        throw core::Failure(QStringLiteral("Not connected"));
    // The session may be destroyed while this coroutine is suspended; the QPointer shows whether
    // it still exists.
    QPointer<FakeDatabaseSession> self(this);
    const QString sql = sqlOf(given.input);
    statements.append(sql);
    commands.append(command);
    databases.append(databaseOf(command));
    options.append(given);
    // Counted before the wait, so runs that are suspended at the same time all count towards
    // mostRunning.
    mostRunning = std::max(mostRunning, ++running);
    QTimer later;
    later.start(0);
    co_await later;
    // A held run ends with its session, as a channel ends with its connection: destroying the
    // session fails it rather than leaving it waiting for a release that cannot come.
    while (self && !m_closing && m_held.contains(sql)) {
        ++m_waiting;
        auto released = qCoro(this, &FakeDatabaseSession::released);
        co_await released;
        // m_waiting belongs to the session, so it is touched only while the session still exists.
        if (self)
            --m_waiting;
    }
    if (!self || m_closing)
        throw core::Failure(QStringLiteral("Failed to execute command: The connection was closed"));
    --running;
    const auto it = replies.constFind(sql);
    // A statement with no reply fails like the client would on bad SQL: an ERROR line and exit
    // status 1.
    const Reply answer = it != replies.constEnd()
                             ? *it
                             : Reply{{},
                                     QStringLiteral("ERROR 1064 (42000): no reply for: ") + sql
                                         + QLatin1Char('\n'),
                                     1,
                                     {}};
    // A reply with `failure` set means the command could not run at all; it throws instead of
    // returning a result.
    if (answer.failure)
        throw core::Failure(QStringLiteral("Failed to execute command: ") + *answer.failure);
    core::CommandResult result;
    result.output = answer.output;
    result.errorOutput = answer.errorOutput;
    result.exitStatus = answer.exitStatus;
    co_return result;
}

} // namespace corvane::test
