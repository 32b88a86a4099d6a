// The terminal route in the whole program, offscreen: entering it with a stored server opens a
// tab whose shell typing in the page reaches; closing the tab disconnects; entering again starts
// afresh.
#include "integration/app/started_program.h"
#include "support/test_main.h"

#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "core/ssh/ssh_service.h"
#include "core/terminal/terminal_controller.h"
#include "term/terminal_model.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/terminal/terminal_screen.h"
#include "ui/terminal/terminal_view.h"
#include "ui/workspace/session_pane.h"
#include "ui/workspace/session_tab.h"
#include "ui/workspace/workspace.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace corvane;

namespace {

// Matches a whole line exactly, not a part of one, and searches the scrollback as well as the
// screen: rows run from -historySize up to rows - 1, so a line scrolled out of view still counts.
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

void TestTerminalRoute::enterTypeLeaveAndEnterAgain()
{
    test::StartedProgram program;
    QVERIFY(program.hostKnown && program.reachesHome());
    auto &router = program.router();
    auto &workspace = program.workspace();
    const auto server = program.addServer(QStringLiteral("test"));

    // Entering the terminal route does not move the program's own router, which stays at home; the
    // terminal opens instead as the workspace's only tab, with its page, controller and connection
    // held by that tab's pane.
    router.toNamed(core::routes::terminal, server.id);
    QCOMPARE(router.currentRoute(), core::routes::home);
    QCOMPARE(workspace.tabs().size(), 1);
    ui::SessionPane *pane = workspace.currentTab()->currentPane();
    auto *screen = qobject_cast<ui::TerminalScreen *>(pane->router().currentPage());
    QVERIFY(screen);
    auto &controller = pane->registry().find<core::TerminalController>();
    QCOMPARE(controller.serverId(), server.id);
    QTRY_VERIFY_WITH_TIMEOUT(controller.isConnected(), 30000);
    QTRY_VERIFY(screen->view()->hasFocus());

    // The quotes keep the typed command line from ever equalling "routed": only the shell's
    // output, after it removes them, gives that exact line.
    QTest::keyClicks(screen->view(), QStringLiteral("echo route'd'"));
    QTest::keyClick(screen->view(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(shows(*controller.terminal(), QStringLiteral("routed")), 20000);

    // Each terminal has a connection of its own, in its pane's registry; it goes with the tab.
    QPointer<core::SSHService> ssh = &pane->registry().find<core::SSHService>();
    QVERIFY(ssh->connectionStatus() == core::SSHService::ConnectionStatus::connected);
    // Going back from the pane's first page closes the whole tab; the program's route is left at
    // home.
    pane->router().back();
    QTRY_VERIFY_WITH_TIMEOUT(workspace.tabs().isEmpty(), 10000);
    QCOMPARE(router.currentRoute(), core::routes::home);
    // The QPointer turns null once the service object is destroyed, which shows that the
    // connection went away together with the tab's pane.
    QTRY_VERIFY_WITH_TIMEOUT(!ssh, 10000);

    router.toNamed(core::routes::terminal, server.id);
    ui::SessionPane *againPane = workspace.currentTab()->currentPane();
    auto &again = againPane->registry().find<core::TerminalController>();
    QTRY_VERIFY_WITH_TIMEOUT(again.isConnected(), 30000);
    // The new tab gets a new controller and a terminal of its own, so nothing typed in the earlier
    // tab may appear here.
    QVERIFY(!shows(*again.terminal(), QStringLiteral("routed")));
    // Closing the tab again keeps a connection from outliving the test.
    againPane->router().back();
}

// `corvane --open terminal <name>` handed over by a later copy while this one still shows its
// splash: the tab opens once the user is through, with the named server connected.
void TestTerminalRoute::openedByALaterCopysCommandLine()
{
    test::StartedProgram program;
    // Unlike the test above, this one never moves on from the splash by itself.
    QVERIFY(program.hostKnown);
    auto &application = *program.application;
    auto &router = application.window().router();
    auto &workspace = application.workspace();
    const auto server = program.addServer(QStringLiteral("Build box"));
    QCOMPARE(router.currentRoute(), core::routes::splash);

    // The name is given in other letter cases than the stored "Build box", and the tab still opens
    // with that server's id, so the lookup by name must ignore case.
    application.followLaterCopy(
        {QStringLiteral("--open"), QStringLiteral("terminal"), QStringLiteral("build box")});
    // The handover does not change the route at once; the tab turns up later, with the main router
    // by then at home.
    QCOMPARE(router.currentRoute(), core::routes::splash);
    QTRY_COMPARE_WITH_TIMEOUT(workspace.tabs().size(), 1, 10000);
    QCOMPARE(router.currentRoute(), core::routes::home);
    ui::SessionPane *pane = workspace.currentTab()->currentPane();
    QCOMPARE(pane->route(), core::routes::terminal);
    QCOMPARE(pane->argument().toString(), server.id);
    QCOMPARE(pane->title(), QStringLiteral("Build box — Terminal"));
    auto &controller = pane->registry().find<core::TerminalController>();
    QCOMPARE(controller.serverId(), server.id);
    QTRY_VERIFY_WITH_TIMEOUT(controller.isConnected(), 30000);
    pane->router().back();
    QTRY_VERIFY_WITH_TIMEOUT(workspace.tabs().isEmpty(), 10000);
}

CORVANE_TEST_MAIN(TestTerminalRoute)
#include "tst_terminal_route.moc"
