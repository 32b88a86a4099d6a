// Sessions in tabs and panes of the whole program against the real sshd: every terminal has a
// shell of its own, a tab keeps its screen while another is shown, closing a tab ends exactly
// its shell, broadcast reaches exactly the panes chosen, and the layout comes back after a
// restart when the user asked for that.
#include "integration/app/started_program.h"
#include "support/accessible_action.h"
#include "support/test_main.h"

#include "core/app/route_names.h"
#include "core/settings/settings_controller.h"
#include "core/terminal/terminal_controller.h"
#include "term/terminal_model.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/terminal/terminal_view.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/workspace/broadcast_marker.h"
#include "ui/workspace/session_pane.h"
#include "ui/workspace/session_tab.h"
#include "ui/workspace/workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

using namespace corvane;
using corvane::test::awaitTask;

namespace {

// Each pane's registry holds one TerminalController, and the helpers below reach the pane's shell
// through it.
core::TerminalController &terminalOf(ui::SessionPane *pane)
{
    return pane->registry().find<core::TerminalController>();
}

// Key clicks and pastes go to the first TerminalView among the pane's children, as a user's typing
// would.
ui::TerminalView *viewOf(ui::SessionPane *pane)
{
    return pane->findChild<ui::TerminalView *>();
}

// Reads scrollback and screen as plain text, oldest first: rows run from -historySize to rows-1,
// so 100 history lines and 24 rows give 124 lines.
QStringList linesOf(ui::SessionPane *pane)
{
    const term::TerminalModel &model = *terminalOf(pane).terminal();
    QStringList lines;
    for (int row = -model.historySize(); row < model.rows(); ++row)
        lines << model.lineText(row);
    return lines;
}

// Matches whole lines only, so "BC-42" is found in the shell's output but not inside the echoed
// command "echo BC-$((40+2))"; this is why the tests use expansions.
bool shows(ui::SessionPane *pane, const QString &line)
{
    return linesOf(pane).contains(line);
}

// Return after the text makes the shell run it as one command line.
void typeLine(ui::SessionPane *pane, const QString &line)
{
    QTest::keyClicks(viewOf(pane), line);
    QTest::keyClick(viewOf(pane), Qt::Key_Return);
}

// The shell's process id, asked by a marked echo.
QString shellPid(ui::SessionPane *pane, const QString &tag)
{
    // "$$" expands to the shell's process id. The anchored pattern accepts "ONE=1234" but not the
    // echoed "echo ONE=$$", whose tail is not digits.
    typeLine(pane, QStringLiteral("echo %1=$$").arg(tag));
    const QRegularExpression answer(QStringLiteral("^%1=(\\d+)$").arg(tag));
    QString pid;
    // QTRY_VERIFY_WITH_TIMEOUT returns from the function it sits in, and this function returns a
    // QString, so it runs inside a void lambda; on timeout the test is marked failed and pid stays
    // empty.
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QString &line : linesOf(pane)) {
                    if (const auto match = answer.match(line); match.hasMatch()) {
                        pid = match.captured(1);
                        return true;
                    }
                }
                return false;
            }(),
            20000);
    }();
    // Empty when no answer came within 20 seconds.
    return pid;
}

} // namespace

// Each slot builds its own StartedProgram, so tabs, servers and settings do not carry over from
// one test to the next.
class TestWorkspaceSessions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabsHaveShellsOfTheirOwn();
    void splitPaneBroadcastsToTheChosenPanes();
    void runningProgramAsksBeforeTheTabCloses();
    void layoutComesBackAfterARestart();
};

void TestWorkspaceSessions::tabsHaveShellsOfTheirOwn()
{
    test::StartedProgram program;
    QVERIFY(program.hostKnown && program.reachesHome());
    auto &router = program.router();
    auto &workspace = program.workspace();
    const auto server = program.addServer(QStringLiteral("web-1"));

    // Opening the terminal route twice for the same server gives two tabs, and the later one
    // becomes current.
    router.toNamed(core::routes::terminal, server.id);
    router.toNamed(core::routes::terminal, server.id);
    QCOMPARE(workspace.tabs().size(), 2);
    ui::SessionPane *first = workspace.tabs().at(0)->currentPane();
    ui::SessionPane *second = workspace.tabs().at(1)->currentPane();
    QCOMPARE(workspace.currentTab(), workspace.tabs().at(1));
    QCOMPARE(workspace.tabBar()->tabText(1), QStringLiteral("web-1 — Terminal"));
    QTRY_VERIFY_WITH_TIMEOUT(terminalOf(first).isConnected() && terminalOf(second).isConnected(),
                             30000);

    workspace.showTab(workspace.tabs().at(0));
    const QString firstPid = shellPid(first, QStringLiteral("ONE"));
    // MARK is set only in the first shell, so the second answering "mark-none" shows the shells
    // share no environment.
    typeLine(first, QStringLiteral("MARK=kept; echo mark-$MARK"));
    QTRY_VERIFY_WITH_TIMEOUT(shows(first, QStringLiteral("mark-kept")), 20000);
    workspace.showTab(workspace.tabs().at(1));
    const QString secondPid = shellPid(second, QStringLiteral("TWO"));
    QVERIFY(!firstPid.isEmpty() && !secondPid.isEmpty());
    QVERIFY(firstPid != secondPid);
    typeLine(second, QStringLiteral("echo mark-${MARK:-none}"));
    QTRY_VERIFY_WITH_TIMEOUT(shows(second, QStringLiteral("mark-none")), 20000);

    // Home and back again: the first tab's screen and shell are as they were.
    workspace.showHome();
    // While home is shown, no tab is current.
    QVERIFY(!workspace.currentTab());
    workspace.showTab(workspace.tabs().at(0));
    // No wait is needed: nothing new was asked of this shell, so the line must still be in its
    // model.
    QVERIFY(shows(first, QStringLiteral("mark-kept")));
    QVERIFY(terminalOf(first).isConnected());

    // Closing the first tab ends its shell and only that one.
    QVERIFY(awaitTask(workspace.closeTab(workspace.tabs().at(0))));
    QCOMPARE(workspace.tabs().size(), 1);
    // Runs in the surviving shell. kill -0 only probes whether a process exists, and the sleep
    // gives the closed shell time to end on the server. The second probe is not silenced because
    // that process must exist.
    typeLine(
        second,
        QStringLiteral("sleep 1; kill -0 %1 2>/dev/null && echo first-alive || echo first-gone; "
                       "kill -0 %2 && echo second-alive")
            .arg(firstPid, secondPid));
    QTRY_VERIFY_WITH_TIMEOUT(shows(second, QStringLiteral("first-gone")), 20000);
    // Both echoes come from the same command line, so once first-gone is shown the second probe
    // has already run.
    QVERIFY(shows(second, QStringLiteral("second-alive")));
}

void TestWorkspaceSessions::splitPaneBroadcastsToTheChosenPanes()
{
    test::StartedProgram program;
    QVERIFY(program.hostKnown && program.reachesHome());
    auto &router = program.router();
    auto &workspace = program.workspace();
    const auto server = program.addServer(QStringLiteral("web-2"));

    router.toNamed(core::routes::terminal, server.id);
    ui::SessionTab *tab = workspace.currentTab();
    // Two splits in the one tab give three panes, each expected to hold its own shell.
    workspace.split(Qt::Horizontal);
    workspace.split(Qt::Vertical);
    const QList<ui::SessionPane *> panes = tab->panes();
    QCOMPARE(panes.size(), 3);
    for (ui::SessionPane *pane : panes)
        QTRY_VERIFY_WITH_TIMEOUT(terminalOf(pane).isConnected(), 30000);
    // QSet merges equal pids, so a size of 3 means three different shells.
    QCOMPARE(QSet<QString>({shellPid(panes[0], QStringLiteral("A")),
                            shellPid(panes[1], QStringLiteral("B")),
                            shellPid(panes[2], QStringLiteral("C"))})
                 .size(),
             3);

    // Broadcast on: the first and the last pane receive, chosen through their markers' switches
    // as assistive technology flips them.
    tab->focusPane(panes[0]);
    // Triggers the registered action, as a shortcut or menu would; the end of the test calls
    // toggleBroadcast directly instead.
    workspace.action(ui::WorkspaceKeys::Command::toggleBroadcast)->trigger();
    QVERIFY(tab->isBroadcasting());
    QVERIFY(workspace.tabBar()->tabText(1).endsWith(QStringLiteral("Broadcast")));
    for (ui::SessionPane *pane : panes)
        QVERIFY(pane->findChild<ui::BroadcastMarker *>()->isVisible());
    // The focused pane receives from the start; other panes join through their markers.
    QVERIFY(tab->receivesBroadcast(panes[0]));
    // Flips the third pane's receive switch through its accessible toggle action, which returns
    // false if the switch offers none.
    QVERIFY(test::accessibleToggle(panes[2]->findChild<ui::BroadcastMarker *>()->receiveSwitch()));
    // The middle pane stays out of the receivers.
    QCOMPARE(tab->receivers(), (QList<ui::SessionPane *>{panes[0], panes[2]}));

    typeLine(panes[0], QStringLiteral("echo BC-$((40+2))"));
    QTRY_VERIFY_WITH_TIMEOUT(shows(panes[0], QStringLiteral("BC-42"))
                                 && shows(panes[2], QStringLiteral("BC-42")),
                             20000);
    // Checked once, after both receivers have shown the line, because by then the middle pane has
    // had the same time to show it.
    QVERIFY(!shows(panes[1], QStringLiteral("BC-42")));

    // Ctrl+C reaches both: a sleep in each is broken off and the next line runs at once.
    typeLine(panes[0], QStringLiteral("sleep 300"));
    // Gives the sleep time to start in each receiving shell, so Ctrl+C interrupts it.
    QTest::qWait(500);
    QTest::keyClick(viewOf(panes[0]), Qt::Key_C, Qt::ControlModifier);
    typeLine(panes[0], QStringLiteral("echo after-$((6*7))"));
    // If Ctrl+C missed the third pane, its 300-second sleep would hold back the echo far past the
    // 20-second limit.
    QTRY_VERIFY_WITH_TIMEOUT(shows(panes[0], QStringLiteral("after-42"))
                                 && shows(panes[2], QStringLiteral("after-42")),
                             20000);

    // A one-line paste goes out everywhere without asking.
    QGuiApplication::clipboard()->setText(QStringLiteral("echo pasted-$((5+5))"));
    // No dialog is handled between paste and Return, so the paste must go out without asking.
    viewOf(panes[0])->pasteClipboard();
    QTest::keyClick(viewOf(panes[0]), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(shows(panes[0], QStringLiteral("pasted-10"))
                                 && shows(panes[2], QStringLiteral("pasted-10")),
                             20000);
    QVERIFY(!shows(panes[1], QStringLiteral("pasted-10")));

    // Off again: typing stays in its pane.
    workspace.toggleBroadcast();
    QVERIFY(!tab->isBroadcasting());
    typeLine(panes[0], QStringLiteral("echo alone-$((1+1))"));
    QTRY_VERIFY_WITH_TIMEOUT(shows(panes[0], QStringLiteral("alone-2")), 20000);
    // An absence cannot be awaited, so a fixed half-second pause gives a wrongly broadcast line
    // time to arrive.
    QTest::qWait(500);
    QVERIFY(!shows(panes[2], QStringLiteral("alone-2")));

    // Closing the last pane closes the tab.
    for (ui::SessionPane *pane : tab->panes())
        pane->router().back();
    QTRY_VERIFY(workspace.tabs().isEmpty());
}

void TestWorkspaceSessions::runningProgramAsksBeforeTheTabCloses()
{
    test::StartedProgram program;
    QVERIFY(program.hostKnown && program.reachesHome());
    auto &application = *program.application;
    auto &router = program.router();
    auto &workspace = program.workspace();
    const auto server = program.addServer(QStringLiteral("web-3"));
    router.toNamed(core::routes::terminal, server.id);
    ui::SessionPane *pane = workspace.currentTab()->currentPane();
    QTRY_VERIFY_WITH_TIMEOUT(terminalOf(pane).isConnected(), 30000);
    shellPid(pane, QStringLiteral("READY"));
    typeLine(pane, QStringLiteral("sleep 300"));
    // Lets the sleep start, so that a program is running when the close is asked.
    QTest::qWait(1000);

    // Asked; cancelled, the tab stays.
    bool closed = true;
    bool answered = false;
    // The task stays open while the dialog waits for an answer, so its result is recorded through
    // then() rather than awaited here.
    workspace.closeTab(workspace.currentTab()).then([&](bool result) {
        closed = result;
        answered = true;
    });
    QDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Takes the last visible dialog among the window's children.
            for (auto *candidate : application.window().findChildren<QDialog *>()) {
                if (candidate->isVisible())
                    dialog = candidate;
            }
            return dialog != nullptr;
        }(),
        20000);
    // Rejecting stands for Cancel; the close task then ends with false.
    dialog->reject();
    QTRY_VERIFY(answered);
    QVERIFY(!closed);
    QCOMPARE(workspace.tabs().size(), 1);

    // The session's own back button asks the same.
    pane->router().back();
    QDialog *again = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (auto *candidate : application.window().findChildren<QDialog *>()) {
                if (candidate->isVisible())
                    again = candidate;
            }
            return again != nullptr;
        }(),
        20000);
    again->reject();
    // There is no task to await here, so a short pause gives a close that should not happen time
    // to show.
    QTest::qWait(200);
    QCOMPARE(workspace.tabs().size(), 1);

    // With the program ended, the tab closes without a question.
    QTest::keyClick(viewOf(pane), Qt::Key_C, Qt::ControlModifier);
    shellPid(pane, QStringLiteral("IDLE"));
    QVERIFY(awaitTask(workspace.closeTab(workspace.currentTab())));
    QVERIFY(workspace.tabs().isEmpty());
}

void TestWorkspaceSessions::layoutComesBackAfterARestart()
{
    test::StartedProgram program;
    QVERIFY(program.hostKnown && program.reachesHome());
    const auto web = program.addServer(QStringLiteral("web-4"));
    const auto db = program.addServer(QStringLiteral("db-4"));
    auto &settings = program.application->registry().find<core::SettingsController>();
    // The setting is saved before any session opens, so it is on disk when the program restarts.
    settings.setReopenSessions(true);
    QVERIFY(awaitTask(settings.saveSettings()));

    {
        auto &workspace = program.application->workspace();
        program.application->window().router().toNamed(core::routes::terminal, web.id);
        // The new pane opens on the second server inside the web tab; the monitoring route then
        // adds a second tab.
        workspace.split(Qt::Horizontal, db.id);
        program.application->window().router().toNamed(core::routes::monitoring, db.id);
        QCOMPARE(workspace.tabs().size(), 2);
        // Connected before the program ends, so that no credential read is left running.
        for (ui::SessionPane *pane : workspace.tabs().at(0)->panes())
            QTRY_VERIFY_WITH_TIMEOUT(terminalOf(pane).isConnected(), 30000);
        QTest::qWait(2000);
    }

    // The references taken inside the block above belonged to the application before the restart,
    // so the workspace is looked up again.
    program.restart();
    auto &workspace = program.application->workspace();
    QTRY_COMPARE_WITH_TIMEOUT(workspace.tabs().size(), 2, 10000);
    const QList<ui::SessionPane *> panes = workspace.tabs().at(0)->panes();
    QCOMPARE(panes.size(), 2);
    QCOMPARE(panes[0]->argument().toString(), web.id);
    QCOMPARE(panes[1]->argument().toString(), db.id);
    // The horizontal split is stored in the layout tree as "right".
    QCOMPARE(workspace.tabs().at(0)->layoutTree().value(QStringLiteral("split")).toString(),
             QStringLiteral("right"));
    // The second tab comes back on the monitoring route, not on a terminal.
    QCOMPARE(workspace.tabs().at(1)->currentPane()->route(), core::routes::monitoring);
    // Reconnected, with nothing replayed into the new shells.
    for (ui::SessionPane *pane : panes)
        QTRY_VERIFY_WITH_TIMEOUT(terminalOf(pane).isConnected(), 30000);
    QTest::qWait(2000);

    // Turned off, the next start opens home alone.
    program.application->registry().find<core::SettingsController>().setReopenSessions(false);
    QVERIFY(
        awaitTask(program.application->registry().find<core::SettingsController>().saveSettings()));
    program.restart();
    QTRY_COMPARE_WITH_TIMEOUT(
        program.application->window().router().currentRoute(), core::routes::home, 10000);
    // A short pause after home appears, so tabs restored late would still be caught.
    QTest::qWait(300);
    QVERIFY(program.application->workspace().tabs().isEmpty());
}

CORVANE_TEST_MAIN(TestWorkspaceSessions)
#include "tst_workspace_sessions.moc"
