#pragma once

#include "core/database/database_session.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

namespace corvane::test {

// A database session that answers each mysql run from a table keyed by the statement it
// carries, the way the client would: batch output, or an ERROR line and a failed exit. Replies
// always arrive on a later turn of the event loop. Statements can be held back to show what
// runs at the same time and what happens to a reply that comes late.
class FakeDatabaseSession final : public core::DatabaseSession
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeDatabaseSession)

public:
    struct Reply
    {
        QString output;
        QString errorOutput;
        int exitStatus = 0;
        std::optional<QString> failure; // the command cannot be run at all
    };

    // Answers the login test ("SELECT 1 as test") like a server that accepts it.
    FakeDatabaseSession();
    ~FakeDatabaseSession() override;

    QCoro::Task<void> connect(QString serverId) override;
    bool isConnected() const override { return connected; }
    QCoro::Task<core::CommandResult> runCommand(QString command,
                                                core::CommandOptions options) override;
    QCoro::Task<void> disconnect() override;

    // The statement a mysql run reads after its option file, and the database of its command
    // line (-D, "" when none).
    static QString sqlOf(const QByteArray &input);
    static QString databaseOf(const QString &command);
    // Batch output: the header line, then one tab-separated line per row.
    static QString batch(const QStringList &columns, const QList<QStringList> &rows);

    void reply(const QString &sql, const QString &output);
    void refuse(const QString &sql, const QString &errorLine);
    // While held, runs of the statement wait until it is released; destroying the session
    // fails them.
    void hold(const QString &sql) { m_held.insert(sql); }
    void release(const QString &sql);
    int waiting() const { return m_waiting; }

    QHash<QString, Reply> replies; // an unknown statement is refused as a syntax error
    QStringList statements;        // every statement run, in order
    QStringList commands;          // every command line run, in order
    QStringList databases;         // the database each ran in
    QList<core::CommandOptions> options;
    std::optional<QString> connectFailure;
    QStringList connectedTo;
    int disconnects = 0;
    bool connected = false;
    int running = 0;
    int mostRunning = 0; // the most runs in progress at one time

Q_SIGNALS:
    void released();

private:
    QSet<QString> m_held;
    int m_waiting = 0;
    bool m_closing = false;
};

} // namespace corvane::test
