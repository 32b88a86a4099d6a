// SSHService against the real test sshd: logging in every supported way, running commands,
// the connection test, concurrency on one connection and a connection that drops.
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using corvane::core::CommandOptions;
using corvane::core::CommandResult;
using corvane::core::SSHService;
using Status = SSHService::ConnectionStatus;

namespace corvane::test {

// Each field is optional so a row can leave it unset. An unset key is different from an empty one,
// which the row "empty key text uses the password" passes as QString().
struct Login
{
    std::optional<QString> password;
    std::optional<QString> key;
    std::optional<QString> passphrase;
};

} // namespace corvane::test

// Needed so QTest::addColumn<Login> and QFETCH can store and read Login values as test data.
Q_DECLARE_METATYPE(corvane::test::Login)

namespace corvane::test {

class TestSshService final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;

    const TestServers &servers() const { return *m_servers; }

    // Server processes stopped by freezeServerSide, ended again by cleanup().
    QStringList m_frozen;

    // waitLimit bounds every single wait for a server reply.
    std::unique_ptr<SSHService> makeService(std::chrono::seconds waitLimit
                                            = std::chrono::seconds(15))
    {
        // connectTimeout carries the wait limit. The disconnect tests raise it to 120 s so a stuck
        // request cannot time out on its own during the test.
        core::SshSettings settings = privateSettings(m_dir, servers().knownHostsFile());
        settings.connectTimeout = waitLimit;
        return std::make_unique<SSHService>(m_dialogs, settings);
    }

    // Stops the server's end of the service's connection, as a server that froze: it still
    // accepts bytes but never answers. A request sent now keeps the connection's worker
    // waiting for the reply until its wait limit.
    void freezeServerSide(SSHService &service)
    {
        // $PPID of the remote shell is the sshd process serving this session; the regex lets only
        // a plain number reach the kill command.
        const QString pid = run(service.executeCommand(QStringLiteral("echo $PPID"))).trimmed();
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+$")).match(pid).hasMatch());
        // The frozen connection can no longer carry commands, so a second connection sends
        // SIGSTOP. Recording the pid lets cleanup() kill the process even when the test fails
        // midway.
        auto other = connectedService();
        run(other->executeCommand(QStringLiteral("kill -STOP %1").arg(pid)));
        m_frozen.append(pid);
    }

    // A port of 0 selects the test server's sshPort; the keyboard-interactive rows pass sshKbdPort
    // instead.
    QCoro::Task<void> connectWith(SSHService &service, const Login &login, quint16 port = 0)
    {
        return service.connect({.host = servers().sshHost(),
                                .port = port ? port : servers().sshPort(),
                                .username = servers().sshUser(),
                                .password = login.password,
                                .privateKey = login.key,
                                .passphrase = login.passphrase});
    }

    std::unique_ptr<SSHService> connectedService()
    {
        auto service = makeService();
        // Password login, with the key and passphrase left unset.
        run(connectWith(*service, {servers().sshPassword(), {}, {}}));
        return service;
    }

    QString key(const char *name) const
    {
        return QString::fromUtf8(servers().keyText(QString::fromLatin1(name)));
    }

private Q_SLOTS:
    void initTestCase() { m_servers = TestServers::load(); }

    // QTest calls cleanup() after every test function, failed or not. A stopped process cannot act
    // on SIGTERM, so KILL is sent, first to its children through pkill -P and then to the process
    // itself. std::exchange empties the list beforehand, so nothing is retried in a later cleanup.
    void cleanup()
    {
        if (m_frozen.isEmpty())
            return;
        auto other = connectedService();
        for (const QString &pid : std::exchange(m_frozen, {}))
            run(other->executeCommand(QStringLiteral("pkill -KILL -P %1; kill -KILL %1").arg(pid)));
    }

    void loginSucceeds_data()
    {
        QTest::addColumn<bool>("keyboardInteractive");
        QTest::addColumn<Login>("login");
        const QString password = servers().sshPassword();
        const QString passphrase = servers().keyPassphrase();
        QTest::newRow("password") << false << Login{password, {}, {}};
        QTest::newRow("ed25519 key") << false << Login{{}, key("id_ed25519"), {}};
        QTest::newRow("ed25519 key with passphrase")
            << false << Login{{}, key("id_ed25519_pass"), passphrase};
        QTest::newRow("ecdsa key") << false << Login{{}, key("id_ecdsa"), {}};
        QTest::newRow("rsa PEM key") << false << Login{{}, key("id_rsa_pem"), {}};
        QTest::newRow("rsa PEM key with passphrase")
            << false << Login{{}, key("id_rsa_pem_pass"), passphrase};
        // These rows pair an unusable key with a password: an unparsable key, a wrong passphrase
        // and empty key text all still log in with the password.
        QTest::newRow("unparsable key falls back to password")
            << false << Login{password, QStringLiteral("-----BEGIN NONSENSE-----\nxx\n"), {}};
        QTest::newRow("wrong passphrase falls back to password")
            << false << Login{password, key("id_ed25519_pass"), QStringLiteral("not-it")};
        QTest::newRow("empty key text uses the password")
            << false << Login{password, QString(), {}};
        // Run against sshKbdPort, where the password has to be given as the answer to a
        // keyboard-interactive prompt.
        QTest::newRow("keyboard-interactive answered with the password")
            << true << Login{password, {}, {}};
    }

    void loginSucceeds()
    {
        QFETCH(bool, keyboardInteractive);
        QFETCH(Login, login);
        auto service = makeService();
        // Created before connecting; exactly two changes must be seen, connecting and then
        // connected.
        QSignalSpy status(service.get(), &SSHService::connectionStatusChanged);
        run(connectWith(*service, login, keyboardInteractive ? servers().sshKbdPort() : 0));
        QVERIFY(service->isConnected());
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(0).at(0).value<Status>(), Status::connecting);
        QCOMPARE(status.at(1).at(0).value<Status>(), Status::connected);
        QCOMPARE(run(service->executeCommand(QStringLiteral("whoami"))).trimmed(),
                 servers().sshUser());
        // disconnect then brings the status to disconnected and isConnected to false.
        run(service->disconnect());
        QCOMPARE(service->connectionStatus(), Status::disconnected);
        QVERIFY(!service->isConnected());
    }

    void loginFails_data()
    {
        QTest::addColumn<bool>("keyboardInteractive");
        QTest::addColumn<Login>("login");
        QTest::addColumn<QString>("expected");
        const QString passwordNeeded = QStringLiteral("Password required but not provided");
        const QString wrongPassword = QStringLiteral("wrong user name or password");
        QTest::newRow("wrong password")
            << false << Login{QStringLiteral("nope"), {}, {}} << wrongPassword;
        // Login{} leaves all three fields unset.
        QTest::newRow("neither key nor password") << false << Login{} << passwordNeeded;
        // An unusable key with no password ends with the same "password required" message as
        // having no secrets at all.
        QTest::newRow("key with wrong passphrase and no password")
            << false << Login{{}, key("id_ed25519_pass"), QStringLiteral("not-it")}
            << passwordNeeded;
        QTest::newRow("key needing a passphrase without one")
            << false << Login{{}, key("id_rsa_pem_pass"), {}} << passwordNeeded;
        QTest::newRow("keyboard-interactive with a wrong password")
            << true << Login{QStringLiteral("nope"), {}, {}} << wrongPassword;
        QTest::newRow("keyboard-interactive without a password")
            << true << Login{} << passwordNeeded;
    }

    void loginFails()
    {
        QFETCH(bool, keyboardInteractive);
        QFETCH(Login, login);
        QFETCH(QString, expected);
        auto service = makeService();
        const QString message = failureOf(
            connectWith(*service, login, keyboardInteractive ? servers().sshKbdPort() : 0));
        QVERIFY2(message.startsWith(QStringLiteral("Failed to connect: ")), qPrintable(message));
        QVERIFY2(message.contains(expected), qPrintable(message));
        // A failed login leaves the status at error. Later commands fail with the plain "Not
        // connected" message, without the "Failed to execute command" prefix.
        QCOMPARE(service->connectionStatus(), Status::error);
        QVERIFY(!service->isConnected());
        QCOMPARE(failureOf(service->executeCommand(QStringLiteral("true"))),
                 QStringLiteral("Not connected"));
    }

    void executeCommandReturnsAllOutput_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        // executeCommand returns standard error as well as standard output in its text.
        QTest::newRow("standard output") << "echo hello"
                                         << "hello\n";
        QTest::newRow("standard error") << "echo oops >&2"
                                        << "oops\n";
        // The sleeps set the order in which the lines reach the client, so the merged text is
        // predictable.
        QTest::newRow("both, in arrival order")
            << "echo one; sleep 0.3; echo two >&2; sleep 0.3; echo three"
            << "one\ntwo\nthree\n";
        // A non-zero exit status is not a failure for executeCommand; it still returns the output.
        QTest::newRow("failing command still yields its output") << "echo partial; exit 3"
                                                                 << "partial\n";
        QTest::newRow("UTF-8 text")
            << "printf 'Zo\\303\\253 \\342\\234\\223'" << QStringLiteral("Zoë ✓");
        // The byte \377 is not valid UTF-8 and comes back as the replacement character U+FFFD
        // between a and b.
        QTest::newRow("malformed UTF-8 is replaced")
            << "printf 'a\\377b'" << QStringLiteral("a\uFFFDb");
        QTest::newRow("no output") << "true"
                                   << "";
    }

    void executeCommandReturnsAllOutput()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        auto service = connectedService();
        QCOMPARE(run(service->executeCommand(command)), expected);
    }

    // More than the channel window several times over: the window must keep being reopened.
    void executeCommandReturnsLargeOutput()
    {
        auto service = connectedService();
        const QString output = run(service->executeCommand(
            QStringLiteral("head -c 6000000 /dev/zero | tr '\\0' x; echo end")));
        // 6,000,000 x characters plus "end\n" give 6,000,004 characters.
        QCOMPARE(output.size(), 6000000 + 4);
        QVERIFY(output.endsWith(QStringLiteral("xend\n")));
        QCOMPARE(output.count(QLatin1Char('x')), 6000000);
    }

    void runCommandReportsExitStatus_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitStatus");
        QTest::newRow("success") << "echo fine"
                                 << "fine\n"
                                 << 0;
        QTest::newRow("exit 3") << "exit 3"
                                << "" << 3;
        QTest::newRow("output and failure") << "echo partial >&2; exit 7"
                                            << "partial\n"
                                            << 7;
        // A command ended by a signal has no exit code, so the result reports -1.
        QTest::newRow("ended by a signal") << "kill -TERM $$"
                                           << "" << -1;
    }

    void runCommandReportsExitStatus()
    {
        QFETCH(QString, command);
        QFETCH(QString, output);
        QFETCH(int, exitStatus);
        auto service = connectedService();
        const CommandResult result = run(service->runCommand(command));
        QCOMPARE(result.output, output);
        QCOMPARE(result.exitStatus, exitStatus);
        QVERIFY(!result.truncated);
    }

    // Commands that read their input get its end at once instead of waiting for it forever.
    // The time-out only turns a command left waiting into a failure that says so.
    void commandsGetNoInput_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::newRow("cat") << "cat"
                             << "";
        // read meets the end of input at once, leaving line empty and returning 1, which gives "[]
        // 1". The command's own status is echo's 0.
        QTest::newRow("read") << "read line; echo \"[$line] $?\""
                              << "[] 1\n";
        QTest::newRow("wc") << "wc -c"
                            << "0\n";
    }

    void commandsGetNoInput()
    {
        QFETCH(QString, command);
        QFETCH(QString, output);
        auto service = connectedService();
        CommandOptions options;
        // The time-out is far longer than these commands need; it only comes into play if the
        // input were left open.
        options.timeout = std::chrono::seconds(20);
        const CommandResult result = run(service->runCommand(command, options));
        QCOMPARE(result.output, output);
        QCOMPARE(result.exitStatus, 0);
        // The plain interface too.
        QCOMPARE(run(service->executeCommand(command)), output);
    }

    // The input reaches the command whole, then its end; with errors kept apart, each stream
    // lands in its own field and neither leaks into the other.
    void inputAndSeparateErrors_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("errorOutput");
        // The text contains quotes, a hash, backslashes and a dollar sign, so any shell quoting
        // along the way would change it; cat must return it byte for byte.
        const QByteArray secret = QByteArrayLiteral("[client]\npassword=\" # \\\\ $ '\"\n");
        QTest::newRow("input echoed")
            << "cat" << secret << false << QString::fromUtf8(secret) << "";
        QTest::newRow("input counted") << "wc -l" << QByteArray("a\nb\nc\n") << false << "3\n"
                                       << "";
        QTest::newRow("errors apart")
            << "echo out; echo err >&2; echo more" << QByteArray() << true << "out\nmore\n"
            << "err\n";
        // Without separation, standard error goes into output and errorOutput stays empty.
        QTest::newRow("errors together")
            << "echo err >&2; sleep 0.3; echo out" << QByteArray() << false << "err\nout\n"
            << "";
        // Input that cat writes to standard error must arrive whole in errorOutput, multibyte
        // UTF-8 included, while output holds only "done".
        QTest::newRow("input and errors")
            << "cat >&2; echo done" << QByteArray("é日本\n") << true << "done\n"
            << QStringLiteral("é日本\n");
    }

    void inputAndSeparateErrors()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, input);
        QFETCH(bool, separate);
        QFETCH(QString, output);
        QFETCH(QString, errorOutput);
        auto service = connectedService();
        CommandOptions options;
        options.timeout = std::chrono::seconds(20);
        options.input = input;
        options.separateErrorOutput = separate;
        const CommandResult result = run(service->runCommand(command, options));
        QCOMPARE(result.output, output);
        QCOMPARE(result.errorOutput, errorOutput);
        QCOMPARE(result.exitStatus, 0);
    }

    void commandOutlivingItsTimeOutIsEnded()
    {
        auto service = connectedService();
        CommandOptions options;
        options.timeout = std::chrono::seconds(1);
        // The odd duration makes the command recognisable among the server's processes.
        const QString message
            = failureOf(service->runCommand(QStringLiteral("sleep 30.0417; echo late"), options));
        // The time-out message is exact and gives the limit in seconds. The pattern "slee[p]" that
        // follows matches "sleep 30.0417" but not the command line of the shell running pgrep,
        // which contains the brackets; QTRY_COMPARE repeats until no such process is left.
        QCOMPARE(message,
                 QStringLiteral("Failed to execute command: The command timed out after 1 s"));
        // The command itself was ended on the server, and the connection goes on working.
        QTRY_COMPARE(run(service->executeCommand(QStringLiteral("pgrep -f 'slee[p] 30.0417'"))),
                     QString());
        // The same options, time-out included, still work for the next command on the same
        // connection.
        const CommandResult next = run(service->runCommand(QStringLiteral("echo next"), options));
        QCOMPARE(next.output, QStringLiteral("next\n"));
    }

    // Output beyond the limit is dropped with a note, yet read to the end, so the command
    // finishes normally and reports its status.
    void outputBeyondTheLimitIsCut_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("kept");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<QString>("note");
        const qint64 MiB = 1024 * 1024;
        // 20,000,000 x characters on standard output, "done" on standard error and exit status 4.
        // Checking the status shows the cut output was still read to the end.
        const QString twentyMillion
            = QStringLiteral("head -c 20000000 /dev/zero | tr '\\0' x; echo done >&2; exit 4");
        QTest::newRow("small limit") << twentyMillion << qint64(1000) << qint64(1000) << true
                                     << "\n[output cut at 1000 bytes]";
        // The default limit is 16 MiB, or 16,777,216 bytes, which is below the 20,000,000
        // produced, so the note reads "[output cut at 16 MiB]".
        QTest::newRow("default limit") << twentyMillion << CommandOptions::defaultOutputLimit
                                       << 16 * MiB << true << "\n[output cut at 16 MiB]";
        // Exactly 4096 bytes against a 4096-byte limit is not truncated and gets no note.
        QTest::newRow("exactly the limit")
            << QStringLiteral("head -c 4096 /dev/zero | tr '\\0' x; exit 4") << qint64(4096)
            << qint64(4096) << false << "";
    }

    void outputBeyondTheLimitIsCut()
    {
        QFETCH(QString, command);
        QFETCH(qint64, limit);
        QFETCH(qint64, kept);
        QFETCH(bool, truncated);
        QFETCH(QString, note);
        auto service = connectedService();
        CommandOptions options;
        options.outputLimit = limit;
        const CommandResult result = run(service->runCommand(command, options));
        QCOMPARE(result.truncated, truncated);
        QCOMPARE(result.exitStatus, 4);
        // In the small-limit row, the 1000 kept x characters plus the 27-character note give 1027.
        QCOMPARE(qint64(result.output.size()), kept + qint64(note.size()));
        QCOMPARE(qint64(result.output.count(QLatin1Char('x'))), kept);
        QVERIFY(result.output.endsWith(note));
    }

    void commandsStartedTogetherAllComplete()
    {
        auto service = connectedService();
        std::vector<QCoro::Task<QString>> tasks;
        // All six tasks are created before the first is awaited, so they share the one connection
        // at the same time, and each must still get its own output.
        for (int i = 1; i <= 6; ++i)
            tasks.push_back(service->executeCommand(QStringLiteral("sleep 1; echo %1").arg(i)));
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(run(std::move(tasks[size_t(i - 1)])), QStringLiteral("%1\n").arg(i));
    }

    void testConnectionReportsAndCloses_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("expected");
        QTest::newRow("right password") << servers().sshPassword() << true;
        QTest::newRow("wrong password") << QStringLiteral("nope") << false;
    }

    void testConnectionReportsAndCloses()
    {
        QFETCH(QString, password);
        QFETCH(bool, expected);
        auto service = makeService();
        // testConnection reports a wrong password as false rather than throwing, and it leaves the
        // service disconnected either way.
        QCOMPARE(run(service->testConnection({.host = servers().sshHost(),
                                              .port = servers().sshPort(),
                                              .username = servers().sshUser(),
                                              .password = password})),
                 expected);
        QVERIFY(!service->isConnected());
        QCOMPARE(service->connectionStatus(), Status::disconnected);
        QCOMPARE(failureOf(service->executeCommand(QStringLiteral("true"))),
                 QStringLiteral("Not connected"));
    }

    void probeConnectionSaysWhyItFailed()
    {
        auto service = makeService();
        // Unlike testConnection, probeConnection throws with a reason on failure; like it, it
        // leaves nothing connected.
        QVERIFY(run(service->probeConnection({.host = servers().sshHost(),
                                              .port = servers().sshPort(),
                                              .username = servers().sshUser(),
                                              .password = servers().sshPassword()})));
        QVERIFY(!service->isConnected());
        const QString message
            = failureOf(service->probeConnection({.host = servers().sshHost(),
                                                  .port = servers().sshPort(),
                                                  .username = servers().sshUser(),
                                                  .password = QStringLiteral("nope")}));
        QVERIFY2(message.startsWith(QStringLiteral("Failed to connect: ")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("wrong user name or password")),
                 qPrintable(message));
        QVERIFY(!service->isConnected());
        QCOMPARE(service->connectionStatus(), Status::disconnected);
    }

    // Leaving a page and coming straight back: the new connection is made while the old one
    // is still closing. The old server is frozen with a request in flight and a long wait
    // limit, so the old connection takes its time whatever the machine's speed; closing it
    // must not touch the new one.
    void disconnectLeavesALaterConnectionAlone()
    {
        auto service = makeService(std::chrono::seconds(120));
        run(connectWith(*service, {servers().sshPassword(), {}, {}}));
        run(service->startInteractiveShell());
        // The request sent below then waits on a server that never answers, for up to the 120 s
        // limit.
        freezeServerSide(*service);
        auto stuck = service->executeCommand(QStringLiteral("true"));

        // Not awaited yet, so the old connection is still closing while the new one is made.
        auto leaving = service->disconnect();
        QVERIFY(!service->isConnected());
        run(connectWith(*service, {servers().sshPassword(), {}, {}}));
        QVERIFY(service->isConnected());
        // The old close must finish within 15 s without throwing and without disturbing the new
        // connection.
        QVERIFY_THROWS_NO_EXCEPTION(awaitTask(std::move(leaving), 15'000));

        QVERIFY(service->isConnected());
        QCOMPARE(service->connectionStatus(), Status::connected);
        QCOMPARE(run(service->executeCommand(QStringLiteral("echo still here"))),
                 QStringLiteral("still here\n"));
        // The request sent to the frozen server fails with the command prefix once its connection
        // is closed.
        QVERIFY(
            failureOf(std::move(stuck)).startsWith(QStringLiteral("Failed to execute command: ")));
    }

    // A server that stopped answering holds the worker in a wait for its reply; leaving the
    // page still ends within a few seconds, and what was running fails.
    void disconnectEndsWhileTheServerHangs()
    {
        auto service = makeService(std::chrono::seconds(120));
        run(connectWith(*service, {servers().sshPassword(), {}, {}}));
        // Started before the freeze, so one command is already running when the server freezes,
        // and a second one, stuck, is sent afterwards.
        auto endless = service->executeCommand(QStringLiteral("sleep 600"));
        freezeServerSide(*service);
        auto stuck = service->executeCommand(QStringLiteral("true"));

        // Must finish within 15 s, far short of the 120 s wait limit.
        QVERIFY_THROWS_NO_EXCEPTION(awaitTask(service->disconnect(), 15'000));
        QCOMPARE(service->connectionStatus(), Status::disconnected);
        // The tasks are move-only, so the loop goes over pointers to them.
        for (QCoro::Task<QString> *task : {&endless, &stuck}) {
            const QString message = failureOf(std::move(*task));
            QVERIFY2(message.startsWith(QStringLiteral("Failed to execute command: ")),
                     qPrintable(message));
        }
    }

    void connectReplacesTheHeldConnection()
    {
        auto service = connectedService();
        // The PPID is the sshd process serving the session. A different value after reconnecting
        // with the ecdsa key shows a new session replaced the old one.
        const QString first = run(service->executeCommand(QStringLiteral("echo $PPID")));
        run(connectWith(*service, {{}, key("id_ecdsa"), {}}));
        QVERIFY(service->isConnected());
        const QString second = run(service->executeCommand(QStringLiteral("echo $PPID")));
        QVERIFY(first != second);
    }

    // The server side of the session is killed: a command that was running fails at once with
    // a clear reason, later ones too, and the service says the connection was lost.
    void droppedConnectionFailsPromptly()
    {
        auto service = connectedService();
        const QString sessionPid
            = run(service->executeCommand(QStringLiteral("echo $PPID"))).trimmed();
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+$")).match(sessionPid).hasMatch());
        QSignalSpy lost(service.get(), &SSHService::connectionLost);
        auto pending = service->executeCommand(QStringLiteral("sleep 600; echo never"));

        auto killer = connectedService();
        // Sent from a second connection, because the session being killed cannot carry the command
        // that kills it.
        run(killer->executeCommand(QStringLiteral("kill %1").arg(sessionPid)));

        const QString pendingFailure = failureOf(std::move(pending));
        QVERIFY2(pendingFailure.startsWith(QStringLiteral("Failed to execute command: ")),
                 qPrintable(pendingFailure));
        QVERIFY2(pendingFailure.contains(QStringLiteral("lost")), qPrintable(pendingFailure));
        // The signal may already have arrived while pending was being awaited; otherwise the spy
        // waits its default time.
        QVERIFY(lost.count() == 1 || lost.wait());
        // Later commands fail at once with the fixed lost-connection message.
        const QString next = failureOf(service->executeCommand(QStringLiteral("echo hi")));
        QCOMPARE(
            next,
            QStringLiteral("Failed to execute command: The connection to the server was lost"));
        // The status stays as it was; only disconnect changes it.
        QCOMPARE(service->connectionStatus(), Status::connected);
        run(service->disconnect());
        QCOMPARE(service->connectionStatus(), Status::disconnected);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSshService)
#include "tst_ssh_service.moc"
