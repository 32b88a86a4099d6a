// The database browser's controller over a fake session that answers like the mysql client:
// connecting, the name filters, switching databases and tables, reads side by side, replies
// that arrive too late, paging, "show all", filter conditions, creating a database, its toasts
// and its busy flag.
#include "core/app/route_names.h"
#include "core/database/database_controller.h"
#include "core/database/mysql_over_ssh_service.h"
#include "core/database/record_editor.h"
#include "core/database/schema_statements.h"
#include "support/await_task.h"
#include "support/fake_database_session.h"
#include "support/local_data.h"
#include "support/recording_ports.h"
#include "support/scripted_database_dialogs.h"
#include "support/scripted_record_dialogs.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

using corvane::core::DatabaseConnection;
using corvane::core::DatabaseController;
using corvane::core::SchemaStatements;
using corvane::core::TableInfo;
using corvane::core::Toast;

// Registers the role type with Qt's metatype system so createDatabase_data can use it as a column
// type.
Q_DECLARE_METATYPE(corvane::core::Toast::Role)

namespace corvane::test {

namespace {

// The server id travels unchanged: into the route, to the session's connect, and into the vault
// key the password is stored under.
const QString serverId = QStringLiteral("1700000000000");

// Joins title and message with '|', the form in which every expected toast below is written.
QString toastText(const Toast &toast)
{
    return toast.title + QLatin1Char('|') + toast.message;
}

// Select list of the orders-shaped tables. It matches the names and types in describeOutput, so
// pageSql yields the same page statement the controller builds after reading that structure.
const QList<SchemaStatements::ColumnType> orderColumns{
    {"id", "int(11)"}, {"name", "varchar(20)"}, {"is_paid", "tinyint(1)"}};

QString describeOutput()
{
    // DESCRIBE answer shared by orders and users. is_paid has the default 0, which
    // selectTableReadsSideBySide reads back.
    return FakeDatabaseSession::batch({"Field", "Type", "Null", "Key", "Default", "Extra"},
                                      {{"id", "int(11)", "NO", "PRI", "NULL", "auto_increment"},
                                       {"name", "varchar(20)", "YES", "", "NULL", ""},
                                       {"is_paid", "tinyint(1)", "NO", "", "0", ""}});
}

QString pageSql(const QString &table,
                int size,
                int page,
                const std::optional<QString> &filter = {},
                const std::optional<QString> &order = {})
{
    // Rebuilds an expected page statement with the calls the controller uses, both for registering
    // replies and for comparing with the statements sent. Filter and order default to none.
    return SchemaStatements::selectPage(
        SchemaStatements::selectList(orderColumns), table, filter, order, size, page);
}

// Rows id 1.. of a table shaped like orders, named after it.
QString pageOutput(const QString &table, int first, int count)
{
    QList<QStringList> rows;
    // pageOutput("orders", 41, 5) yields ids 41 to 45, named "orders 41" to "orders 45". A count
    // of zero or less adds no rows.
    for (int id = first; id < first + count; ++id)
        rows.append({QString::number(id), QStringLiteral("%1 %2").arg(table).arg(id), "1"});
    return FakeDatabaseSession::batch({"id", "name", "is_paid"}, rows);
}

} // namespace

// One controller over a fake server with the databases shop and Sales; shop holds the tables
// orders (45 rows) and users (3 rows), both shaped alike.
struct Browser
{
    Browser()
    {
        navigator.stack.append(
            {core::routes::database, QVariantMap{{"host", "example.org"}, {"serverId", serverId}}});
        // The databases answer lists information_schema first. In the tables answer, users has a
        // non-numeric row count and an empty size, which the database-switch test expects to read
        // as 0.
        session->reply(SchemaStatements::showDatabases(),
                       QStringLiteral("Database\ninformation_schema\nshop\nSales\n"));
        // The DATABASE() answer: a header line, then the value, in the same form as the COUNT(*)
        // replies.
        session->reply(SchemaStatements::selectDatabase(), QStringLiteral("DATABASE()\nshop\n"));
        session->reply(
            SchemaStatements::tables(),
            FakeDatabaseSession::batch(
                {"TABLE_NAME", "TABLE_COMMENT", "TABLE_ROWS", "DATA_LENGTH", "ENGINE"},
                {{"orders", "", "45", "16384", "InnoDB"}, {"users", "", "abc", "", "InnoDB"}}));
        serveTable(QStringLiteral("orders"), 45);
        serveTable(QStringLiteral("users"), 3);
        controller = std::make_unique<DatabaseController>(
            DatabaseController::Ports{navigator, toaster, dialogs, recordDialogs},
            serverId,
            session,
            *local.vault,
            *local.storage);
    }

    void serveTable(const QString &table, int rows, int pageSize = 20)
    {
        session->reply(SchemaStatements::describe(table), describeOutput());
        session->reply(SchemaStatements::primaryKeyColumns(table),
                       FakeDatabaseSession::batch({"COLUMN_NAME", "DATA_TYPE"}, {{"id", "int"}}));
        session->reply(SchemaStatements::rowCount(table, {}),
                       QStringLiteral("COUNT(*)\n%1\n").arg(rows));
        // Registers one page statement per page of pageSize. With 45 rows this registers pages 0,
        // 1 and 2, holding 20, 20 and 5 rows. max(rows, 1) still registers an empty page 0 for a
        // table with no rows.
        for (int page = 0; page * pageSize < std::max(rows, 1); ++page)
            session->reply(
                pageSql(table, pageSize, page),
                pageOutput(table, page * pageSize + 1, std::min(pageSize, rows - page * pageSize)));
    }

    void open()
    {
        // onInit starts the session connect asynchronously; QTRY_VERIFY turns the event loop until
        // the fake reports it connected.
        controller->onInit();
        QTRY_VERIFY(session->connected);
    }

    void login()
    {
        open();
        awaitTask(controller->connectDatabase(DatabaseConnection{"127.0.0.1", 3306, "app", "pw"}));
    }

    void openTable(const QString &table = QStringLiteral("orders"))
    {
        // Runs the path to an open table in the order a user would, awaiting each step before the
        // next.
        login();
        awaitTask(controller->selectDatabase(QStringLiteral("shop")));
        awaitTask(controller->selectTable(table));
    }

    QStringList names(const QList<core::SqlRow> &rows) const
    {
        // Reduces a page to its name cells, which pageOutput numbers by id, so a test can see
        // which ids a page holds.
        QStringList result;
        for (const auto &row : rows)
            result.append(row.value("name").toString());
        return result;
    }

    QString lastToast() const
    {
        // Empty when nothing was toasted, so a row expecting no toast compares against an empty
        // string.
        return toaster.toasts.isEmpty() ? QString() : toastText(toaster.toasts.last());
    }

    LocalData local;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    ScriptedDatabaseDialogs dialogs;
    ScriptedRecordDialogs recordDialogs;
    std::shared_ptr<FakeDatabaseSession> session = std::make_shared<FakeDatabaseSession>();
    // Declared last, so it is destroyed before the ports and the session it was given. Tests also
    // reset it to destroy it in the middle of a flow.
    std::unique_ptr<DatabaseController> controller;
};

class TestDatabaseController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectsTheServerOfTheRoute()
    {
        Browser browser;
        browser.open();
        // The route's server is connected on init, but the MySQL login has not run yet, so the
        // controller is not connected.
        QCOMPARE(browser.session->connectedTo, QStringList{serverId});
        QCOMPARE(browser.controller->serverId(), serverId);
        QVERIFY(!browser.controller->isConnected());
    }

    void connectDatabase_data()
    {
        QTest::addColumn<bool>("sshUp");
        QTest::addColumn<QString>("loginError");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("bottomRed");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("statements");
        // bottomRed marks an error toast at the bottom, and statements lists what reached the
        // client. A refused login sends only the probe and toasts the client's message at the
        // bottom. A failed SSH connect sends nothing and toasts an error at the top.
        QTest::newRow("logged in")
            << true << ""
            << "" << false << true << QStringList{"SELECT 1 as test", "SHOW DATABASES"};
        // The client's refusal is an error, not an empty server.
        QTest::newRow("wrong password")
            << true << "ERROR 1045 (28000): Access denied for user 'app'@'localhost'"
            << "Error|Failed to connect: Exception: MySQL connection failed: ERROR 1045 (28000): "
               "Access denied for user 'app'@'localhost'"
            << true << false << QStringList{"SELECT 1 as test"};
        QTest::newRow("no SSH") << false << ""
                                << "Error|SSH not connected. Please connect SSH first." << false
                                << false << QStringList{};
    }

    void connectDatabase()
    {
        QFETCH(bool, sshUp);
        QFETCH(QString, loginError);
        QFETCH(QString, toast);
        QFETCH(bool, bottomRed);
        QFETCH(bool, connected);
        QFETCH(QStringList, statements);
        Browser browser;
        // The SSH failure is set before init so that the connect itself fails. The refusal is
        // registered for the probe statement the login sends first.
        if (!sshUp)
            browser.session->connectFailure = QStringLiteral("Connection refused");
        if (!loginError.isEmpty())
            browser.session->refuse(QStringLiteral("SELECT 1 as test"), loginError);
        browser.controller->onInit();
        QTRY_COMPARE(browser.session->connectedTo.size(), 1);
        QTest::qWait(10);
        // The spy is created after init has run, so it counts only what connectDatabase does to
        // the loading flag.
        QSignalSpy loading(browser.controller.get(), &DatabaseController::isLoadingChanged);

        // The password holds a double quote to check how it is escaped in the client's option
        // input.
        awaitTask(browser.controller->connectDatabase(
            DatabaseConnection{"127.0.0.1", 3306, "app", "s3cr\"t"}));

        QCOMPARE(browser.lastToast(), toast);
        if (!toast.isEmpty()) {
            // A refused login is an error at the bottom, and the SSH failure is an error at the
            // top.
            QCOMPARE(browser.toaster.toasts.last().role,
                     bottomRed || !sshUp ? Toast::Role::Error : Toast::Role::Neutral);
            QCOMPARE(browser.toaster.toasts.last().position,
                     bottomRed ? Toast::Position::Bottom : Toast::Position::Top);
        }
        QCOMPARE(browser.controller->isConnected(), connected);
        QCOMPARE(browser.session->statements, statements);
        QCOMPARE(browser.controller->isLoading(), false);
        // When SSH is up, the flag is raised and lowered once. Without SSH, the login gives up
        // before touching it.
        QCOMPARE(loading.size(), sshUp ? 2 : 0);
        // The password and the statement travel on the client's input, never on its command
        // line.
        for (qsizetype run = 0; run < browser.session->options.size(); ++run) {
            // Each run's input is the option text, with the quote backslash-escaped inside the
            // double-quoted password, followed by that run's statement.
            QCOMPARE(browser.session->options.at(run).input,
                     QByteArray("[client]\npassword=\"s3cr\\\"t\"\n")
                         + browser.session->statements.at(run).toUtf8());
            QVERIFY(!browser.session->commands.at(run).contains(QLatin1String("s3cr")));
            QVERIFY(!browser.session->commands.at(run).contains(QLatin1String("SELECT")));
        }
        if (connected) {
            // Databases keep the server's order, information_schema included. With no filter, the
            // filtered list equals the whole one.
            QCOMPARE(browser.controller->databases(),
                     (QStringList{"information_schema", "shop", "Sales"}));
            QCOMPARE(browser.controller->filteredDatabases(), browser.controller->databases());
            QCOMPARE(browser.controller->currentConnection()->username, QStringLiteral("app"));
            // The password is kept in the vault under a key built from the server id.
            const auto stored = awaitTask(browser.local.vault->getCredentials(
                QStringLiteral("mysql_%1_password").arg(serverId)));
            QCOMPARE(stored, std::optional<QString>(QStringLiteral("s3cr\"t")));
        }
    }

    void nameFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("databases");
        QTest::addColumn<QStringList>("tables");
        // Names match anywhere and ignoring case. "s" hits all three databases and both tables,
        // while "SA" hits only Sales.
        QTest::newRow("everything") << "" << QStringList{"information_schema", "shop", "Sales"}
                                    << QStringList{"orders", "users"};
        QTest::newRow("case-insensitive") << "SA" << QStringList{"Sales"} << QStringList{};
        QTest::newRow("inside a name") << "s" << QStringList{"information_schema", "shop", "Sales"}
                                       << QStringList{"orders", "users"};
        QTest::newRow("no match") << "zz" << QStringList{} << QStringList{};
    }

    void nameFilters()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, databases);
        QFETCH(QStringList, tables);
        Browser browser;
        browser.login();
        // Tables exist only once a database is selected, so the table filter has something to
        // narrow.
        awaitTask(browser.controller->selectDatabase(QStringLiteral("shop")));
        browser.controller->filterDatabases(query);
        browser.controller->filterTables(query);
        QCOMPARE(browser.controller->filteredDatabases(), databases);
        QStringList shown;
        for (const TableInfo &table : browser.controller->filteredTables())
            shown.append(table.name);
        QCOMPARE(shown, tables);
        // Clearing a filter restores the whole list.
        browser.controller->filterDatabases(QString());
        QCOMPARE(browser.controller->filteredDatabases().size(), 3);
    }

    void selectDatabaseListsTablesAndResetsTheTableState()
    {
        Browser browser;
        browser.openTable();
        auto &controller = *browser.controller;
        // Builds up table state for the switch to clear: a condition on name, main view 2, and the
        // key learned for orders.
        controller.setFilterColumn(QStringLiteral("name"));
        controller.setFilterValue(QStringLiteral("x"));
        browser.session->reply(pageSql("orders", 20, 0, QStringLiteral("`name` = \"x\"")),
                               pageOutput("orders", 1, 1));
        browser.session->reply(
            SchemaStatements::rowCount("orders", QStringLiteral("`name` = \"x\"")),
            QStringLiteral("COUNT(*)\n1\n"));
        // Adding the condition re-reads count and page with the filter, and the two replies above
        // answer those reads.
        awaitTask(controller.addFilterCondition());
        controller.setMainView(2);
        QCOMPARE(controller.filterConditions().size(), 1);
        QCOMPARE(controller.pageState().primaryKeys().value("orders"), QStringLiteral("id"));

        // The switch drops the conditions as well. A table switch keeps them, as
        // conditionsJoinInOrderAndSurviveTableChanges shows.
        awaitTask(controller.selectDatabase(QStringLiteral("Sales")));

        QCOMPARE(controller.selectedDatabase(), QStringLiteral("Sales"));
        // The fake records the database each statement ran in; the DATABASE() query after the
        // switch ran in Sales.
        QCOMPARE(browser.session->databases.at(
                     browser.session->statements.lastIndexOf(SchemaStatements::selectDatabase())),
                 QStringLiteral("Sales"));
        QCOMPARE(controller.mysqlService().currentDatabase(), QStringLiteral("Sales"));
        QCOMPARE(controller.pageState().selectedTable(), QString());
        QVERIFY(controller.pageState().tableData().isEmpty());
        QVERIFY(controller.pageState().columns().isEmpty());
        QVERIFY(controller.pageState().tableStructure().isEmpty());
        QVERIFY(controller.filterConditions().isEmpty());
        QVERIFY(controller.pageState().primaryKeys().isEmpty());
        QCOMPARE(controller.mainView(), 0);
        // Counts the server cannot give are 0.
        QCOMPARE(controller.pageState().tables(),
                 (QList<TableInfo>{{"orders", 45, 16384}, {"users", 0, 0}}));
        QCOMPARE(controller.filteredTables(), controller.pageState().tables());
        // The fake answers the tables query the same way for Sales, so the same two tables are
        // listed.
        QVERIFY(browser.toaster.toasts.isEmpty());
    }

    // Structure, key and count are read side by side; the page follows the structure.
    void selectTableReadsSideBySide()
    {
        Browser browser;
        browser.login();
        awaitTask(browser.controller->selectDatabase(QStringLiteral("shop")));
        const QString describe = SchemaStatements::describe("orders");
        // The DESCRIBE is held unanswered, so the statements sent meanwhile show what runs
        // alongside it.
        browser.session->hold(describe);
        browser.session->statements.clear();
        auto selecting = browser.controller->selectTable(QStringLiteral("orders"));
        // One statement waits, the held DESCRIBE, while three have gone out. So the key and count
        // reads did not wait for the structure.
        QTRY_COMPARE(browser.session->waiting(), 1);
        QTRY_COMPARE(browser.session->statements.size(), 3);
        QCOMPARE(
            QSet<QString>(browser.session->statements.begin(), browser.session->statements.end()),
            (QSet<QString>{describe,
                           SchemaStatements::primaryKeyColumns("orders"),
                           SchemaStatements::rowCount("orders", {})}));
        // The flag stays up while the held read keeps selectTable unfinished.
        QVERIFY(browser.controller->isLoading());
        browser.session->release(describe);
        awaitTask(std::move(selecting));

        // The page is read only after the structure arrives, as the fourth statement.
        QCOMPARE(browser.session->statements.size(), 4);
        QCOMPARE(browser.session->statements.last(), pageSql("orders", 20, 0));
        auto &controller = *browser.controller;
        QCOMPARE(controller.pageState().selectedTable(), QStringLiteral("orders"));
        QCOMPARE(controller.pageState().columns(), (QStringList{"id", "name", "is_paid"}));
        QCOMPARE(controller.pageState().tableStructure().size(), 3);
        QCOMPARE(controller.pageState().tableStructure().at(2).defaultValue.toString(),
                 QStringLiteral("0"));
        QCOMPARE(controller.totalRows(), 45);
        QCOMPARE(controller.pageState().tableData().size(), 20);
        // The text "1" of a tinyint(1) column reads as true.
        QCOMPARE(controller.pageState().tableData().first().value("is_paid").toBool(), true);
        QCOMPARE(controller.pageState().primaryKeys().value("orders"), QStringLiteral("id"));
        QCOMPARE(controller.pageState().keyColumns().value("orders").size(), 1);
        QVERIFY(!controller.isLoading());
    }

    // A table opened before has its page read alongside the structure, with the structure it
    // had then; a structure that has changed since has the page read again with the new one.
    void reopenedTableReadsItsPageAlongside_data()
    {
        QTest::addColumn<bool>("structureChanged");
        QTest::newRow("same structure") << false;
        QTest::newRow("changed structure") << true;
    }

    void reopenedTableReadsItsPageAlongside()
    {
        QFETCH(bool, structureChanged);
        Browser browser;
        // Opening users and then orders leaves users' earlier structure known to the controller
        // when it reopens users.
        browser.openTable(QStringLiteral("users"));
        awaitTask(browser.controller->selectTable(QStringLiteral("orders")));
        const QString describe = SchemaStatements::describe("users");
        const QString oldPage = pageSql("users", 20, 0);
        const QString newPage
            = SchemaStatements::selectPage("`id`, `name`", "users", {}, {}, 20, 0);
        // The changed structure drops is_paid. The old page statement is refused with an
        // unknown-column error, and a page built from the new two-column select list is answered.
        if (structureChanged) {
            browser.session->reply(
                describe,
                FakeDatabaseSession::batch({"Field", "Type", "Null", "Key", "Default", "Extra"},
                                           {{"id", "int(11)", "NO", "PRI", "NULL", ""},
                                            {"name", "varchar(20)", "YES", "", "NULL", ""}}));
            browser.session->refuse(oldPage,
                                    QStringLiteral("ERROR 1054 (42S22): Unknown column 'is_paid'"));
            browser.session->reply(newPage,
                                   FakeDatabaseSession::batch({"id", "name"}, {{"9", "renamed"}}));
        }
        browser.session->hold(describe);
        browser.session->statements.clear();

        auto selecting = browser.controller->selectTable(QStringLiteral("users"));
        // Four statements go out while DESCRIBE is held, one of them the page built from the
        // structure seen before.
        QTRY_COMPARE(browser.session->statements.size(), 4);
        QVERIFY(browser.session->statements.contains(oldPage));
        QTRY_COMPARE(browser.session->waiting(), 1);
        browser.session->release(describe);
        awaitTask(std::move(selecting));

        // A changed structure costs one extra page read, and the refused old page is not toasted.
        QCOMPARE(browser.session->statements.size(), structureChanged ? 5 : 4);
        QCOMPARE(browser.session->statements.contains(newPage), structureChanged);
        QCOMPARE(browser.names(browser.controller->pageState().tableData()),
                 structureChanged ? QStringList{"renamed"}
                                  : QStringList({"users 1", "users 2", "users 3"}));
        QCOMPARE(browser.controller->pageState().columns().size(), structureChanged ? 2 : 3);
        QVERIFY(browser.toaster.toasts.isEmpty());
    }

    // A reply for a table or page the user has left never shows under the current one.
    void lateRepliesAreDropped_data()
    {
        QTest::addColumn<bool>("switchTable");
        QTest::newRow("another table") << true;
        QTest::newRow("another page") << false;
    }

    void lateRepliesAreDropped()
    {
        QFETCH(bool, switchTable);
        Browser browser;
        browser.openTable();
        auto &controller = *browser.controller;
        // Page 1 is held so its reply can be released after the user has moved on.
        const QString late = pageSql("orders", 20, 1);
        browser.session->hold(late);
        auto slow = controller.loadTableData(1);
        QTRY_COMPARE(browser.session->waiting(), 1);
        if (switchTable)
            awaitTask(controller.selectTable(QStringLiteral("users")));
        else
            awaitTask(controller.loadTableData(2));
        // The rows shown after moving on, which the late page 1 reply must not replace.
        const QStringList shown = browser.names(controller.pageState().tableData());
        browser.session->release(late);
        awaitTask(std::move(slow));

        QCOMPARE(browser.names(controller.pageState().tableData()), shown);
        if (switchTable) {
            QCOMPARE(controller.pageState().selectedTable(), QStringLiteral("users"));
            QCOMPARE(shown, (QStringList{"users 1", "users 2", "users 3"}));
            QCOMPARE(controller.totalRows(), 3);
        } else {
            QCOMPARE(controller.pageState().currentPage(), 2);
            // Page 2 of 20-row pages starts at id 41.
            QCOMPARE(shown.first(), QStringLiteral("orders 41"));
        }
        QVERIFY(!controller.isLoading());
        QVERIFY(browser.toaster.toasts.isEmpty());
    }

    void paging_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("canNext");
        QTest::addColumn<bool>("canPrevious");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("first") << 0 << true << false << "orders 1";
        QTest::newRow("second") << 1 << true << true << "orders 21";
        QTest::newRow("last") << 2 << false << true << "orders 41";
    }

    void paging()
    {
        QFETCH(int, page);
        QFETCH(bool, canNext);
        QFETCH(bool, canPrevious);
        QFETCH(QString, firstName);
        Browser browser;
        browser.openTable();
        auto &controller = *browser.controller;
        // Each nextPage reads the following page, so the last statement sent is the current
        // page's.
        for (int i = 0; i < page; ++i)
            awaitTask(controller.nextPage());
        QCOMPARE(controller.pageState().currentPage(), page);
        QCOMPARE(controller.canGoNext(), canNext);
        QCOMPARE(controller.canGoPrevious(), canPrevious);
        // 45 rows at 20 a page give pages 0 to 2, and the last holds the remaining 5.
        QCOMPARE(controller.lastPage(), 2);
        QCOMPARE(controller.pageState().tableData().first().value("name").toString(), firstName);
        QCOMPARE(browser.session->statements.last(), pageSql("orders", 20, page));

        // Moving past either end asks the server for nothing.
        const qsizetype asked = browser.session->statements.size();
        // At either end the move is refused before any statement goes out, and the page number
        // stays.
        if (!canNext)
            awaitTask(controller.nextPage());
        if (!canPrevious)
            awaitTask(controller.previousPage());
        QCOMPARE(browser.session->statements.size(), asked);
        QCOMPARE(controller.pageState().currentPage(), page);

        // goToLastPage and firstPage jump from any page.
        awaitTask(controller.goToLastPage());
        QCOMPARE(controller.pageState().currentPage(), 2);
        QCOMPARE(controller.pageState().tableData().size(), 5);
        awaitTask(controller.firstPage());
        QCOMPARE(controller.pageState().currentPage(), 0);
    }

    void showAllRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<std::optional<bool>>("answer"); // nothing: no question
        QTest::addColumn<int>("pageSize");
        // pageSize is the rows per page after the call. An empty table gets 100, and any count up
        // to 10,000 becomes the page size without a question. Above that the user is asked, and
        // declining keeps 20 and reads nothing.
        QTest::newRow("no rows") << 0 << std::optional<bool>() << 100;
        QTest::newRow("45 rows") << 45 << std::optional<bool>() << 45;
        QTest::newRow("10,000 rows, no question") << 10000 << std::optional<bool>() << 10000;
        QTest::newRow("above 10,000, agreed") << 10001 << std::optional<bool>(true) << 10001;
        QTest::newRow("above 10,000, declined") << 10001 << std::optional<bool>(false) << 20;
    }

    void showAllRows()
    {
        QFETCH(int, rows);
        QFETCH(std::optional<bool>, answer);
        QFETCH(int, pageSize);
        Browser browser;
        // Re-answers the count, so the opened orders table reports this row count. Both page sizes
        // the call might use are answered as well.
        browser.session->reply(SchemaStatements::rowCount("orders", {}),
                               QStringLiteral("COUNT(*)\n%1\n").arg(rows));
        browser.session->reply(pageSql("orders", std::max(rows, 100), 0),
                               pageOutput("orders", 1, 3));
        browser.session->reply(pageSql("orders", rows, 0), pageOutput("orders", 1, 3));
        if (answer)
            browser.dialogs.confirmAnswers.push_back(*answer);
        browser.openTable();
        const qsizetype asked = browser.session->statements.size();

        awaitTask(browser.controller->showAllRows());

        // The question is asked only above 10,000 rows, with the row count in its text.
        QCOMPARE(browser.dialogs.asked.size(), answer ? 1 : 0);
        if (answer)
            QVERIFY(browser.dialogs.asked.first().startsWith(
                QStringLiteral("Show all rows|This table has %1 rows.").arg(rows)));
        QCOMPARE(browser.controller->rowsPerPage(), pageSize);
        if (answer == false) {
            QCOMPARE(browser.session->statements.size(), asked);
        } else {
            // The page is read again from page 0 at the new size.
            QCOMPARE(browser.session->statements.last(), pageSql("orders", pageSize, 0));
            QCOMPARE(browser.controller->pageState().currentPage(), 0);
        }
    }

    void filterConditions_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("where");
        // where is the expected condition text, and an empty one means no condition is added.
        // Column names are backquoted with inner backquotes doubled, values are double-quoted with
        // inner quotes doubled, and LIKE operands are wrapped in %. A value with a backslash goes
        // out as a hex literal of its UTF-8 bytes with a _utf8mb4 introducer.
        QTest::newRow("no column") << ""
                                   << "="
                                   << "x"
                                   << "Warning|Please select a column"
                                   << "";
        QTest::newRow("no value") << "name"
                                  << "="
                                  << ""
                                  << "Warning|Please enter a value"
                                  << "";
        QTest::newRow("IS NULL needs no value") << "name"
                                                << "IS NULL"
                                                << ""
                                                << ""
                                                << "`name` IS NULL";
        QTest::newRow("IS NOT NULL ignores a value") << "name"
                                                     << "IS NOT NULL"
                                                     << "x"
                                                     << ""
                                                     << "`name` IS NOT NULL";
        QTest::newRow("LIKE wraps in %") << "name"
                                         << "LIKE"
                                         << "a%b"
                                         << ""
                                         << "`name` LIKE \"%a%b%\"";
        QTest::newRow("NOT LIKE") << "name"
                                  << "NOT LIKE"
                                  << "x"
                                  << ""
                                  << "`name` NOT LIKE \"%x%\"";
        QTest::newRow("double quote doubled") << "na`me"
                                              << ">="
                                              << "say \"hi\""
                                              << ""
                                              << "`na``me` >= \"say \"\"hi\"\"\"";
        // Read alike with and without NO_BACKSLASH_ESCAPES.
        QTest::newRow("backslash as UTF-8 bytes") << "name"
                                                  << "="
                                                  << "say \"hi\" \\"
                                                  << ""
                                                  << "`name` = _utf8mb4 X'7361792022686922205C'";
    }

    void filterConditions()
    {
        QFETCH(QString, column);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, warning);
        QFETCH(QString, where);
        Browser browser;
        browser.openTable();
        auto &controller = *browser.controller;
        // Filtered count and page replies are needed only when a condition is added; the filtered
        // page holds the single row with id 7.
        if (!where.isEmpty()) {
            browser.session->reply(SchemaStatements::rowCount("orders", where),
                                   QStringLiteral("COUNT(*)\n1\n"));
            browser.session->reply(pageSql("orders", 20, 0, where), pageOutput("orders", 7, 1));
        }
        // Moving to page 1 first shows that adding a condition returns to page 0.
        awaitTask(controller.nextPage());
        controller.setFilterColumn(column);
        controller.setFilterOperator(op);
        controller.setFilterValue(value);
        const qsizetype asked = browser.session->statements.size();

        awaitTask(controller.addFilterCondition());

        QCOMPARE(browser.lastToast(), warning);
        // A warning adds nothing, sends nothing, and keeps the typed value for correction.
        if (!warning.isEmpty()) {
            QVERIFY(controller.filterConditions().isEmpty());
            QCOMPARE(browser.session->statements.size(), asked);
            QCOMPARE(controller.filterValue(), value);
            return;
        }
        // On success the inputs reset to no column, the = operator and an empty value. The count
        // is read again with the condition and gives the total of 1.
        QCOMPARE(controller.filterConditions().size(), 1);
        QCOMPARE(controller.filterColumn(), QString());
        QCOMPARE(controller.filterOperator(), QStringLiteral("="));
        QCOMPARE(controller.filterValue(), QString());
        QVERIFY(browser.session->statements.contains(SchemaStatements::rowCount("orders", where)));
        QCOMPARE(browser.session->statements.last(), pageSql("orders", 20, 0, where));
        QCOMPARE(controller.pageState().currentPage(), 0);
        QCOMPARE(controller.totalRows(), 1);
        QCOMPARE(browser.names(controller.pageState().tableData()), QStringList{"orders 7"});
    }

    void conditionsJoinInOrderAndSurviveTableChanges()
    {
        Browser browser;
        browser.openTable();
        auto &controller = *browser.controller;
        const QString first = QStringLiteral("`id` > \"10\"");
        const QString both = first + QStringLiteral(" AND `name` LIKE \"%a%\"");
        // Replies are registered for both conditions on both tables, because each addition and the
        // table switch re-read count and page.
        for (const QString &where : {first, both}) {
            for (const QString &table : {QStringLiteral("orders"), QStringLiteral("users")}) {
                browser.session->reply(SchemaStatements::rowCount(table, where),
                                       QStringLiteral("COUNT(*)\n2\n"));
                browser.session->reply(pageSql(table, 20, 0, where), pageOutput(table, 11, 2));
            }
        }
        controller.setFilterColumn("id");
        controller.setFilterOperator(">");
        controller.setFilterValue("10");
        awaitTask(controller.addFilterCondition());
        controller.setFilterColumn("name");
        controller.setFilterOperator("LIKE");
        controller.setFilterValue("a");
        awaitTask(controller.addFilterCondition());
        // Conditions join with AND in the order they were added.
        QCOMPARE(browser.session->statements.last(), pageSql("orders", 20, 0, both));

        // Switching table keeps the conditions and applies them to the new table's count and page.
        awaitTask(controller.selectTable(QStringLiteral("users")));
        QCOMPARE(controller.filterConditions().size(), 2);
        QVERIFY(browser.session->statements.contains(SchemaStatements::rowCount("users", both)));
        QCOMPARE(browser.session->statements.last(), pageSql("users", 20, 0, both));

        // Clearing reads the unfiltered page again.
        awaitTask(controller.clearAllFilters());
        QVERIFY(controller.filterConditions().isEmpty());
        QCOMPARE(browser.session->statements.last(), pageSql("users", 20, 0));
        QVERIFY(browser.toaster.toasts.isEmpty());
    }

    void failuresAreToasted_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("toast");
        const QString error
            = QStringLiteral("ERROR 1146 (42S02): Table 'shop.orders' doesn't exist");
        // Each row refuses one statement of opening a table. The toast names the failed step, then
        // "Exception: " and the client's message; count and page share one step name.
        QTest::newRow("databases") << SchemaStatements::showDatabases()
                                   << "Error|Failed to load databases: Exception: " + error;
        QTest::newRow("database switch") << SchemaStatements::selectDatabase()
                                         << "Error|Failed to select database: Exception: " + error;
        QTest::newRow("tables") << SchemaStatements::tables()
                                << "Error|Failed to load tables: Exception: " + error;
        QTest::newRow("structure") << SchemaStatements::describe("orders")
                                   << "Error|Failed to load table: Exception: " + error;
        QTest::newRow("count") << SchemaStatements::rowCount("orders", {})
                               << "Error|Failed to load table data: Exception: " + error;
        QTest::newRow("page") << pageSql("orders", 20, 0)
                              << "Error|Failed to load table data: Exception: " + error;
        // The key only helps editing: the table still opens without it.
        QTest::newRow("key") << SchemaStatements::primaryKeyColumns("orders") << "";
    }

    void failuresAreToasted()
    {
        QFETCH(QString, refused);
        QFETCH(QString, toast);
        Browser browser;
        browser.session->refuse(
            refused, QStringLiteral("ERROR 1146 (42S02): Table 'shop.orders' doesn't exist"));
        browser.openTable();
        QCOMPARE(browser.lastToast(), toast);
        QCOMPARE(browser.toaster.toasts.size(), toast.isEmpty() ? 0 : 1);
        // The loading flag is down again after any of these failures.
        QVERIFY(!browser.controller->isLoading());
        if (toast.isEmpty())
            QCOMPARE(browser.controller->pageState().tableData().size(), 20);
    }

    // A failed page keeps the rows shown before; the page number already moved.
    void failedPageKeepsTheRows()
    {
        Browser browser;
        browser.openTable();
        browser.session->refuse(pageSql("orders", 20, 1),
                                QStringLiteral("ERROR 2013 (HY000): Lost connection"));
        awaitTask(browser.controller->nextPage());
        // Page 1 is current although the rows are still page 0's, starting at orders 1.
        QCOMPARE(browser.controller->pageState().currentPage(), 1);
        QCOMPARE(browser.controller->pageState().tableData().first().value("name").toString(),
                 QStringLiteral("orders 1"));
        QCOMPARE(browser.lastToast(),
                 QStringLiteral("Error|Failed to load table data: Exception: ERROR 2013 (HY000): "
                                "Lost connection"));
    }

    void createDatabase_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<Toast::Role>("role");
        QTest::addColumn<QString>("created");
        // typed is the list of names the scripted dialog hands back, and an empty list cancels. A
        // blank name is warned about and the next one is used. The name is trimmed, so " new`db "
        // creates new`db.
        QTest::newRow("blank, then a name")
            << QStringList{"   ", " new`db "} << true
            << QStringList{"Warning|Please enter a database name",
                           "Success|Database \"new`db\" created successfully"}
            << Toast::Role::Success << "new`db";
        QTest::newRow("cancelled")
            << QStringList{} << true << QStringList{} << Toast::Role::Neutral << "";
        QTest::newRow("not logged in") << QStringList{"x"} << false
                                       << QStringList{"Error|Failed to create database: Exception: "
                                                      "Not connected to MySQL server"}
                                       << Toast::Role::Error << "";
    }

    void createDatabase()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, loggedIn);
        QFETCH(QStringList, toasts);
        QFETCH(Toast::Role, role);
        QFETCH(QString, created);
        Browser browser;
        if (loggedIn)
            browser.login();
        else
            browser.open();
        for (const QString &name : typed)
            browser.dialogs.names.push_back(name);
        // The CREATE for the trimmed name is answered with empty output.
        browser.session->reply(SchemaStatements::createDatabase("new`db"), QString());

        awaitTask(browser.controller->createDb());
        // QTRY waits in case the toasts, or the flag going down, come after the awaited call
        // returns.
        QTRY_COMPARE(browser.toaster.toasts.size(), toasts.size());
        QTRY_VERIFY(!browser.controller->isLoading());

        // The dialog's title, prompt and button labels, joined by '|'.
        QCOMPARE(browser.dialogs.asked,
                 QStringList{"Create Database|Enter database name|Create|Cancel"});
        QStringList shown;
        for (const Toast &toast : std::as_const(browser.toaster.toasts))
            shown.append(toastText(toast));
        QCOMPARE(shown, toasts);
        if (!toasts.isEmpty())
            QCOMPARE(browser.toaster.toasts.last().role, role);
        if (typed.size() > 1)
            QCOMPARE(browser.toaster.toasts.first().role, Toast::Role::Warning);
        if (!created.isEmpty()) {
            // After the CREATE, only the database list is read again. at > 0 because the login's
            // statements came first.
            const qsizetype at
                = browser.session->statements.indexOf(SchemaStatements::createDatabase(created));
            QVERIFY(at > 0);
            QCOMPARE(browser.session->statements.mid(at + 1), QStringList{"SHOW DATABASES"});
        }
    }

    void createDatabaseWithoutAName()
    {
        Browser browser;
        browser.login();
        // Called directly with an empty name, the result is an Error-role toast, unlike the
        // Warning that the dialog path gives for a blank name.
        awaitTask(browser.controller->createDatabase(QString()));
        QCOMPARE(browser.lastToast(), QStringLiteral("Error|Database name cannot be empty"));
        QCOMPARE(browser.toaster.toasts.last().role, Toast::Role::Error);
    }

    // The flag stays up while any operation runs, not only until the first one ends.
    void busyWhileAnythingRuns()
    {
        Browser browser;
        browser.openTable();
        auto &controller = *browser.controller;
        const QString slow = SchemaStatements::tables();
        browser.session->hold(slow);
        // The tables read is held while a page read starts and ends, and the flag must stay up
        // until the tables read finishes too.
        auto tables = controller.loadTables();
        QTRY_COMPARE(browser.session->waiting(), 1);
        awaitTask(controller.nextPage());
        QVERIFY(controller.isLoading());
        browser.session->release(slow);
        awaitTask(std::move(tables));
        QVERIFY(!controller.isLoading());
    }

    void toggles()
    {
        Browser browser;
        auto &controller = *browser.controller;
        // None of these need a connection. Expansion toggles each name in and out of the list, and
        // an operator outside the known set leaves "=" in place.
        controller.toggleDatabaseExpand("shop");
        controller.toggleDatabaseExpand("Sales");
        controller.toggleDatabaseExpand("shop");
        QCOMPARE(controller.expandedDatabases(), QStringList{"Sales"});
        controller.toggleFilterPanel();
        QVERIFY(controller.showFilterPanel());
        controller.toggleFilterPanel();
        QVERIFY(!controller.showFilterPanel());
        controller.setFilterOperator("DROP");
        QCOMPARE(controller.filterOperator(), QStringLiteral("="));
    }

    void closingDisconnectsAndSilencesLateReplies()
    {
        Browser browser;
        browser.openTable();
        const QString late = pageSql("orders", 20, 1);
        // The held page is also set to fail, so a toast after the close would show that the late
        // reply reached the page.
        browser.session->refuse(late, QStringLiteral("ERROR 2013 (HY000): Lost connection"));
        browser.session->hold(late);
        auto slow = browser.controller->nextPage();
        QTRY_COMPARE(browser.session->waiting(), 1);

        // onClose disconnects the session and clears the MySQL state while the page read is still
        // waiting.
        browser.controller->onClose();
        QTRY_COMPARE(browser.session->disconnects, 1);
        QVERIFY(!browser.controller->mysqlService().isMySQLConnected());
        QCOMPARE(browser.controller->mysqlService().currentDatabase(), QString());
        browser.session->release(late);
        awaitTask(std::move(slow));
        // The late reply itself runs to its end, so nothing of it is left suspended.
        QTRY_COMPARE(browser.session->waiting(), 0);
        QVERIFY(browser.toaster.toasts.isEmpty());
        // The page number had already moved to 1, but the rows are still page 0's.
        QCOMPARE(browser.controller->pageState().currentPage(), 1);
        QCOMPARE(browser.controller->pageState().tableData().first().value("name").toString(),
                 QStringLiteral("orders 1"));
    }

    // Leaving the page, or the controller going with it, ends every flow it started there and
    // then, whatever the connection does: a page read and a record form still reading its
    // schema finish before the close returns, while the dialogs they were handed still exist.
    // Left to a reply that comes later, the form's flow would resume into dialogs already gone.
    void leavingEndsEveryFlowAtOnce_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("page left") << false;
        QTest::newRow("controller destroyed") << true;
    }
    void leavingEndsEveryFlowAtOnce()
    {
        QFETCH(bool, destroy);
        Browser browser;
        browser.openTable();
        const QString late = pageSql("orders", 20, 1);
        const QString describe = SchemaStatements::describe("orders");
        browser.session->hold(late);
        browser.session->hold(describe);
        // Both flows block on held statements: the page read on page 1, and the add-record form on
        // the DESCRIBE that gives it its schema.
        auto paging = browser.controller->nextPage();
        auto adding = browser.controller->recordEditor().showAddRecordDialog();
        QTRY_COMPARE(browser.session->waiting(), 2);
        // The form is open but has not been handed a schema yet.
        QCOMPARE(browser.recordDialogs.forms.size(), 1);
        QVERIFY(browser.recordDialogs.schemas.isEmpty());

        if (destroy)
            browser.controller.reset();
        else
            browser.controller->onClose();
        // Before any turn of the event loop.
        QVERIFY(paging.isReady());
        QVERIFY(adding.isReady());
        // During the close, the form was handed one schema, and it is empty.
        QCOMPARE(browser.recordDialogs.schemas.size(), 1);
        QVERIFY(browser.recordDialogs.schemas.first().isEmpty());
        QVERIFY(browser.toaster.toasts.isEmpty());
        if (!destroy)
            QVERIFY(!browser.controller->isLoading());

        // One at a time: the fake's waiters are resumed by a queued call.
        browser.session->release(late);
        QTRY_COMPARE(browser.session->waiting(), 1);
        browser.session->release(describe);
        QTRY_COMPARE(browser.session->waiting(), 0);
        QTest::qWait(10);
        // After both replies arrive late, the form still holds its one schema and nothing is
        // toasted.
        QCOMPARE(browser.recordDialogs.schemas.size(), 1);
        QVERIFY(browser.toaster.toasts.isEmpty());
    }

    void destroyedMidLoadIsNotTouched()
    {
        Browser browser;
        browser.openTable();
        const QString late = pageSql("orders", 20, 1);
        browser.session->hold(late);
        auto slow = browser.controller->nextPage();
        QTRY_COMPARE(browser.session->waiting(), 1);
        // The controller is destroyed while a page read waits, and the session records one
        // disconnect.
        browser.controller.reset();
        browser.session->release(late);
        awaitTask(std::move(slow));
        // Waiting drops to 0, so the released read ran to its end after the destruction.
        QTRY_COMPARE(browser.session->waiting(), 0);
        QCOMPARE(browser.session->disconnects, 1);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestDatabaseController)
#include "tst_database_controller.moc"
