// The interactive shell of SSHService against the real test sshd: the prompt after start-up,
// keystrokes, resizing, replacing and closing the shell, and commands running beside it.
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using corvane::core::SSHService;

namespace corvane::test {

namespace {

constexpr int waitLimit = 30'000;

// Everything the shell printed since it was attached.
class ShellOutput final
{
public:
    explicit ShellOutput(SSHService &service)
    {
        QObject::connect(&service,
                         &SSHService::rawOutput,
                         &m_context,
                         [this](const QByteArray &chunk) { m_text.append(chunk); });
    }

    const QByteArray &text() const { return m_text; }
    void clear() { m_text.clear(); }
    bool waitFor(const QByteArray &needle, int count = 1)
    {
        return QTest::qWaitFor([&] { return m_text.count(needle) >= count; }, waitLimit);
    }

private:
    QObject m_context;
    QByteArray m_text;
};

} // namespace

class TestSshShell final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;

    // The end of the test account's prompt ("user@host:~$ "); the window title that bash
    // also sets names the user too, so the user name alone would count twice.
    static QByteArray prompt() { return QByteArrayLiteral(":~$ "); }

    std::unique_ptr<SSHService> connectedService()
    {
        auto service = std::make_unique<SSHService>(
            m_dialogs, privateSettings(m_dir, m_servers->knownHostsFile()));
        run(service->connect({.host = m_servers->sshHost(),
                              .port = m_servers->sshPort(),
                              .username = m_servers->sshUser(),
                              .password = m_servers->sshPassword()}));
        return service;
    }

    // The number the shell reports for "echo $$", read from its output.
    static QString shellPid(ShellOutput &output, SSHService &service)
    {
        service.sendCommand(QStringLiteral("echo PID-$$-END"));
        if (!QTest::qWaitFor([&] { return pidIn(output.text()).has_value(); }, waitLimit))
            return {};
        return *pidIn(output.text());
    }

    static std::optional<QString> pidIn(const QByteArray &text)
    {
        const auto match
            = QRegularExpression(QStringLiteral("PID-(\\d+)-END")).match(QString::fromUtf8(text));
        return match.hasMatch() ? std::optional(match.captured(1)) : std::nullopt;
    }

private Q_SLOTS:
    void initTestCase() { m_servers = TestServers::load(); }

    // The shell prints one prompt of its own at start-up and one for the single line feed it
    // is sent; a command typed afterwards follows exactly those two.
    void startPrintsThePromptAfterOneLineFeed()
    {
        auto service = connectedService();
        ShellOutput output(*service);
        run(service->startInteractiveShell());
        QVERIFY(service->isShellActive());
        QVERIFY2(output.waitFor(prompt(), 2), output.text().constData());
        service->sendCommand(QStringLiteral("echo MARK-$((6*7))"));
        QVERIFY2(output.waitFor("MARK-42"), output.text().constData());
        const QByteArray beforeCommand = output.text().left(output.text().indexOf("echo MARK"));
        QCOMPARE(beforeCommand.count(prompt()), 2);
    }

    void terminalSizeFollowsResize()
    {
        auto service = connectedService();
        ShellOutput output(*service);
        run(service->startInteractiveShell());
        service->sendCommand(QStringLiteral("stty size"));
        QVERIFY2(output.waitFor("43 132"), output.text().constData());
        service->resizeTerminal(100, 31);
        service->sendCommand(QStringLiteral("stty size"));
        QVERIFY2(output.waitFor("31 100"), output.text().constData());
    }

    void sendCommandAddsALineFeedOnlyWhenMissing()
    {
        auto service = connectedService();
        ShellOutput output(*service);
        run(service->startInteractiveShell());
        QVERIFY(output.waitFor(prompt(), 2));
        service->sendCommand(QStringLiteral("echo X-$((1+1))\n"));
        // Typed only once the first has answered: typed ahead, the shell may echo it before
        // the first one's output.
        QVERIFY2(output.waitFor("X-2\r\n"), output.text().constData());
        service->sendCommand(QStringLiteral("echo Y-$((2+2))"));
        QVERIFY2(output.waitFor("Y-4"), output.text().constData());
        const QByteArray text = output.text();
        const qsizetype afterX = text.indexOf("X-2\r\n");
        const qsizetype beforeY = text.indexOf("echo Y-");
        QVERIFY(afterX > 0 && beforeY > afterX);
        QCOMPARE(text.mid(afterX, beforeY - afterX).count(prompt()), 1);
    }

    void keystrokesReachTheShell()
    {
        auto service = connectedService();
        ShellOutput output(*service);
        run(service->startInteractiveShell());
        QVERIFY(output.waitFor(prompt(), 2));
        // The command says when it runs: the echo of the typed line comes before bash hands
        // the terminal to the command, and a Ctrl+C in between would reach bash instead.
        for (const char key : QByteArrayLiteral("sh -c 'echo RUN\"\"NING; exec sleep 600'\r"))
            service->sendRawBytes(QByteArray(1, key));
        QVERIFY2(output.waitFor("RUNNING\r\n"), output.text().constData());
        // Ctrl+C must reach the running command, or the next line would wait for the sleep.
        service->sendRawBytes(QByteArrayLiteral("\x03"));
        QVERIFY2(output.waitFor(prompt(), 3), output.text().constData());
        service->sendRawBytes(QByteArrayLiteral("echo RAW-$((40+2))\r"));
        QVERIFY2(output.waitFor("RAW-42"), output.text().constData());
    }

    // Only the newest shell feeds the stream: the first one is closed, and its ticking loop
    // neither survives nor shows up in the output.
    void secondShellReplacesTheFirst()
    {
        auto service = connectedService();
        ShellOutput output(*service);
        run(service->startInteractiveShell());
        const QString firstPid = shellPid(output, *service);
        QVERIFY2(!firstPid.isEmpty(), output.text().constData());
        service->sendCommand(QStringLiteral("while :; do echo TI\"\"CK; sleep 0.1; done"));
        QVERIFY2(output.waitFor("TICK", 3), output.text().constData());

        run(service->startInteractiveShell());
        output.clear();
        service->sendCommand(QStringLiteral("sleep 1; echo DONE-$((2+3))"));
        QVERIFY2(output.waitFor("DONE-5"), output.text().constData());
        QVERIFY2(!output.text().contains("TICK"), output.text().constData());
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QString probe = run(service->executeCommand(
                    QStringLiteral("kill -0 %1 2>/dev/null && echo alive || echo gone")
                        .arg(firstPid)));
                return probe.trimmed() == QStringLiteral("gone");
            },
            waitLimit));
    }

    void closeShellStopsTheStream()
    {
        auto service = connectedService();
        ShellOutput output(*service);
        run(service->startInteractiveShell());
        const QString pid = shellPid(output, *service);
        QVERIFY(!pid.isEmpty());
        run(service->closeShell());
        QVERIFY(!service->isShellActive());
        output.clear();
        service->sendCommand(QStringLiteral("echo AFTER-CLOSE"));
        service->sendRawBytes(QByteArrayLiteral("echo AFTER-CLOSE\r"));
        // A command round trip on the same connection orders everything sent before it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QString probe = run(service->executeCommand(
                    QStringLiteral("kill -0 %1 2>/dev/null && echo alive || echo gone").arg(pid)));
                return probe.trimmed() == QStringLiteral("gone");
            },
            waitLimit));
        QVERIFY2(output.text().isEmpty(), output.text().constData());
        QVERIFY(service->isConnected());
    }

    void exitEndsTheShell()
    {
        auto service = connectedService();
        QSignalSpy ended(service.get(), &SSHService::shellEnded);
        run(service->startInteractiveShell());
        service->sendCommand(QStringLiteral("exit"));
        QVERIFY(ended.wait(waitLimit));
        QCOMPARE(run(service->executeCommand(QStringLiteral("echo still-here"))),
                 QStringLiteral("still-here\n"));
    }

    // Commands run on their own channels while the shell streams output.
    void commandsRunBesideABusyShell()
    {
        auto service = connectedService();
        ShellOutput output(*service);
        run(service->startInteractiveShell());
        service->sendCommand(QStringLiteral("while :; do echo TI\"\"CK; sleep 0.05; done"));
        QVERIFY(output.waitFor("TICK"));
        auto first = service->executeCommand(QStringLiteral("sleep 0.5; echo first"));
        auto second = service->executeCommand(QStringLiteral("echo second >&2"));
        QCOMPARE(run(std::move(second)), QStringLiteral("second\n"));
        QCOMPARE(run(std::move(first)), QStringLiteral("first\n"));
        const qsizetype ticks = output.text().count("TICK");
        QVERIFY(output.waitFor("TICK", int(ticks) + 2));
    }

    // While paused, the server holds a flood back instead of this side taking it in; resuming
    // delivers all of it, in order, with nothing lost.
    void pausedOutputIsHeldBackAndResumedWhole()
    {
        auto service = connectedService();
        ShellOutput output(*service);
        run(service->startInteractiveShell());
        QVERIFY(output.waitFor(prompt(), 2));
        service->pauseOutput(true);
        output.clear();
        // 20 MB of "y" lines, then a total the shell counts itself.
        service->sendCommand(QStringLiteral("yes | head -c 20000000; echo; echo DONE-$((6*7))"));
        QTest::qWait(1500);
        // What libssh may keep for a paused channel is bounded by the channel window.
        QVERIFY2(output.text().size() < 4 * 1024 * 1024,
                 QByteArray::number(output.text().size()).constData());
        service->pauseOutput(false);
        QVERIFY(output.waitFor("DONE-42"));
        QCOMPARE(output.text().count("y\r\n"), 10'000'000);
    }

    void disconnectEndsShellAndConnection()
    {
        auto service = connectedService();
        run(service->startInteractiveShell());
        run(service->disconnect());
        QVERIFY(!service->isShellActive());
        QVERIFY(!service->isConnected());
        QCOMPARE(failureOf(service->startInteractiveShell()), QStringLiteral("Not connected"));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSshShell)
#include "tst_ssh_shell.moc"
