// The database route in the whole program, offscreen: entering it as the dashboard does shows
// the login form with the server's host, logging in through the form lists the test server's
// databases, "Create DB" asks over the window, and leaving and entering again starts afresh.
#include "app/application.h"
#include "support/test_main.h"

#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "core/database/database_controller.h"
#include "core/records/server_model.h"
#include "core/records/storage_service.h"
#include "core/storage/encryption_service.h"
#include "support/await_task.h"
#include "support/test_servers.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/database/connection_form.h"
#include "ui/database/database_desktop_view.h"
#include "ui/database/database_screen.h"
#include "ui/database/database_tree.h"
#include "ui/database/database_tree_row.h"
#include "ui/widgets/name_dialog.h"
#include "ui/workspace/session_pane.h"
#include "ui/workspace/session_tab.h"
#include "ui/workspace/workspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using corvane::test::awaitTask;

class TestDatabaseRoute final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterLogInLeaveAndEnterAgain();
};

void TestDatabaseRoute::enterLogInLeaveAndEnterAgain()
{
    const auto servers = test::TestServers::load();
    QTemporaryDir dir;
    const QString dataDir = dir.filePath(QStringLiteral("data"));
    // The server's host key is known already, so no dialog interrupts the connection.
    QVERIFY(QDir().mkpath(dataDir));
    QVERIFY(QFile::copy(servers.knownHostsFile(), dataDir + QStringLiteral("/known_hosts")));

    app::Application application(*qApp, core::AppConfig{}, {dataDir, dir.path()});
    awaitTask(application.start());
    auto &router = application.window().router();
    auto &registry = application.registry();
    QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), core::routes::home, 10000);
    application.window().resize(1280, 800);

    auto server = core::ServerModel::create(
        QStringLiteral("test"), servers.sshHost(), servers.sshPort(), servers.sshUser());
    server.password = awaitTask(registry.find<core::EncryptionService>().storeCredentials(
        QStringLiteral("password_") + server.id, servers.sshPassword()));
    awaitTask(registry.find<core::StorageService>().saveServer(server));
    const QVariantMap argument{{QStringLiteral("host"), server.host},
                               {QStringLiteral("serverId"), server.id}};

    // The database opens in a tab of its own; home stays under it.
    auto &workspace = application.workspace();
    router.toNamed(core::routes::database, argument);
    QCOMPARE(router.currentRoute(), core::routes::home);
    QCOMPARE(workspace.tabs().size(), 1);
    ui::SessionPane *pane = workspace.currentTab()->currentPane();
    auto *screen = qobject_cast<ui::DatabaseScreen *>(pane->router().currentPage());
    QVERIFY(screen);
    auto &controller = pane->registry().find<core::DatabaseController>();
    QCOMPARE(controller.serverId(), server.id);
    QVERIFY(screen->showsForm());
    ui::ConnectionForm *form = screen->form();
    QCOMPARE(form->hostField()->text(), server.host);

    form->hostField()->setText(servers.mysqlHost());
    form->portField()->setText(QString::number(servers.mysqlPort()));
    QTest::keyClicks(form->usernameField(), servers.mysqlUser());
    QTest::keyClicks(form->passwordField(), servers.mysqlPassword());
    // Until the page's own SSH connection is up, a login is refused; it is up soon after entry.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (!controller.isLoading())
                QTest::mouseClick(form->connectButton(), Qt::LeftButton);
            return screen->showsDesktop();
        }(),
        30000);
    ui::DatabaseTree *tree = screen->desktopView()->tree();
    QTRY_VERIFY_WITH_TIMEOUT(tree->databaseRow(servers.mysqlDatabase()) != nullptr, 30000);

    QTest::mouseClick(tree->createButton(), Qt::LeftButton);
    QPointer<ui::NameDialog> dialog;
    QTRY_VERIFY([&] {
        for (auto *candidate : application.window().findChildren<ui::NameDialog *>())
            dialog = candidate->isVisible() ? candidate : dialog.data();
        return dialog != nullptr;
    }());
    QCOMPARE(dialog->title(), QStringLiteral("Create Database"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog || !dialog->isVisible());

    // A toast from the attempts before SSH was up would take the first back step.
    application.window().toaster().dismiss();
    // Back on the session's first page closes its tab.
    pane->router().back();
    QVERIFY(workspace.tabs().isEmpty());
    QCOMPARE(router.currentRoute(), core::routes::home);
    QVERIFY(!workspace.currentTab());
    router.toNamed(core::routes::database, argument);
    ui::SessionPane *againPane = workspace.currentTab()->currentPane();
    auto *again = qobject_cast<ui::DatabaseScreen *>(againPane->router().currentPage());
    QVERIFY(again);
    QVERIFY(again->showsForm());
    QVERIFY(!againPane->registry().find<core::DatabaseController>().isConnected());
    QVERIFY(again->form()->passwordField()->text().isEmpty());
    againPane->router().back();
    QVERIFY(workspace.tabs().isEmpty());
}

CORVANE_TEST_MAIN(TestDatabaseRoute)
#include "tst_database_route.moc"
