/*
 * Runs SQL on a MySQL server through the remote machine's mysql client. buildMySQLCommand makes a
 * shell command that holds only connection options, and clientInput supplies the option file and
 * then the statement on standard input. run sends both through the session and turns a nonzero
 * exit or a truncated output into a Failure. executeQueryOutput tests the stored login first when
 * the service is not marked connected, and executeQuery parses the printed text into rows, on a
 * worker thread when it is large. executeQueryOutput, testMySQLConnection and loadTableData each
 * hold a Running guard, which drives isExecuting, and runs are tracked in m_runs so that
 * abandonRuns can end them.
 */
#include "core/database/mysql_over_ssh_service.h"

#include "core/app/failure.h"
#include "core/database/database_log.h"
#include "core/database/database_session.h"
#include "core/database/mysql_output_parser.h"
#include "core/database/schema_statements.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace corvane::core {

namespace {

// Message of the Failure thrown whenever the SSH session is down, checked before any statement is
// sent.
const QString notConnected = QStringLiteral("SSH not connected");
// Results larger than this are parsed off the UI thread, which would otherwise stall.
constexpr qsizetype parseInBackgroundFrom = 64 * 1024;

// Inside double quotes the remote shell still expands these four.
QString shellQuoted(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size() + 2);
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$')
            || c == QLatin1Char('`'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    // For example a"b$c becomes "a\"b\$c". Every other character, spaces included, passes
    // unchanged, because double quotes keep it literal for the shell.
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString logged(const QString &command)
{
    // Keeps debug lines short: a statement over 120 characters is logged as its first 120 followed
    // by an ellipsis.
    return command.size() > 120 ? command.left(120) + QStringLiteral("…") : command;
}

// Reads a count whether the parser typed the cell as an integer or left it as text, so " 42 "
// gives 42. Null, non-numeric text and every other kind give 0, so a caller cannot tell zero from
// an unreadable value.
qint64 integerOf(const SqlValue &value)
{
    if (value.kind() == SqlValue::Kind::integer)
        return value.toInteger();
    if (value.kind() == SqlValue::Kind::string) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok ? number : 0;
    }
    return 0;
}

// Returns an empty string when there is no row, the first row has no cell, or that cell is null.
QString firstText(const QList<SqlRow> &rows)
{
    if (rows.isEmpty() || rows.first().isEmpty() || rows.first().at(0).isNull())
        return {};
    return rows.first().at(0).text();
}

// Output under 64 KiB is parsed on the calling thread. A 100 KiB output goes to a QtConcurrent
// worker, with the text and the set moved into the lambda so the worker holds its own copies while
// this coroutine awaits the future.
QCoro::Task<QList<SqlRow>>
parse(QString output, QSet<QString> notNull, MySQLOutputParser::SingleColumn singleColumn)
{
    if (output.size() < parseInBackgroundFrom)
        co_return MySQLOutputParser::parseOutput(output, notNull, singleColumn);
    auto parsing = QtConcurrent::run(
        [output = std::move(output), notNull = std::move(notNull), singleColumn] {
            return MySQLOutputParser::parseOutput(output, notNull, singleColumn);
        });
    QList<SqlRow> rows = co_await parsing;
    co_return rows;
}

} // namespace

// Counts a run as executing for as long as it lives, on every way out.
class MySQLOverSSHService::Running
{
public:
    // The count rises on construction and falls in the destructor, so a return and a throw both
    // release it.
    explicit Running(MySQLOverSSHService *service)
        : m_service(service)
    {
        service->changeRunning(1);
    }
    ~Running()
    {
        // If the service is destroyed while a coroutine holding this guard is suspended, the
        // QPointer is null and no decrement touches the freed object.
        if (m_service)
            m_service->changeRunning(-1);
    }
    // Copying is deleted, so each construction matches exactly one decrement.
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

    bool alive() const { return !m_service.isNull(); }

private:
    QPointer<MySQLOverSSHService> m_service;
};

MySQLOverSSHService::MySQLOverSSHService(DatabaseSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    // A lost SSH connection clears the connected flag, so the next executeQueryOutput or
    // loadTableData tests the login again before running.
    connect(
        &m_session, &DatabaseSession::connectionLost, this, [this] { setMySQLConnected(false); });
}

MySQLOverSSHService::~MySQLOverSSHService()
{
    // Ends the tracked runs as the object goes away, so coroutines awaiting them do not wait for
    // replies addressed to it.
    abandonRuns();
}

QString MySQLOverSSHService::buildMySQLCommand(const MySQLLogin &login, const QString &database)
{
    // The option file must come first: the client reads it only in that place.
    QString client = QStringLiteral("mysql --defaults-extra-file=/dev/fd/3 ");
    // A missing host becomes localhost and a missing port 3306. Host, user and database go through
    // shellQuoted, so spaces or shell characters in them stay one argument.
    client += QStringLiteral("-h ") + shellQuoted(login.host.value_or(QStringLiteral("localhost")))
              + QLatin1Char(' ');
    client += QStringLiteral("-P ") + QString::number(login.port.value_or(3306)) + QLatin1Char(' ');
    client += QStringLiteral("-u ") + shellQuoted(login.username) + QLatin1Char(' ');
    // A blank or whitespace-only database adds no -D, so the client starts with no database
    // selected.
    const QString name = database.trimmed();
    if (!name.isEmpty())
        client += QStringLiteral("-D ") + shellQuoted(name) + QLatin1Char(' ');
    client += QStringLiteral("--default-character-set=utf8mb4 ");
    client += QStringLiteral("--connect-timeout=%1 ").arg(connectTimeoutSeconds);
    // --batch gives the tab-separated, escaped output that MySQLOutputParser reads.
    // --binary-as-hex prints binary columns as hex, so their raw bytes cannot break the tab and
    // line framing.
    client += QStringLiteral("--batch --binary-as-hex");
    // The client reads an option file through stdio, which would swallow the statement
    // behind it on the same stream. So the shell takes the option file's lines off standard
    // input one byte at a time (read never consumes past a line feed on a pipe), hands them
    // to the client on a pipe of their own as descriptor 3, and leaves the rest of standard
    // input, the statement, as the client's. printf and read are built into the shell: nothing
    // secret ever becomes an argument of a process.
    static_assert(clientOptionLines == 2, "the script reads the option file's two lines");
    QString script = QStringLiteral("IFS= read -r group && IFS= read -r password && "
                                    "{ printf \"%s\\n%s\\n\" \"$group\" \"$password\" | ");
    script += client;
    // 4<&0 saves the script's standard input as descriptor 4 for the braced group. Inside it, the
    // printf pipe (the client's stdin) is copied to 3, the saved input becomes stdin, and 4 is
    // closed so the client holds no extra copy.
    script += QStringLiteral(" 3<&0 <&4 4<&-; } 4<&0");
    // Run by sh whatever the login shell, which could read this syntax differently.
    script.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    // The whole script is one single-quoted argument. The replacement above turns each ' into '\''
    // (close, escaped quote, reopen), so a quote in a host or user name survives.
    return QStringLiteral("sh -c '") + script + QLatin1Char('\'');
}

QByteArray MySQLOverSSHService::clientOptions(const QString &password)
{
    // Always two lines, "[client]" and the password line, as the script's two reads and
    // clientOptionLines require. An empty password writes a bare "password=" line.
    QByteArray options = QByteArrayLiteral("[client]\npassword=");
    if (!password.isEmpty()) {
        QString escaped = password;
        // Backslashes are doubled before quotes are escaped, or the backslash added for each quote
        // would be doubled too. For example a"b\c is written as password="a\"b\\c".
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
        // A line break would end the value and start another option.
        escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        escaped.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        options += '"' + escaped.toUtf8() + '"';
    }
    return options + '\n';
}

QByteArray MySQLOverSSHService::clientInput(const QString &password, const QString &sql)
{
    // There is no separator: clientOptions always ends in a line feed, so the second read in the
    // script stops exactly where the statement begins.
    return clientOptions(password) + sql.toUtf8();
}

QString MySQLOverSSHService::errorText(const CommandResult &result)
{
    // With MultilineOption, ^ and $ match each line of the error output, so an ERROR line is found
    // after any warnings printed before it. Without one, the trimmed error output is used, and if
    // that is empty the exit status.
    static const QRegularExpression errorLine(QStringLiteral("^ERROR\\s+\\d+.*$"),
                                              QRegularExpression::MultilineOption);
    const auto match = errorLine.match(result.errorOutput);
    if (match.hasMatch())
        return match.captured(0).trimmed();
    const QString said = result.errorOutput.trimmed();
    if (!said.isEmpty())
        return said;
    return QStringLiteral("The mysql client ended with status %1").arg(result.exitStatus);
}

void MySQLOverSSHService::setMySQLConnected(bool connected)
{
    // Both setters emit only on a real change, so repeated closeMySQL or connectionLost calls stay
    // quiet.
    if (m_isMySQLConnected == connected)
        return;
    m_isMySQLConnected = connected;
    Q_EMIT isMySQLConnectedChanged(connected);
}

void MySQLOverSSHService::setCurrentDatabase(const QString &database)
{
    if (m_currentDatabase == database)
        return;
    m_currentDatabase = database;
    Q_EMIT currentDatabaseChanged(database);
}

void MySQLOverSSHService::changeRunning(int delta)
{
    // isExecutingChanged fires only when the count crosses zero: 0 to 1 emits true, 1 to 2 emits
    // nothing, 1 to 0 emits false.
    const bool was = isExecuting();
    m_running += delta;
    if (was != isExecuting())
        Q_EMIT isExecutingChanged(isExecuting());
}

QCoro::Task<CommandResult> MySQLOverSSHService::run(QString sql, QString database)
{
    // The command is built from m_login on every call, so a login stored by
    // configureMySQLConnection applies to the next run. The error output is kept separate so
    // errorText reads it apart from the rows.
    const QString command = buildMySQLCommand(m_login, database);
    qCDebug(lcDatabase).noquote() << QStringLiteral("CMD: ") + logged(sql);
    CommandOptions options;
    options.input = clientInput(m_login.password, sql);
    options.separateErrorOutput = true;
    options.timeout = m_runTimeout;
    options.outputLimit = outputLimit;
    // Tracked in m_runs so that abandonRuns can end this await before the remote reply arrives.
    auto running = m_runs.track(m_session.runCommand(command, options));
    CommandResult result = co_await running;
    // The exit status is checked before truncation, so a statement the server refused reports the
    // server's error even when the output was also cut.
    if (result.exitStatus != 0)
        throw Failure(errorText(result));
    // With outputLimit at 64 MiB, the message reads "larger than 64 MiB".
    if (result.truncated)
        throw Failure(QStringLiteral("The result is larger than %1 MiB; ask for fewer rows")
                          .arg(outputLimit / (1024 * 1024)));
    co_return result;
}

QCoro::Task<void> MySQLOverSSHService::configureMySQLConnection(std::optional<QString> host,
                                                                QString password,
                                                                std::optional<int> port,
                                                                QString username)
{
    // The login is replaced before the test, so a refused login stays stored, with the connected
    // flag false.
    m_login = MySQLLogin{std::move(host), port, std::move(username), std::move(password)};
    auto testing = testMySQLConnection();
    co_await testing;
}

QCoro::Task<bool> MySQLOverSSHService::testMySQLConnection()
{
    if (!m_session.isConnected())
        throw Failure(notConnected);
    QPointer<MySQLOverSSHService> self(this);
    Running running(this);
    try {
        auto testing = run(QStringLiteral("SELECT 1 as test"), m_currentDatabase);
        const CommandResult result = co_await testing;
        // If the service was destroyed during the await, it returns without touching any member.
        if (!self)
            co_return false;
        // The client prints the header "test" and then 1. Output without a 1 returns false without
        // changing the connected flag.
        if (!result.output.trimmed().contains(QLatin1Char('1')))
            co_return false;
        setMySQLConnected(true);
        co_return true;
    } catch (const std::exception &error) {
        if (self)
            setMySQLConnected(false);
        // A Failure keeps its own message and other exceptions use what(). Both are prefixed and
        // thrown again as a Failure.
        const QString reason = dynamic_cast<const Failure *>(&error)
                                   ? static_cast<const Failure &>(error).message()
                                   : QString::fromUtf8(error.what());
        throw Failure(QStringLiteral("MySQL connection failed: ") + reason);
    }
}

QCoro::Task<QString> MySQLOverSSHService::executeQueryOutput(QString sql,
                                                             std::optional<QString> database)
{
    if (!m_session.isConnected())
        throw Failure(notConnected);
    QPointer<MySQLOverSSHService> self(this);
    // The test runs only while not marked connected. Its Failure propagates out, so no statement
    // is sent with a refused login.
    if (!m_isMySQLConnected) {
        auto testing = testMySQLConnection();
        co_await testing;
        if (!self)
            throw Failure(QStringLiteral("The database browser was closed"));
    }
    Running running(this);
    try {
        // An explicit database, even an empty one that drops -D, overrides the current database
        // for this run only.
        auto executing = run(sql, database.value_or(m_currentDatabase));
        CommandResult result = co_await executing;
        qCDebug(lcDatabase).noquote()
            << QStringLiteral("Raw output length: %1").arg(result.output.size());
        co_return std::move(result.output);
    } catch (const std::exception &error) {
        qCWarning(lcDatabase).noquote() << QStringLiteral("Query error: ") + failureText(error);
        // The failure is logged and rethrown unchanged, so callers see the client's ERROR line.
        throw;
    }
}

QCoro::Task<QList<SqlRow>> MySQLOverSSHService::executeQuery(QString sql,
                                                             std::optional<QString> database)
{
    // A result with one column is read as each row's single "value". Its parse is tracked in
    // m_runs too, so abandoning can end a long background parse.
    auto executing = executeQueryOutput(std::move(sql), std::move(database));
    QString output = co_await executing;
    // Reached only while the service lives: an abandoned run fails instead of getting here.
    auto parsing
        = m_runs.track(parse(std::move(output), {}, MySQLOutputParser::SingleColumn::value));
    QList<SqlRow> rows = co_await parsing;
    qCDebug(lcDatabase).noquote() << QStringLiteral("Parsed %1 rows").arg(rows.size());
    co_return rows;
}

void MySQLOverSSHService::closeMySQL()
{
    setMySQLConnected(false);
    setCurrentDatabase(QString());
}

void MySQLOverSSHService::abandonRuns()
{
    m_runs.abandon(QStringLiteral("The database browser was closed"));
}

QCoro::Task<QStringList> MySQLOverSSHService::getDatabases()
{
    auto querying = executeQuery(SchemaStatements::showDatabases());
    const QList<SqlRow> rows = co_await querying;
    QStringList names;
    for (const SqlRow &row : rows) {
        // Rows whose first cell is missing, null or empty add no name.
        const QString name = row.isEmpty() || row.at(0).isNull() ? QString() : row.at(0).text();
        if (!name.isEmpty())
            names.append(name);
    }
    co_return names;
}

QCoro::Task<void> MySQLOverSSHService::useDatabase(QString name)
{
    QPointer<MySQLOverSSHService> self(this);
    // Taken at once, so that of two switches the later one wins whichever answers first.
    const QString previous = m_currentDatabase;
    setCurrentDatabase(name);
    try {
        // The name goes to the client as -D, so a database the client may not enter makes the run
        // fail.
        auto querying = executeQuery(SchemaStatements::selectDatabase(), name);
        co_await querying;
    } catch (const std::exception &) {
        // A database the server does not let the client into does not stay the current one.
        if (self && m_currentDatabase == name)
            setCurrentDatabase(previous);
        // The rollback happens only while the service lives and no later switch has replaced name.
        // Either way the failure still reaches the caller.
        throw;
    }
}

QCoro::Task<void> MySQLOverSSHService::createDatabase(QString name)
{
    auto querying = executeQuery(SchemaStatements::createDatabase(name));
    co_await querying;
}

QCoro::Task<QList<TableSummary>> MySQLOverSSHService::getTables()
{
    auto querying = executeQuery(SchemaStatements::tables());
    const QList<SqlRow> rows = co_await querying;
    QList<TableSummary> tables;
    tables.reserve(rows.size());
    const auto text = [](const SqlRow &row, const QString &column) {
        // Columns are found by name. A missing or null text gives an empty string, and the two
        // sizes go through integerOf, so an unreadable one is 0.
        const SqlValue value = row.value(column);
        return value.isNull() ? QString() : value.text();
    };
    for (const SqlRow &row : rows) {
        tables.append(TableSummary{text(row, QStringLiteral("TABLE_NAME")),
                                   text(row, QStringLiteral("TABLE_COMMENT")),
                                   integerOf(row.value(QStringLiteral("TABLE_ROWS"))),
                                   integerOf(row.value(QStringLiteral("DATA_LENGTH"))),
                                   text(row, QStringLiteral("ENGINE"))});
    }
    co_return tables;
}

QCoro::Task<ColumnDescriptions> MySQLOverSSHService::getTableStructure(QString table)
{
    auto querying = executeQuery(SchemaStatements::describe(table));
    const QList<SqlRow> rows = co_await querying;
    ColumnDescriptions columns;
    columns.reserve(rows.size());
    for (const SqlRow &row : rows)
        columns.append(ColumnDescription::fromRow(row));
    co_return columns;
}

QCoro::Task<QList<SqlRow>> MySQLOverSSHService::getTableColumns(QString table)
{
    auto querying = executeQuery(SchemaStatements::fullColumns(table));
    QList<SqlRow> rows = co_await querying;
    co_return rows;
}

QCoro::Task<std::optional<QString>> MySQLOverSSHService::getPrimaryKey(QString table)
{
    auto querying = executeQuery(SchemaStatements::primaryKey(table));
    const QList<SqlRow> rows = co_await querying;
    // No rows gives nullopt. A row whose first cell is null gives an empty string instead.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return firstText(rows);
}

QCoro::Task<KeyColumns> MySQLOverSSHService::getPrimaryKeyColumns(QString table)
{
    auto querying = executeQuery(SchemaStatements::primaryKeyColumns(table));
    const QList<SqlRow> rows = co_await querying;
    KeyColumns key;
    // Key columns keep the order in which the rows list them.
    for (const SqlRow &row : rows)
        key.append(KeyColumn{row.value(QStringLiteral("COLUMN_NAME")).text(),
                             row.value(QStringLiteral("DATA_TYPE")).text()});
    co_return key;
}

QCoro::Task<qint64> MySQLOverSSHService::getTableRowCount(QString table,
                                                          std::optional<QString> filter)
{
    auto querying = executeQuery(SchemaStatements::rowCount(table, filter));
    const QList<SqlRow> rows = co_await querying;
    // No row, or an empty first row, counts as 0.
    if (rows.isEmpty() || rows.first().isEmpty())
        co_return 0;
    co_return integerOf(rows.first().at(0));
}

QCoro::Task<TablePage> MySQLOverSSHService::loadTableData(int pageSize,
                                                          std::optional<QString> order,
                                                          int page,
                                                          QString table,
                                                          std::optional<QString> filter,
                                                          std::optional<ColumnDescriptions> columns)
{
    QPointer<MySQLOverSSHService> self(this);
    Running running(this);
    try {
        // Without given columns, the listing is read first. A failed listing is only logged and
        // leaves the list empty, so the page is built from an empty column list.
        if (!columns) {
            ColumnDescriptions listed;
            try {
                auto listing = getTableColumns(table);
                const QList<SqlRow> rows = co_await listing;
                for (const SqlRow &row : rows)
                    listed.append(ColumnDescription::fromRow(row));
            } catch (const std::exception &error) {
                qCWarning(lcDatabase).noquote()
                    << QStringLiteral("_buildSelectClause error (falling back to *): ")
                           + failureText(error);
            }
            // Checked after the awaits, since the service may have been destroyed while the
            // listing ran.
            if (!self)
                throw Failure(QStringLiteral("The database browser was closed"));
            columns = std::move(listed);
        }
        // Columns declared NOT NULL go into notNull, so whatever they print, even the text NULL,
        // stays their value.
        QList<SchemaStatements::ColumnType> types;
        QSet<QString> notNull;
        for (const ColumnDescription &column : std::as_const(*columns)) {
            types.append({column.field, column.type});
            if (column.isNotNull())
                notNull.insert(column.field);
        }
        const QString sql = SchemaStatements::selectPage(
            SchemaStatements::selectList(types), table, filter, order, pageSize, page);
        qCDebug(lcDatabase).noquote() << QStringLiteral("loadTableData SQL: ") + sql;
        // This path calls run directly instead of executeQueryOutput so that it can parse with
        // notNull and named columns, so it repeats that method's session and login checks here.
        if (!m_session.isConnected())
            throw Failure(notConnected);
        if (!m_isMySQLConnected) {
            auto testing = testMySQLConnection();
            co_await testing;
            if (!self)
                throw Failure(QStringLiteral("The database browser was closed"));
        }
        auto executing = run(sql, m_currentDatabase);
        CommandResult result = co_await executing;
        // SingleColumn::named keeps a one-column table's own column name and typing.
        auto parsing = m_runs.track(parse(
            std::move(result.output), std::move(notNull), MySQLOutputParser::SingleColumn::named));
        TablePage loaded;
        loaded.rows = co_await parsing;
        // Column names come from the first row, so an empty page carries no columns.
        if (!loaded.rows.isEmpty())
            loaded.columns = loaded.rows.first().columns();
        qCDebug(lcDatabase).noquote() << QStringLiteral("Loaded %1 rows, %2 columns")
                                             .arg(loaded.rows.size())
                                             .arg(loaded.columns.size());
        co_return loaded;
    } catch (const std::exception &error) {
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("loadTableData error: ") + failureText(error);
        throw;
    }
}

QCoro::Task<void> MySQLOverSSHService::insertRecord(QString table, RecordValues values)
{
    auto querying = executeQuery(SchemaStatements::insert(table, values));
    co_await querying;
}

QCoro::Task<qint64> MySQLOverSSHService::affectedRows(QString sql)
{
    auto querying = executeQuery(std::move(sql));
    const QList<SqlRow> rows = co_await querying;
    // The affected count is read from the first cell of the first row; no rows means 0.
    if (rows.isEmpty() || rows.first().isEmpty())
        co_return 0;
    co_return integerOf(rows.first().at(0));
}

QCoro::Task<void>
MySQLOverSSHService::updateRecord(QString table, RecordValues values, KeyColumns key, SqlRow row)
{
    auto updating = affectedRows(SchemaStatements::update(table, values, key, row));
    const qint64 changed = co_await updating;
    // Zero comes either from a key that no longer matches or from values that were already stored,
    // so the message names both.
    if (changed == 0)
        throw Failure(QStringLiteral("No row was changed: no row holds this key any more, or it "
                                     "already holds these values"));
}

QCoro::Task<void> MySQLOverSSHService::deleteRecord(QString table, KeyColumns key, SqlRow row)
{
    auto deleting = affectedRows(SchemaStatements::remove(table, key, row));
    const qint64 deleted = co_await deleting;
    // Zero means no row held the key when the statement ran.
    if (deleted == 0)
        throw Failure(QStringLiteral("No row was deleted: no row holds this key any more"));
}

} // namespace corvane::core
