// The terminal route in the whole program, offscreen: entering it with a stored server opens a
// shell that typing in the page reaches; leaving it disconnects; entering again starts afresh.
#include "app/application.h"
#include "support/test_main.h"

#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "core/records/server_model.h"
#include "core/records/storage_service.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/terminal/terminal_controller.h"
#include "support/await_task.h"
#include "support/test_servers.h"
#include "term/terminal_model.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/terminal/terminal_screen.h"
#include "ui/terminal/terminal_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using corvane::test::awaitTask;

namespace {

bool shows(const term::TerminalModel &model, const QString &line)
{
    for (int row = -model.historySize(); row < model.rows(); ++row) {
        if (model.lineText(row) == line)
            return true;
    }
    return false;
}

} // namespace

class TestTerminalRoute final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterTypeLeaveAndEnterAgain();
    void openedByALaterCopysCommandLine();
};

// The whole program on a data folder of its own, started, with the test sshd's host key known
// already (so no dialog interrupts the connection).
struct StartedProgram
{
    test::TestServers servers = test::TestServers::load();
    QTemporaryDir dir;
    QString dataDir = dir.filePath(QStringLiteral("data"));
    bool hostKnown
        = QDir().mkpath(dataDir)
          && QFile::copy(servers.knownHostsFile(), dataDir + QStringLiteral("/known_hosts"));
    app::Application application{*qApp, core::AppConfig{}, {dataDir, dir.path()}};

    StartedProgram() { awaitTask(application.start()); }

    // Stores a server of the test sshd that logs in with its password.
    core::ServerModel addServer(const QString &name)
    {
        auto &registry = application.registry();
        auto server = core::ServerModel::create(
            name, servers.sshHost(), servers.sshPort(), servers.sshUser());
        server.password = awaitTask(registry.find<core::EncryptionService>().storeCredentials(
            QStringLiteral("password_") + server.id, servers.sshPassword()));
        awaitTask(registry.find<core::StorageService>().saveServer(server));
        return server;
    }
};

void TestTerminalRoute::enterTypeLeaveAndEnterAgain()
{
    StartedProgram program;
    QVERIFY(program.hostKnown);
    auto &application = program.application;
    auto &router = application.window().router();
    auto &registry = application.registry();
    QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), core::routes::home, 10000);
    const auto server = program.addServer(QStringLiteral("test"));

    router.toNamed(core::routes::terminal, server.id);
    auto *screen = qobject_cast<ui::TerminalScreen *>(router.currentPage());
    QVERIFY(screen);
    auto &controller = registry.find<core::TerminalController>();
    QCOMPARE(controller.serverId(), server.id);
    QTRY_VERIFY_WITH_TIMEOUT(controller.isConnected(), 30000);
    QTRY_VERIFY(screen->view()->hasFocus());

    QTest::keyClicks(screen->view(), QStringLiteral("echo route'd'"));
    QTest::keyClick(screen->view(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(shows(*controller.terminal(), QStringLiteral("routed")), 20000);

    auto &ssh = registry.find<core::SSHService>();
    router.back();
    QCOMPARE(router.currentRoute(), core::routes::home);
    QTRY_COMPARE_WITH_TIMEOUT(
        ssh.connectionStatus(), core::SSHService::ConnectionStatus::disconnected, 10000);

    router.toNamed(core::routes::terminal, server.id);
    auto &again = registry.find<core::TerminalController>();
    QTRY_VERIFY_WITH_TIMEOUT(again.isConnected(), 30000);
    QVERIFY(!shows(*again.terminal(), QStringLiteral("routed")));
    router.back();
}

// `corvane --open terminal <name>` handed over by a later copy while this one still shows its
// splash: the page opens once the user is through, with the named server connected.
void TestTerminalRoute::openedByALaterCopysCommandLine()
{
    StartedProgram program;
    QVERIFY(program.hostKnown);
    auto &application = program.application;
    auto &router = application.window().router();
    auto &registry = application.registry();
    const auto server = program.addServer(QStringLiteral("Build box"));
    QCOMPARE(router.currentRoute(), core::routes::splash);

    application.followLaterCopy(
        {QStringLiteral("--open"), QStringLiteral("terminal"), QStringLiteral("build box")});
    QCOMPARE(router.currentRoute(), core::routes::splash);
    QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), core::routes::terminal, 10000);
    QCOMPARE(router.currentArgument().toString(), server.id);
    auto &controller = registry.find<core::TerminalController>();
    QCOMPARE(controller.serverId(), server.id);
    QTRY_VERIFY_WITH_TIMEOUT(controller.isConnected(), 30000);
    router.back();
    QCOMPARE(router.currentRoute(), core::routes::home);
}

CORVANE_TEST_MAIN(TestTerminalRoute)
#include "tst_terminal_route.moc"
