// The terminal page under a server that goes away and comes back (a private sshd, stopped and
// started again under the open shell): the loss shown at once, the countdown while it stays
// away, the shell back at the view's size in the same terminal with input working, "Stop",
// leaving the page, and a login that no longer works on the way back, which is not retried.
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/terminal/terminal_controller.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/private_sshd.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/test_servers.h"
#include "term/terminal_model.h"

#include <QTest>

using corvane::core::SessionReconnector;
using corvane::core::SSHService;
using corvane::core::TerminalController;
using corvane::term::TerminalModel;

namespace corvane::test {

namespace {

using TerminalReconnectState = SessionReconnector::State;

// One second of the reconnect countdown in these tests.
constexpr std::chrono::milliseconds terminalReconnectSecond{40};

std::optional<int> rowOf(const TerminalModel &model, const QString &text)
{
    for (int row = -model.historySize(); row < model.rows(); ++row) {
        if (model.lineText(row).contains(text))
            return row;
    }
    return std::nullopt;
}

// A terminal page on a server of its own, which the test may stop and start.
struct ReconnectingTerminal
{
    explicit ReconnectingTerminal(const TestServers &servers)
        : sshd(servers)
    {
        sshd.start();
        ssh = std::make_unique<SSHService>(dialogs,
                                           privateSettings(local.dir, sshd.knownHostsFile()));
        const auto server = local.saveTestServer(
            servers, servers.sshPassword(), QStringLiteral("srv-back"), sshd.port());
        navigator.toNamed(QStringLiteral("/terminal/:serverId"), server.id);
        controller = std::make_unique<TerminalController>(
            *ssh, *local.storage, *local.vault, navigator, server.id);
        controller->reconnector().setSecondLength(terminalReconnectSecond);
    }

    ~ReconnectingTerminal()
    {
        if (controller)
            controller->onClose();
    }

    TerminalModel &terminal() const { return *controller->terminal(); }
    SessionReconnector &reconnector() const { return controller->reconnector(); }

    bool openConnected()
    {
        controller->onInit();
        return QTest::qWaitFor([this] { return controller->isConnected() && ssh->isShellActive(); },
                               30000);
    }

    void type(const QString &command)
    {
        terminal().sendText(command);
        terminal().sendKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }

    // Types the command until its answer shows: right after a shell opens, the first keys may
    // come before the prompt is ready.
    bool answers(const QString &command, const QString &expected, int timeoutMs = 20000)
    {
        return QTest::qWaitFor(
            [&] {
                type(command);
                return QTest::qWaitFor([&] { return rowOf(terminal(), expected).has_value(); },
                                       1000);
            },
            timeoutMs);
    }

    PrivateSshd sshd;
    LocalData local{QStringLiteral("terminal reconnect key")};
    ScriptedDialogs dialogs;
    RecordingNavigator navigator;
    std::unique_ptr<SSHService> ssh;
    std::unique_ptr<TerminalController> controller;
};

} // namespace

class TestTerminalReconnect final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;

private Q_SLOTS:
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load()); }

    void shellComesBackAtTheSameSizeInTheSameTerminal()
    {
        ReconnectingTerminal page(*m_servers);
        QVERIFY(page.openConnected());
        page.terminal().resize(97, 31);
        QVERIFY(
            page.answers(QStringLiteral("echo size:$(stty size)"), QStringLiteral("size:31 97")));
        page.type(QStringLiteral("echo before-$((2+3))"));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(page.terminal(), QStringLiteral("before-5")), 20000);

        page.sshd.stop();
        // Shown at once: the page knows before any attempt is made.
        QTRY_VERIFY_WITH_TIMEOUT(!page.controller->isConnected(), 5000);
        QVERIFY(page.reconnector().state() != TerminalReconnectState::idle);
        QTRY_VERIFY(rowOf(page.terminal(), QStringLiteral("[Error] SSH output error: ")));

        // While the server stays away the countdown runs and attempts keep failing.
        QTRY_VERIFY_WITH_TIMEOUT(page.reconnector().attempts() >= 3, 20000);
        QVERIFY(
            page.reconnector().reason().startsWith(QStringLiteral("Exception: Failed to connect")));
        QTRY_VERIFY(page.reconnector().state() == TerminalReconnectState::waiting
                    && page.reconnector().secondsLeft() >= 2);

        page.sshd.start();
        QTRY_VERIFY_WITH_TIMEOUT(page.controller->isConnected(), 30000);
        QCOMPARE(page.reconnector().state(), TerminalReconnectState::idle);
        const auto notice = rowOf(page.terminal(), QStringLiteral("✓ Reconnected"));
        QVERIFY(notice);
        // The old screen is still there, above the notice.
        QVERIFY(*rowOf(page.terminal(), QStringLiteral("before-5")) < *notice);

        // A new shell of the view's own size, and typing reaches it.
        QVERIFY(
            page.answers(QStringLiteral("echo again:$(stty size)"), QStringLiteral("again:31 97")));
        page.type(QStringLiteral("echo after-$((3+4))"));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(page.terminal(), QStringLiteral("after-7")), 20000);
        QVERIFY(*rowOf(page.terminal(), QStringLiteral("after-7")) > *notice);
    }

    void stopEndsRetryingAndReconnectNowStillWorks()
    {
        ReconnectingTerminal page(*m_servers);
        QVERIFY(page.openConnected());
        page.sshd.stop();
        QTRY_VERIFY_WITH_TIMEOUT(page.reconnector().attempts() >= 1, 10000);
        page.reconnector().stop();
        QCOMPARE(page.reconnector().state(), TerminalReconnectState::stopped);
        const int attempts = page.reconnector().attempts();

        page.sshd.start();
        // Long enough for several attempts had retrying gone on.
        QTest::qWait(int(terminalReconnectSecond.count()) * 40);
        QCOMPARE(page.reconnector().attempts(), attempts);
        QCOMPARE(page.reconnector().state(), TerminalReconnectState::stopped);
        QVERIFY(!page.controller->isConnected());

        page.reconnector().reconnectNow();
        QTRY_VERIFY_WITH_TIMEOUT(page.controller->isConnected(), 30000);
        QVERIFY(page.answers(QStringLiteral("echo back-$((5+6))"), QStringLiteral("back-11")));
    }

    void leavingThePageEndsRetrying()
    {
        ReconnectingTerminal page(*m_servers);
        QVERIFY(page.openConnected());
        page.sshd.stop();
        QTRY_VERIFY_WITH_TIMEOUT(page.reconnector().attempts() >= 1, 10000);
        page.controller->onClose();
        QCOMPARE(page.reconnector().state(), TerminalReconnectState::idle);
        const int attempts = page.reconnector().attempts();
        page.sshd.start();
        QTest::qWait(int(terminalReconnectSecond.count()) * 40);
        QCOMPARE(page.reconnector().attempts(), attempts);
        QVERIFY(!page.ssh->isConnected());
    }

    void refusedLoginOnTheWayBackIsNotRetried()
    {
        ReconnectingTerminal page(*m_servers);
        QVERIFY(page.openConnected());
        // The password changed meanwhile, as far as this side knows.
        awaitTask(page.local.vault->storeCredentials(QStringLiteral("password_srv-back"),
                                                     QStringLiteral("not the password")));
        page.sshd.stop();
        page.sshd.start();
        QTRY_COMPARE_WITH_TIMEOUT(
            page.reconnector().state(), TerminalReconnectState::failed, 30000);
        QVERIFY2(page.reconnector().reason().contains(QStringLiteral("Permission denied")),
                 qPrintable(page.reconnector().reason()));
        const int attempts = page.reconnector().attempts();
        QTest::qWait(int(terminalReconnectSecond.count()) * 40);
        QCOMPARE(page.reconnector().attempts(), attempts);
        QVERIFY(!page.controller->isConnected());
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestTerminalReconnect)
#include "tst_terminal_reconnect.moc"
