// The database browser's controller against the test sshd and MariaDB, from the route's
// argument to leaving the page: the real statements, pages and names, end to end.
#include "core/app/route_names.h"
#include "core/database/database_controller.h"
#include "core/database/mysql_over_ssh_service.h"
#include "core/database/ssh_database_session.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/scripted_database_dialogs.h"
#include "support/scripted_record_dialogs.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QTest>

using corvane::core::DatabaseConnection;
using corvane::core::DatabaseController;
using corvane::core::SshDatabaseSession;
using corvane::core::SSHService;

namespace corvane::test {

class TestDatabaseControllerLive final : public QObject
{
    Q_OBJECT

private:
    // Everything one browser page needs, kept in one place so the references the controller holds
    // to the navigator, toaster, dialogs, vault and storage outlive it. The controller is declared
    // last, so it is destroyed first, before the session and the ports it uses.
    struct Page
    {
        LocalData local;
        RecordingNavigator navigator;
        RecordingToaster toaster;
        ScriptedDatabaseDialogs dialogs;
        ScriptedRecordDialogs recordDialogs;
        ScriptedDialogs sshDialogs;
        std::shared_ptr<SshDatabaseSession> session;
        std::unique_ptr<DatabaseController> controller;
    };

    // Set once by initTestCase. servers() dereferences it, so no helper may run before that.
    std::optional<TestServers> m_servers;
    QTemporaryDir m_dir;

    const TestServers &servers() const { return *m_servers; }

    // Builds a page as entering the route would. The route and its argument go on the navigator's
    // stack first, then the session and controller are made, onInit starts the connection, and the
    // helper waits up to 30 s for the page's SSH session.
    std::unique_ptr<Page> openPage()
    {
        auto page = std::make_unique<Page>();
        const QString id = page->local.saveTestServer(servers(), servers().sshPassword()).id;
        // The stacked route carries the server's host and the id of the server just saved. This
        // gives the controller the same argument the dashboard's navigation would.
        page->navigator.stack.append({core::routes::database,
                                      QVariantMap{{QStringLiteral("host"), servers().sshHost()},
                                                  {QStringLiteral("serverId"), id}}});
        // The SSH service keeps its settings under the temporary directory and is given the test
        // server's known-hosts file. The session reads the saved server and its password from the
        // same storage and vault the controller uses.
        page->session = std::make_shared<SshDatabaseSession>(
            std::make_unique<SSHService>(page->sshDialogs,
                                         privateSettings(m_dir, servers().knownHostsFile())),
            *page->local.storage,
            *page->local.vault);
        page->controller = std::make_unique<DatabaseController>(
            DatabaseController::Ports{
                page->navigator, page->toaster, page->dialogs, page->recordDialogs},
            id,
            page->session,
            *page->local.vault,
            *page->local.storage);
        page->controller->onInit();
        // No test can go on without the connection, so the whole run stops here instead of failing
        // each check in turn.
        if (!QTest::qWaitFor([&] { return page->session->isConnected(); }, 30000))
            qFatal("the test sshd did not let the page connect");
        return page;
    }

    // The MySQL login for the test server: host, port and user always come from the test servers,
    // and only the password varies.
    DatabaseConnection login(const QString &password) const
    {
        return DatabaseConnection{
            servers().mysqlHost(), servers().mysqlPort(), servers().mysqlUser(), password};
    }

    // The common starting point of the browsing tests. It is a connected page, logged in with the
    // right password and inside the seeded database.
    std::unique_ptr<Page> browsing()
    {
        auto page = openPage();
        awaitTask(page->controller->connectDatabase(login(servers().mysqlPassword())));
        awaitTask(page->controller->selectDatabase(servers().mysqlDatabase()));
        return page;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load()); }

    void wrongPasswordIsReported()
    {
        auto page = openPage();
        awaitTask(page->controller->connectDatabase(login(QStringLiteral("wrong"))));
        // Only the start of the toast is checked, as far as the server's access-denied text. The
        // toast is the level, a bar, then the message; the rest names the user and host.
        QVERIFY2(page->toaster.last().startsWith(
                     QLatin1String("Error|Failed to connect: Exception: MySQL connection failed: "
                                   "ERROR 1045 (28000): Access denied")),
                 qPrintable(page->toaster.last()));
        QVERIFY(!page->controller->isConnected());
        // A refused login leaves no database list behind.
        QVERIFY(page->controller->databases().isEmpty());
    }

    // Each name is its own table, whatever its characters.
    void tablesByTheirOwnNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("hyphen") << "user-data"
                                << "owner"
                                << "hyphenated";
        QTest::newRow("no hyphen") << "userdata"
                                   << "owner"
                                   << "plain";
        QTest::newRow("non-ASCII") << "données_日本"
                                   << "label"
                                   << "naïve";
    }

    void tablesByTheirOwnNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        auto page = browsing();
        auto &controller = *page->controller;
        QVERIFY(controller.databases().contains(servers().mysqlDatabase()));
        const auto tables = controller.pageState().tables();
        // The table must be listed under its exact name before it is opened by that name.
        QVERIFY(std::any_of(tables.begin(), tables.end(), [&](const auto &listed) {
            return listed.name == table;
        }));
        awaitTask(controller.selectTable(table));
        // Opening the table, with its rows, count and primary key, raised no toast at all.
        QCOMPARE(page->toaster.toasts.size(), 0);
        QCOMPARE(controller.totalRows(), 1);
        QCOMPARE(controller.pageState().tableData().size(), 1);
        QCOMPARE(controller.pageState().tableData().first().value(column).toString(), value);
        QCOMPARE(controller.pageState().primaryKeys().value(table), QStringLiteral("id"));
    }

    void pagesFiltersAndShowAll()
    {
        auto page = browsing();
        auto &controller = *page->controller;
        awaitTask(controller.selectTable(QStringLiteral("browse_45")));
        // The seeded table has 45 rows, and the first page shows 20 of them. The last page is
        // index 2 and holds the remaining 5 (45 = 20 + 20 + 5).
        QCOMPARE(controller.totalRows(), 45);
        QCOMPARE(controller.pageState().tableData().size(), 20);
        awaitTask(controller.goToLastPage());
        QCOMPARE(controller.pageState().currentPage(), 2);
        QCOMPARE(controller.pageState().tableData().size(), 5);
        QVERIFY(!controller.canGoNext());

        controller.setFilterColumn(QStringLiteral("n"));
        controller.setFilterOperator(QStringLiteral(">="));
        controller.setFilterValue(QStringLiteral("400"));
        // Adding the condition n >= 400 reloads from page 0; in this table six rows meet it.
        awaitTask(controller.addFilterCondition());
        QCOMPARE(controller.totalRows(), 6);
        QCOMPARE(controller.pageState().tableData().size(), 6);
        QCOMPARE(controller.pageState().currentPage(), 0);

        // Conditions stay when another table is opened; these would not fit it.
        awaitTask(controller.clearAllFilters());
        awaitTask(controller.selectTable(QStringLiteral("browse_1200")));
        QCOMPARE(controller.totalRows(), 1200);
        // Show all loads each of the 1200 rows into one page, ending with the row labelled "row
        // 1200".
        awaitTask(controller.showAllRows());
        QCOMPARE(controller.pageState().tableData().size(), 1200);
        QCOMPARE(controller.pageState().tableData().last().value("label").toString(),
                 QStringLiteral("row 1200"));
        // Even 1200 rows brought no confirmation dialog, and the empty last toast means nothing
        // went wrong along the way.
        QVERIFY(page->dialogs.asked.isEmpty());
        QCOMPARE(page->toaster.last(), QString());
        QVERIFY(!controller.isLoading());
    }

    void leavingDisconnects()
    {
        auto page = browsing();
        // onClose ends the page. The session's disconnect may finish later, which is why the check
        // polls, and the MySQL login must be gone as well.
        page->controller->onClose();
        QTRY_VERIFY(!page->session->isConnected());
        QVERIFY(!page->controller->mysqlService().isMySQLConnected());
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestDatabaseControllerLive)
#include "tst_database_controller_live.moc"
