// A server that stops answering while its TCP connection stays up (a private sshd frozen with
// SIGSTOP, whose kernel still acknowledges every segment): the keep-alive requests find out
// within interval × count, the terminal page shows the loss and its reconnect logic brings the
// shell back once the server runs again. And a server that answers is never taken for dead.
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/terminal/terminal_controller.h"
#include "support/local_data.h"
#include "support/private_sshd.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/test_servers.h"
#include "term/terminal_model.h"

#include <QSignalSpy>
#include <QTest>

using corvane::core::SessionReconnector;
using corvane::core::SSHService;
using corvane::core::TerminalController;
using corvane::term::TerminalModel;

namespace corvane::test {

namespace {

bool terminalShows(const TerminalModel &model, const QString &text)
{
    for (int row = -model.historySize(); row < model.rows(); ++row) {
        if (model.lineText(row).contains(text))
            return true;
    }
    return false;
}

} // namespace

class TestTerminalKeepalive final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;

private Q_SLOTS:
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load()); }

    void frozenServerIsReportedAndReconnected()
    {
        PrivateSshd sshd(*m_servers);
        sshd.start();
        LocalData local{QStringLiteral("keepalive key")};
        ScriptedDialogs dialogs;
        RecordingNavigator navigator;
        SSHService ssh(dialogs, privateSettings(local.dir, sshd.knownHostsFile()));
        auto server = local.saveTestServer(
            *m_servers, m_servers->sshPassword(), QStringLiteral("srv-frozen"), sshd.port());
        server.serverAliveInterval = 1;
        server.serverAliveCountMax = 2;
        awaitTask(local.storage->saveServer(server));
        navigator.toNamed(QStringLiteral("/terminal/:serverId"), server.id);
        TerminalController controller(ssh, *local.storage, *local.vault, navigator, server.id);
        controller.reconnector().setSecondLength(std::chrono::milliseconds(40));
        controller.onInit();
        QTRY_VERIFY_WITH_TIMEOUT(controller.isConnected() && ssh.isShellActive(), 30000);
        QSignalSpy lost(&ssh, &SSHService::connectionLost);

        sshd.freeze();
        // Two unanswered requests a second apart; the old kernel-level limit was 45 s and
        // never fired at all for a server whose kernel still acknowledges.
        QTRY_VERIFY_WITH_TIMEOUT(lost.count() == 1, 15000);
        const QString reason = lost.first().first().toString();
        QVERIFY2(reason.contains(QStringLiteral("stopped answering")), qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("2 keep-alive requests in 2 s")),
                 qPrintable(reason));
        QTRY_VERIFY(!controller.isConnected());
        QVERIFY(controller.reconnector().state() != SessionReconnector::State::idle);
        QTRY_VERIFY(terminalShows(*controller.terminal(), QStringLiteral("stopped answering")));

        sshd.thaw();
        QTRY_VERIFY_WITH_TIMEOUT(controller.isConnected() && ssh.isShellActive(), 60000);
        QCOMPARE(controller.reconnector().state(), SessionReconnector::State::idle);
        controller.onClose();
    }

    // One request a second, one allowed to go unanswered: every round must really reach the
    // server and its reply must count, or an idle connection would be dropped.
    void answeringServerStaysConnected()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        SSHService ssh(dialogs, privateSettings(dir, m_servers->knownHostsFile()));
        QSignalSpy lost(&ssh, &SSHService::connectionLost);
        core::ConnectionParams params{m_servers->sshHost(),
                                      m_servers->sshPort(),
                                      m_servers->sshUser(),
                                      m_servers->sshPassword(),
                                      {},
                                      {}};
        params.keepalive.interval = std::chrono::seconds(1);
        params.keepalive.countMax = 1;
        run(ssh.connect(params));
        QTest::qWait(6000);
        QCOMPARE(lost.count(), 0);
        QVERIFY(run(ssh.isAlive()));
        QCOMPARE(run(ssh.executeCommand(QStringLiteral("echo still-$((20+1))"))).trimmed(),
                 QStringLiteral("still-21"));
        run(ssh.disconnect());
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestTerminalKeepalive)
#include "tst_terminal_keepalive.moc"
