#pragma once

#include "core/app/outstanding_requests.h"
#include "core/database/column_description.h"
#include "core/database/key_column.h"
#include "core/database/mysql_login.h"
#include "core/database/sql_row.h"
#include "core/database/sql_text.h"
#include "core/database/table_page.h"
#include "core/database/table_summary.h"
#include "core/ssh/command_result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::core {

class DatabaseSession;

// Reaches a MySQL server by running the remote machine's own mysql client over the session's
// SSH connection: each statement is one run of the client in batch mode, on its own channel,
// and its tab-separated output becomes rows. The password and the statement travel on the
// client's standard input, never on its command line. A statement the server refuses fails
// with the client's ERROR line.
class MySQLOverSSHService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MySQLOverSSHService)
    Q_PROPERTY(bool isMySQLConnected READ isMySQLConnected NOTIFY isMySQLConnectedChanged)
    Q_PROPERTY(QString currentDatabase READ currentDatabase NOTIFY currentDatabaseChanged)
    Q_PROPERTY(bool isExecuting READ isExecuting NOTIFY isExecutingChanged)

public:
    static constexpr int connectTimeoutSeconds = 10;
    // The most a result may hold; a larger one fails rather than showing cut rows.
    static constexpr qint64 outputLimit = qint64(64) * 1024 * 1024;

    explicit MySQLOverSSHService(DatabaseSession &session, QObject *parent = nullptr);
    ~MySQLOverSSHService() override;

    bool isMySQLConnected() const { return m_isMySQLConnected; }
    QString currentDatabase() const { return m_currentDatabase; }
    bool isExecuting() const { return m_running > 0; }
    const MySQLLogin &login() const { return m_login; }
    // How long one statement may run before it is ended and fails.
    std::chrono::milliseconds runTimeout() const { return m_runTimeout; }
    void setRunTimeout(std::chrono::milliseconds timeout) { m_runTimeout = timeout; }

    // Stores the login, then tests it; a refused login or an unreachable server fails.
    QCoro::Task<void> configureMySQLConnection(std::optional<QString> host,
                                               QString password,
                                               std::optional<int> port,
                                               QString username);
    QCoro::Task<bool> testMySQLConnection();
    // Runs the statement as written in the given database, else the current one.
    QCoro::Task<QList<SqlRow>> executeQuery(QString sql, std::optional<QString> database = {});
    // Runs the statement like executeQuery and hands back what the client printed, for a
    // caller that reads a large result a part at a time.
    QCoro::Task<QString> executeQueryOutput(QString sql, std::optional<QString> database = {});
    // Forgets the current database and the connected state; keeps the login.
    void closeMySQL();
    // Fails every statement still running at once, as leaving the page does: what awaits them
    // finishes now rather than on a late reply; the replies that come later are dropped.
    void abandonRuns();

    QCoro::Task<QStringList> getDatabases();
    QCoro::Task<void> useDatabase(QString name);
    QCoro::Task<void> createDatabase(QString name);
    QCoro::Task<QList<TableSummary>> getTables();
    QCoro::Task<ColumnDescriptions> getTableStructure(QString table);
    QCoro::Task<QList<SqlRow>> getTableColumns(QString table);
    QCoro::Task<std::optional<QString>> getPrimaryKey(QString table);
    QCoro::Task<KeyColumns> getPrimaryKeyColumns(QString table);
    QCoro::Task<qint64> getTableRowCount(QString table, std::optional<QString> filter = {});
    // One page of rows. Given the table's columns, no listing of them is read first.
    QCoro::Task<TablePage> loadTableData(int pageSize,
                                         std::optional<QString> order,
                                         int page,
                                         QString table,
                                         std::optional<QString> filter = {},
                                         std::optional<ColumnDescriptions> columns = {});
    QCoro::Task<void> insertRecord(QString table, RecordValues values);
    // Changes or deletes the one row whose key columns hold what row was read with; fails when
    // no row changed.
    QCoro::Task<void> updateRecord(QString table, RecordValues values, KeyColumns key, SqlRow row);
    QCoro::Task<void> deleteRecord(QString table, KeyColumns key, SqlRow row);

    // The remote command line for a run in the database ("" for none). It holds neither the
    // password nor the statement, which anyone on the remote machine could read in the process
    // list: both come on standard input, as clientInput() writes them.
    static QString buildMySQLCommand(const MySQLLogin &login, const QString &database);
    // The client's option file, which gives it the password: always clientOptionLines lines.
    static QByteArray clientOptions(const QString &password);
    static constexpr int clientOptionLines = 2;
    // What the command reads on its standard input: the option file, then the statement.
    static QByteArray clientInput(const QString &password, const QString &sql);
    // The failure text of a run that did not succeed: the client's ERROR line when it printed one.
    static QString errorText(const CommandResult &result);

Q_SIGNALS:
    void isMySQLConnectedChanged(bool connected);
    void currentDatabaseChanged(const QString &database);
    void isExecutingChanged(bool executing);

private:
    class Running;

    QCoro::Task<CommandResult> run(QString sql, QString database);
    QCoro::Task<qint64> affectedRows(QString sql);
    void setMySQLConnected(bool connected);
    void setCurrentDatabase(const QString &database);
    void changeRunning(int delta);

    DatabaseSession &m_session;
    MySQLLogin m_login;
    bool m_isMySQLConnected = false;
    QString m_currentDatabase;
    int m_running = 0;
    std::chrono::milliseconds m_runTimeout{std::chrono::minutes(2)};
    OutstandingRequests m_runs;
};

} // namespace corvane::core
