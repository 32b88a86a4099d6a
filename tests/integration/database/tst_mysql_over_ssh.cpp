// The mysql channel against the test sshd and MariaDB: logins with awkward passwords, a
// password that never shows in the server's process list, errors that surface, and statements
// whose names and values must reach the server and come back unharmed.
#include "core/app/failure.h"
#include "core/database/mysql_over_ssh_service.h"
#include "core/database/ssh_database_session.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/local_data.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using corvane::core::ColumnDescription;
using corvane::core::KeyColumns;
using corvane::core::MySQLOverSSHService;
using corvane::core::RecordValues;
using corvane::core::SqlRow;
using corvane::core::SqlValue;
using corvane::core::SshDatabaseSession;
using corvane::core::SSHService;
using Kind = corvane::core::SqlValue::Kind;

namespace corvane::test {

// Runs the mysql client of another session with NO_BACKSLASH_ESCAPES set for each of its
// connections, as a server configured that way would.
class SqlModeSession final : public core::DatabaseSession
{
public:
    // Wraps another session and forwards its connectionLost. A service built on the wrapper
    // therefore sees the inner session drop too.
    SqlModeSession(core::DatabaseSession &inner, bool noBackslashEscapes)
        : m_inner(inner)
        , m_noBackslashEscapes(noBackslashEscapes)
    {
        QObject::connect(&inner, &core::DatabaseSession::connectionLost, this, [this] {
            Q_EMIT connectionLost();
        });
    }

    // Connecting, the state and disconnecting all go straight to the inner session; only
    // runCommand is changed.
    QCoro::Task<void> connect(QString serverId) override { return m_inner.connect(serverId); }
    bool isConnected() const override { return m_inner.isConnected(); }
    QCoro::Task<void> disconnect() override { return m_inner.disconnect(); }
    QCoro::Task<core::CommandResult> runCommand(QString command,
                                                core::CommandOptions options) override
    {
        // The init-command is placed before the first " --batch " with its spaces. A command
        // without that exact text goes through unchanged, and the session keeps the server's
        // default mode; valuesAreStoredAsTyped catches that by reading back sql_mode.
        if (m_noBackslashEscapes)
            command.replace(QLatin1String(" --batch "),
                            QLatin1String(" --init-command=\"SET SESSION "
                                          "sql_mode=NO_BACKSLASH_ESCAPES\" --batch "));
        return m_inner.runCommand(std::move(command), std::move(options));
    }

private:
    // Referenced, not owned, so the inner session must outlive the wrapper.
    core::DatabaseSession &m_inner;
    bool m_noBackslashEscapes;
};

class TestMySQLOverSsh final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    LocalData m_local;
    QString m_serverId;
    // The one SSH session most tests build their services on, connected once in initTestCase.
    std::unique_ptr<SshDatabaseSession> m_session;
    // Replaced by each call of mysql(). The reference that call returns is only good until the
    // next call.
    std::unique_ptr<MySQLOverSSHService> m_mysql;

    const TestServers &servers() const { return *m_servers; }

    // A new SSH session to the saved test server, returned once its connection task has finished.
    std::unique_ptr<SshDatabaseSession> connectedSession()
    {
        auto session = std::make_unique<SshDatabaseSession>(
            std::make_unique<SSHService>(m_dialogs,
                                         privateSettings(m_dir, servers().knownHostsFile())),
            *m_local.storage,
            *m_local.vault);
        run(session->connect(m_serverId));
        return session;
    }

    // A fresh service logged in as the test database's owner, in its database.
    MySQLOverSSHService &mysql()
    {
        // Building a new service and logging in each time keeps earlier tests' logins and timeouts
        // out of the next one.
        m_mysql = std::make_unique<MySQLOverSSHService>(*m_session);
        run(m_mysql->configureMySQLConnection(servers().mysqlHost(),
                                              servers().mysqlPassword(),
                                              servers().mysqlPort(),
                                              servers().mysqlUser()));
        run(m_mysql->useDatabase(servers().mysqlDatabase()));
        return *m_mysql;
    }

    // Reads at most 100 rows of page 0, enough for each table these tests read whole.
    static QList<SqlRow> page(MySQLOverSSHService &service, const QString &table)
    {
        return run(service.loadTableData(100, QStringLiteral("1"), 0, table)).rows;
    }

    // Gives an empty string for no rows or an empty first row. A polling comparison can then run
    // before any result is there.
    static QString firstCell(const QList<SqlRow> &rows)
    {
        return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().at(0).text();
    }

    // A copy of a seeded table to change freely.
    void scratchCopy(MySQLOverSSHService &service, const QString &from, const QString &to)
    {
        // Drops any copy left by an earlier run. CREATE TABLE LIKE then copies the structure with
        // its keys, and the INSERT copies the rows, so edits never touch the seeded table. Both
        // names go into backticks as given.
        run(service.executeQuery(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(to)));
        run(service.executeQuery(QStringLiteral("CREATE TABLE `%1` LIKE `%2`").arg(to, from)));
        run(service.executeQuery(
            QStringLiteral("INSERT INTO `%1` SELECT * FROM `%2`").arg(to, from)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load());
        // The server record is saved to local storage once, and its id is what every session
        // connects with.
        m_serverId = m_local.saveTestServer(servers(), servers().sshPassword()).id;
        m_session = connectedSession();
    }

    // An empty failure means the login must succeed; any other text is the start the failure's
    // message must have.
    void logins_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("failure");
        QTest::newRow("owner") << servers().mysqlUser() << servers().mysqlPassword() << "";
        QTest::newRow("quotes, hash, backslash, dollar, leading space")
            << servers().value("CORVANE_TEST_MYSQL_ODD_USER")
            << servers().value("CORVANE_TEST_MYSQL_ODD_PASSWORD") << "";
        QTest::newRow("empty password") << servers().value("CORVANE_TEST_MYSQL_EMPTY_USER") << ""
                                        << "";
        QTest::newRow("wrong password")
            << servers().mysqlUser() << "not-the-password"
            << "MySQL connection failed: ERROR 1045 (28000): Access denied for user";
        // Without a password the client would ask for one and wait forever.
        QTest::newRow("missing password") << servers().mysqlUser() << ""
                                          << "MySQL connection failed: ERROR 1045 (28000)";
    }

    void logins()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, failure);
        // Guards the data: no row leaves both the user and the password empty.
        QVERIFY(!password.isEmpty() || !user.isEmpty());
        MySQLOverSSHService service(*m_session);
        // failureOf yields the task's failure message, and empty text when the login worked.
        const QString message = failureOf(service.configureMySQLConnection(
            servers().mysqlHost(), password, servers().mysqlPort(), user));
        if (failure.isEmpty()) {
            QCOMPARE(message, QString());
            QVERIFY(service.isMySQLConnected());
            const QStringList databases = run(service.getDatabases());
            QVERIFY2(databases.contains(servers().mysqlDatabase()),
                     qPrintable(databases.join(',')));
        } else {
            QVERIFY2(message.startsWith(failure), qPrintable(message));
            QVERIFY(!service.isMySQLConnected());
            // A rejected login is not an empty server.
            QVERIFY(!failureOf(service.getDatabases()).isEmpty());
        }
        // Whether the login worked or not, the service is left with nothing running.
        QVERIFY(!service.isExecuting());
    }

    // Neither the password nor the statement, with the values it writes, is ever an argument
    // of a process on the server, where every user can list them.
    void nothingSecretInTheProcessList()
    {
        const QString password = servers().value("CORVANE_TEST_MYSQL_ODD_PASSWORD");
        MySQLOverSSHService service(*m_session);
        run(service.configureMySQLConnection(servers().mysqlHost(),
                                             password,
                                             servers().mysqlPort(),
                                             servers().value("CORVANE_TEST_MYSQL_ODD_USER")));
        // A second login with the same credentials. It only watches the server's process list
        // while the first login is busy.
        MySQLOverSSHService watcher(*m_session);
        run(watcher.configureMySQLConnection(servers().mysqlHost(),
                                             password,
                                             servers().mysqlPort(),
                                             servers().value("CORVANE_TEST_MYSQL_ODD_USER")));
        // The watching session is ready before the statement starts, and the statement sleeps
        // long enough to be seen even on a machine busy with other work.
        auto other = connectedSession();
        // A random marker, so a match in the process list can only come from this statement.
        const QString marker
            = QStringLiteral("marker-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The task is kept, not awaited. The statement goes on sleeping on the server while the
        // checks below look at the process list.
        auto sleeping = service.executeQuery(
            QStringLiteral("SELECT SLEEP(5) AS slept, '%1' AS mark").arg(marker));
        // The server runs the statement: its client is up and has sent it.
        const QString running
            = QStringLiteral("SELECT COUNT(*) AS running FROM information_schema.PROCESSLIST "
                             "WHERE INFO LIKE 'SELECT SLEEP(5)%' AND ID <> CONNECTION_ID()");
        // Polls for up to 5 s until the server reports one other connection running the sleep.
        // Only then is the client surely started and its statement sent.
        QTRY_COMPARE_WITH_TIMEOUT(
            firstCell(run(watcher.executeQuery(running))), QStringLiteral("1"), 5000);
        // A third SSH session lists the arguments of every process on the server host.
        const QString processes = run(other->runCommand(QStringLiteral("ps -eo args"), {})).output;
        // The running client is seen with its options read from descriptor 3. This proves the list
        // was taken while the client ran.
        QVERIFY2(processes.contains(QLatin1String("mysql --defaults-extra-file=/dev/fd/3")),
                 qPrintable(processes));
        // Neither the marker nor the statement text may appear among any process's arguments, and
        // the same holds for the fragments checked after them.
        QVERIFY(!processes.contains(marker));
        QVERIFY(!processes.contains(QLatin1String("SLEEP")));
        QVERIFY(!processes.contains(QLatin1String("o\"d #")));
        QVERIFY(!processes.contains(QLatin1String("'pw")));
        // Now awaits the sleeping statement. SLEEP gives 0 when it ran to the end, and the marker
        // comes back exactly as sent.
        const QList<SqlRow> rows = run(std::move(sleeping));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("slept").text(), QStringLiteral("0"));
        QCOMPARE(rows.first().value("mark").text(), marker);
    }

    // Whatever the server's sql_mode, a value is stored as typed and its row is found again
    // by it: inserted, read back byte for byte, changed and deleted by a key that holds it.
    void valuesAreStoredAsTyped_data()
    {
        // Each value is tried twice, once in the default sql_mode and once with
        // NO_BACKSLASH_ESCAPES, where a backslash is an ordinary character in string literals.
        QTest::addColumn<bool>("noBackslashEscapes");
        QTest::addColumn<QString>("value");
        const QList<std::pair<const char *, QString>> values{
            {"Windows path", QStringLiteral("C:\\temp\\new")},
            {"trailing backslash", QStringLiteral("C:\\")},
            {"backslash before a quote", QStringLiteral("\\' OR 1=1 -- ")},
            {"quotes", QStringLiteral("it's \"quoted\" ``")},
            {"escape-like text", QStringLiteral("\\n \\t \\0 \\N %_")},
            {"controls", QStringLiteral("a\x01 b\x7f c\td\r\ne\x1b[0m")},
            {"non-ASCII", QStringLiteral("naïve 日本 😀 \\ é")},
        };
        for (const bool mode : {false, true}) {
            for (const auto &[name, value] : values)
                QTest::addRow("%s, %s", mode ? "NO_BACKSLASH_ESCAPES" : "default mode", name)
                    << mode << value;
        }
    }

    void valuesAreStoredAsTyped()
    {
        QFETCH(bool, noBackslashEscapes);
        QFETCH(QString, value);
        // The service is built on the wrapper, so every command it sends, the login included, runs
        // in the chosen mode.
        SqlModeSession moded(*m_session, noBackslashEscapes);
        MySQLOverSSHService service(moded);
        run(service.configureMySQLConnection(servers().mysqlHost(),
                                             servers().mysqlPassword(),
                                             servers().mysqlPort(),
                                             servers().mysqlUser()));
        run(service.useDatabase(servers().mysqlDatabase()));
        const QString mode = firstCell(
            run(service.executeQuery(QStringLiteral("SELECT @@SESSION.sql_mode AS mode"))));
        // Proves that the mode reached the server. Without this, both halves of the data could run
        // in the default mode and still pass.
        QCOMPARE(mode.contains(QLatin1String("NO_BACKSLASH_ESCAPES")), noBackslashEscapes);

        const QString table = QStringLiteral("scratch_sql_mode");
        run(service.executeQuery(QStringLiteral("DROP TABLE IF EXISTS scratch_sql_mode")));
        // A binary collation on the key makes rows differ by their bytes, so finding the row by k
        // means an exact byte match.
        run(service.executeQuery(
            QStringLiteral("CREATE TABLE scratch_sql_mode (k VARCHAR(100) COLLATE utf8mb4_bin "
                           "PRIMARY KEY, body TEXT)")));
        // Reads back the stored bytes as hex. The comparison is then of what the server holds, not
        // of text the client decoded.
        const auto storedHex = [&] {
            return run(service.executeQuery(
                           QStringLiteral("SELECT HEX(k) AS k, HEX(body) AS body FROM "
                                          "scratch_sql_mode")))
                .value(0);
        };
        // The expected hex is the value's UTF-8 bytes in upper case, as HEX() prints them. For
        // example, "C:\" is the bytes 43 3A 5C, giving "433A5C".
        const QString hex = QString::fromLatin1(value.toUtf8().toHex().toUpper());

        run(service.insertRecord(table, RecordValues{{"k", value}, {"body", value}}));
        QCOMPARE(storedHex().value("k").text(), hex);
        QCOMPARE(storedHex().value("body").text(), hex);

        // The key is the single column k, so the update and delete below find the row by the
        // awkward value itself.
        const KeyColumns key = run(service.getPrimaryKeyColumns(table));
        const auto rows = page(service, table);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("k").text(), value);
        // The changed body adds another backslash, so the update's literal has to carry one as
        // well.
        const QString changed = value + QStringLiteral(" \\ changed");
        // The row as read back supplies the key's value, and only body changes.
        run(service.updateRecord(table, RecordValues{{"body", changed}}, key, rows.first()));
        QCOMPARE(storedHex().value("body").text(),
                 QString::fromLatin1(changed.toUtf8().toHex().toUpper()));
        run(service.deleteRecord(table, key, rows.first()));
        // Deleting by the key that holds the value leaves no row behind.
        QCOMPARE(run(service.getTableRowCount(table)), qint64(0));
    }

    void refusalsFail_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("failure");
        QTest::newRow("missing table") << "SELECT * FROM no_such_table"
                                       << "ERROR 1146";
        QTest::newRow("syntax") << "SELEC 1"
                                << "ERROR 1064";
        // The seeded table already has a row with id 1, so inserting id 1 again is refused as a
        // duplicate.
        QTest::newRow("duplicate key") << "INSERT INTO browse_int_key VALUES (1, 'again')"
                                       << "ERROR 1062";
    }

    void refusalsFail()
    {
        QFETCH(QString, sql);
        QFETCH(QString, failure);
        auto &service = mysql();
        QVERIFY2(failureOf(service.executeQuery(sql)).startsWith(failure),
                 qPrintable(failureOf(service.executeQuery(sql))));
        // The refused statement leaves nothing running.
        QVERIFY(!service.isExecuting());
        // A refused statement does not end the login.
        QVERIFY(service.isMySQLConnected());
    }

    void unreachableServerFails()
    {
        MySQLOverSSHService service(*m_session);
        // Nothing listens on port 1.
        const QString message = failureOf(service.configureMySQLConnection(
            QStringLiteral("127.0.0.1"), QStringLiteral("x"), 1, QStringLiteral("u")));
        QVERIFY2(message.startsWith(QLatin1String("MySQL connection failed: ERROR 2002"))
                     || message.startsWith(QLatin1String("MySQL connection failed: ERROR 2003")),
                 qPrintable(message));
    }

    void longStatementTimesOut()
    {
        auto &service = mysql();
        // One second against a 20 s sleep: the service gives up long before the server answers. It
        // must say it timed out and must not stay marked as executing.
        service.setRunTimeout(std::chrono::seconds(1));
        const QString message = failureOf(service.executeQuery(QStringLiteral("SELECT SLEEP(20)")));
        QVERIFY2(message.contains(QLatin1String("timed out")), qPrintable(message));
        QVERIFY(!service.isExecuting());
    }

    void databaseSwitch()
    {
        auto &service = mysql();
        QCOMPARE(service.currentDatabase(), servers().mysqlDatabase());
        // A failed switch keeps the previous database, both as the service reports it and as the
        // server's DATABASE() shows.
        QVERIFY(!failureOf(service.useDatabase(QStringLiteral("no_such_database"))).isEmpty());
        QCOMPARE(service.currentDatabase(), servers().mysqlDatabase());
        const QList<SqlRow> rows = run(service.executeQuery(QStringLiteral("SELECT DATABASE()")));
        QCOMPARE(rows.first().at(0).text(), servers().mysqlDatabase());
    }

    void listsTables()
    {
        const auto tables = run(mysql().getTables());
        QStringList names;
        for (const auto &table : tables)
            names.append(table.name);
        for (const char *name : {"browse_1200",
                                 "browse_45",
                                 "browse_int_key",
                                 "données_日本",
                                 "user-data",
                                 "userdata"})
            QVERIFY2(names.contains(QString::fromUtf8(name)), name);
        // The names come back in order, compared as QString does, by UTF-16 code units.
        QVERIFY(std::is_sorted(names.begin(), names.end()));
        // The find cannot miss, because the name was checked in the loop above.
        const auto big = std::find_if(tables.begin(), tables.end(), [](const auto &table) {
            return table.name == QLatin1String("browse_1200");
        });
        QCOMPARE(big->engine, QStringLiteral("InnoDB"));
        // Each listed table carries its engine and a data length next to its name.
        QVERIFY(big->dataLength > 0);
    }

    // A hyphen is part of the name: user-data is never read as userdata.
    void namesAreNeverReduced_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("hyphen") << "user-data"
                                << "owner"
                                << "hyphenated";
        QTest::newRow("plain") << "userdata"
                               << "owner"
                               << "plain";
        QTest::newRow("non-ASCII") << "données_日本"
                                   << "label"
                                   << "naïve";
    }

    void namesAreNeverReduced()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        auto &service = mysql();
        const auto rows = page(service, table);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(column).toString(), value);
        // The primary key, the row count and the structure are all looked up by the exact name
        // too. The structure has two columns, id and then the column holding the value.
        QCOMPARE(run(service.getPrimaryKey(table)), std::optional<QString>(QStringLiteral("id")));
        QCOMPARE(run(service.getTableRowCount(table)), qint64(1));
        const auto structure = run(service.getTableStructure(table));
        QCOMPARE(structure.size(), 2);
        QCOMPARE(structure.at(1).field, column);
    }

    void valuesComeBackAsStored_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("column");
        QTest::addColumn<SqlValue>("expected");
        // The body holds a tab, a newline, a backslash and a NUL. The batch output escapes these,
        // and the service must turn them back into the characters.
        const QString body
            = QStringLiteral("tab\there\nnew line \\ back") + QChar(0) + QStringLiteral("nul");
        QTest::newRow("signed tinyint") << 1 << "small" << SqlValue::string("-5");
        // A boolean carries both its value and the text the server sent, and the check compares
        // both.
        QTest::newRow("tinyint(1) flag") << 1 << "is_flag" << SqlValue::boolean(true, "1");
        QTest::newRow("tinyint(1) flag off") << 2 << "is_flag" << SqlValue::boolean(false, "0");
        QTest::newRow("bit(1)") << 1 << "bit_flag" << SqlValue::string("1");
        QTest::newRow("leading zeros") << 1 << "zip" << SqlValue::string("02134");
        QTest::newRow("decimal(30,10)")
            << 1 << "amount" << SqlValue::string("12345678901234567890.0123456789");
        QTest::newRow("small decimal") << 2 << "amount" << SqlValue::string("-0.0000000001");
        // A real NULL comes back as the null kind. The four letters stored in a NOT NULL column
        // stay a string, as does the empty string.
        QTest::newRow("NULL") << 1 << "maybe" << SqlValue::null("NULL");
        QTest::newRow("'NULL' where NOT NULL") << 1 << "required" << SqlValue::string("NULL");
        QTest::newRow("'' where NOT NULL") << 2 << "required" << SqlValue::string("");
        QTest::newRow("spaces kept") << 3 << "required" << SqlValue::string(" trailing  ");
        QTest::newRow("escapes decoded") << 1 << "body" << SqlValue::string(body);
        QTest::newRow("UTF-8") << 2 << "body" << SqlValue::string("é 日本 😀");
        // The expected value gives two forms of the same document, an indented one and the
        // server's compact text. Each keeps the keys in the stored order b, a, c.
        QTest::newRow("JSON order kept")
            << 1 << "doc"
            << SqlValue::string("{\n  \"b\": 1,\n  \"a\": [\n    1,\n    2\n  ],\n  \"c\": {\n    "
                                "\"z\": true\n  }\n}",
                                "{\"b\": 1, \"a\": [1, 2], \"c\": {\"z\": true}}");
    }

    void valuesComeBackAsStored()
    {
        QFETCH(int, id);
        QFETCH(QString, column);
        QFETCH(SqlValue, expected);
        // The table holds three rows, and the row with id n is read at index n - 1.
        const auto rows = page(mysql(), QStringLiteral("browse_values"));
        QCOMPARE(rows.size(), 3);
        const SqlValue value = rows.at(id - 1).value(column);
        QCOMPARE(value.kind(), expected.kind());
        QCOMPARE(value.toString(), expected.toString());
        QCOMPARE(value.text(), expected.text());
    }

    void pages_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstId");
        // The pages are 20 rows long. Page 2 of 45 rows starts at row 40, holding ids 41 to 45,
        // and page 3 would start at row 60, past the end, so it is empty and firstId goes
        // unchecked.
        QTest::newRow("first of 45") << "browse_45" << 20 << 0 << 20 << 1;
        QTest::newRow("last of 45") << "browse_45" << 20 << 2 << 5 << 41;
        QTest::newRow("past the end") << "browse_45" << 20 << 3 << 0 << 0;
        QTest::newRow("all of 1200") << "browse_1200" << 1200 << 0 << 1200 << 1;
    }

    void pages()
    {
        QFETCH(QString, table);
        QFETCH(int, size);
        QFETCH(int, number);
        QFETCH(int, rows);
        QFETCH(int, firstId);
        auto &service = mysql();
        const auto loaded = run(service.loadTableData(size, QStringLiteral("`id`"), number, table));
        QCOMPARE(loaded.rows.size(), rows);
        if (rows > 0) {
            QCOMPARE(loaded.columns.first(), QStringLiteral("id"));
            QCOMPARE(loaded.rows.first().value("id").text(), QString::number(firstId));
        }
        // The count is checked both whole and with a condition: ids above 40 are 5 of 45 rows and
        // 1160 of 1200.
        QCOMPARE(run(service.getTableRowCount(table)), table == "browse_45" ? 45 : 1200);
        QCOMPARE(run(service.getTableRowCount(table, QStringLiteral("`id` > 40"))),
                 table == "browse_45" ? 5 : 1160);
    }

    // A result large enough to be parsed away from the event loop comes back whole and in order.
    void largeResultComesBackWhole()
    {
        auto &service = mysql();
        // seq_1_to_3000 is a MariaDB sequence table of 3000 numbers, and each body is 200 x's, a
        // tab and the number. Index 1234 holds number 1235.
        const auto rows = run(service.executeQuery(
            QStringLiteral("SELECT seq AS position, CONCAT(REPEAT('x', 200), '\\t', seq) AS body "
                           "FROM seq_1_to_3000")));
        QCOMPARE(rows.size(), 3000);
        // The position column comes back as the integer kind, with its text alongside.
        QCOMPARE(rows.last().value("position"), SqlValue::integer(3000, "3000"));
        QCOMPARE(rows.at(1234).value("body").toString(),
                 QString(200, QLatin1Char('x')) + QStringLiteral("\t1235"));
    }

    // Every key column finds the row; one edit changes one row.
    void updatesChangeOneRow_data()
    {
        QTest::addColumn<QString>("seeded");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("index");
        QTest::newRow("int key") << "browse_int_key"
                                 << "label" << 1;
        QTest::newRow("composite key") << "browse_composite"
                                       << "note" << 0;
        QTest::newRow("binary(16) UUID key") << "browse_uuid"
                                             << "label" << 1;
    }

    void updatesChangeOneRow()
    {
        QFETCH(QString, seeded);
        QFETCH(QString, column);
        QFETCH(int, index);
        auto &service = mysql();
        const QString table = QStringLiteral("scratch_") + seeded;
        scratchCopy(service, seeded, table);
        const KeyColumns key = run(service.getPrimaryKeyColumns(table));
        // Each seeded table has a key, whether one column, several or a binary UUID.
        QVERIFY(!key.isEmpty());
        const auto before = page(service, table);
        // The written text has a quote, a backslash, a newline and what looks like the start of a
        // comment, all of which must reach the row unchanged.
        const QString written = QStringLiteral("it's \\ new\n-- é 日本");
        run(service.updateRecord(table, RecordValues{{column, written}}, key, before.at(index)));
        const auto after = page(service, table);
        QCOMPARE(after.size(), before.size());
        int changed = 0;
        // Exactly one row of the copy must now hold the written text.
        for (const SqlRow &row : after)
            changed += row.value(column).toString() == written ? 1 : 0;
        QCOMPARE(changed, 1);
        // Writing what the row already holds changes nothing, and says so.
        QVERIFY(failureOf(service.updateRecord(
                              table, RecordValues{{column, written}}, key, before.at(index)))
                    .startsWith(QLatin1String("No row was changed")));
        // The delete uses the key values of the row as it was first read, which the update did not
        // change for these columns.
        run(service.deleteRecord(table, key, before.at(index)));
        QCOMPARE(run(service.getTableRowCount(table)), qint64(before.size() - 1));
        // Deleting the same row again finds nothing, and that is reported as a failure, not a
        // silent success.
        QVERIFY(failureOf(service.deleteRecord(table, key, before.at(index)))
                    .startsWith(QLatin1String("No row was deleted")));
    }

    // Without a key nothing tells two equal rows apart: no write is even sent.
    void keylessTableIsNeverWritten()
    {
        auto &service = mysql();
        const QString table = QStringLiteral("browse_no_key");
        const KeyColumns key = run(service.getPrimaryKeyColumns(table));
        QVERIFY(key.isEmpty());
        QCOMPARE(run(service.getPrimaryKey(table)), std::optional<QString>());
        const auto rows = page(service, table);
        QCOMPARE(rows.size(), 2);
        // Without key columns both writes are refused with the same message.
        QCOMPARE(
            failureOf(service.updateRecord(table, RecordValues{{"amount", 2}}, key, rows.first())),
            QStringLiteral("The table has no primary key to find the row by"));
        QCOMPARE(failureOf(service.deleteRecord(table, key, rows.first())),
                 QStringLiteral("The table has no primary key to find the row by"));
        // Both rows still hold amount 1, so neither was written.
        QCOMPARE(run(service.getTableRowCount(table, QStringLiteral("`amount` = 1"))), qint64(2));
    }

    void insertedValuesRoundTrip()
    {
        auto &service = mysql();
        const QString table = QStringLiteral("scratch_insert");
        run(service.executeQuery(QStringLiteral("DROP TABLE IF EXISTS scratch_insert")));
        run(service.executeQuery(QStringLiteral("CREATE TABLE scratch_insert (id INT PRIMARY KEY, "
                                                "body TEXT, n DOUBLE, at DATETIME(3))")));
        const QString body = QStringLiteral("it's a \\ test\n  -- not a comment\t'x' é 😀");
        // The values are an int, a string, a double and a QDateTime, each of which has to be
        // turned into a literal the column takes.
        run(service.insertRecord(
            table,
            RecordValues{{"id", 1},
                         {"body", body},
                         {"n", 0.1},
                         {"at", QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0, 250))}}));
        const auto rows = run(service.loadTableData(10, {}, 0, table)).rows;
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("body").toString(), body);
        // The double 0.1 reads back as "0.1". DATETIME(3) keeps milliseconds, so 250 ms reads back
        // as ".250".
        QCOMPARE(rows.first().value("n").toString(), QStringLiteral("0.1"));
        QCOMPARE(rows.first().value("at").toString(), QStringLiteral("2024-01-15 09:30:00.250"));
    }

    void connectionLossClearsTheLogin()
    {
        // A session of its own, so disconnecting it leaves the shared session to the other tests.
        auto session = connectedSession();
        MySQLOverSSHService service(*session);
        run(service.configureMySQLConnection(servers().mysqlHost(),
                                             servers().mysqlPassword(),
                                             servers().mysqlPort(),
                                             servers().mysqlUser()));
        QVERIFY(service.isMySQLConnected());
        // Disconnecting the session alone is enough to clear the service's login, and later
        // statements fail at once without a connection.
        run(session->disconnect());
        QVERIFY(!service.isMySQLConnected());
        QCOMPARE(failureOf(service.executeQuery(QStringLiteral("SELECT 1"))),
                 QStringLiteral("SSH not connected"));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestMySQLOverSsh)
#include "tst_mysql_over_ssh.moc"
