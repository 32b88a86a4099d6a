// SSHService against the real test sshd: logging in every supported way, running commands,
// the connection test, concurrency on one connection and a connection that drops.
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/test_servers.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using corvane::core::SSHService;
using Status = SSHService::ConnectionStatus;

namespace corvane::test {

struct Login
{
    std::optional<QString> password;
    std::optional<QString> key;
    std::optional<QString> passphrase;
};

} // namespace corvane::test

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

    std::unique_ptr<SSHService> makeService()
    {
        return std::make_unique<SSHService>(m_dialogs,
                                            privateSettings(m_dir, servers().knownHostsFile()));
    }

    QCoro::Task<void> connectWith(SSHService &service, const Login &login, quint16 port = 0)
    {
        return service.connect(servers().sshHost(),
                               login.password,
                               port ? port : servers().sshPort(),
                               login.key,
                               login.passphrase,
                               servers().sshUser());
    }

    std::unique_ptr<SSHService> connectedService()
    {
        auto service = makeService();
        run(connectWith(*service, {servers().sshPassword(), {}, {}}));
        return service;
    }

    QString key(const char *name) const
    {
        return QString::fromUtf8(servers().keyText(QString::fromLatin1(name)));
    }

private Q_SLOTS:
    void initTestCase() { m_servers = TestServers::load(); }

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
        QTest::newRow("unparsable key falls back to password")
            << false << Login{password, QStringLiteral("-----BEGIN NONSENSE-----\nxx\n"), {}};
        QTest::newRow("wrong passphrase falls back to password")
            << false << Login{password, key("id_ed25519_pass"), QStringLiteral("not-it")};
        QTest::newRow("empty key text uses the password")
            << false << Login{password, QString(), {}};
        QTest::newRow("keyboard-interactive answered with the password")
            << true << Login{password, {}, {}};
    }

    void loginSucceeds()
    {
        QFETCH(bool, keyboardInteractive);
        QFETCH(Login, login);
        auto service = makeService();
        QSignalSpy status(service.get(), &SSHService::connectionStatusChanged);
        run(connectWith(*service, login, keyboardInteractive ? servers().sshKbdPort() : 0));
        QVERIFY(service->isConnected());
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(0).at(0).value<Status>(), Status::connecting);
        QCOMPARE(status.at(1).at(0).value<Status>(), Status::connected);
        QCOMPARE(run(service->executeCommand(QStringLiteral("whoami"))).trimmed(),
                 servers().sshUser());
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
        QTest::newRow("neither key nor password") << false << Login{} << passwordNeeded;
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
        QCOMPARE(service->connectionStatus(), Status::error);
        QVERIFY(!service->isConnected());
        QCOMPARE(failureOf(service->executeCommand(QStringLiteral("true"))),
                 QStringLiteral("Not connected"));
    }

    void executeCommandReturnsAllOutput_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::newRow("standard output") << "echo hello"
                                         << "hello\n";
        QTest::newRow("standard error") << "echo oops >&2"
                                        << "oops\n";
        QTest::newRow("both, in arrival order")
            << "echo one; sleep 0.3; echo two >&2; sleep 0.3; echo three"
            << "one\ntwo\nthree\n";
        QTest::newRow("failing command still yields its output") << "echo partial; exit 3"
                                                                 << "partial\n";
        QTest::newRow("UTF-8 text")
            << "printf 'Zo\\303\\253 \\342\\234\\223'" << QStringLiteral("Zoë ✓");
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
        QCOMPARE(output.size(), 6000000 + 4);
        QVERIFY(output.endsWith(QStringLiteral("xend\n")));
        QCOMPARE(output.count(QLatin1Char('x')), 6000000);
    }

    void commandsStartedTogetherAllComplete()
    {
        auto service = connectedService();
        std::vector<QCoro::Task<QString>> tasks;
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
        QCOMPARE(run(service->testConnection(servers().sshHost(),
                                             password,
                                             servers().sshPort(),
                                             std::nullopt,
                                             std::nullopt,
                                             servers().sshUser())),
                 expected);
        QVERIFY(!service->isConnected());
        QCOMPARE(service->connectionStatus(), Status::disconnected);
        QCOMPARE(failureOf(service->executeCommand(QStringLiteral("true"))),
                 QStringLiteral("Not connected"));
    }

    void connectReplacesTheHeldConnection()
    {
        auto service = connectedService();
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
        run(killer->executeCommand(QStringLiteral("kill %1").arg(sessionPid)));

        const QString pendingFailure = failureOf(std::move(pending));
        QVERIFY2(pendingFailure.startsWith(QStringLiteral("Failed to execute command: ")),
                 qPrintable(pendingFailure));
        QVERIFY2(pendingFailure.contains(QStringLiteral("lost")), qPrintable(pendingFailure));
        QVERIFY(lost.count() == 1 || lost.wait());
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

QTEST_GUILESS_MAIN(corvane::test::TestSshService)
#include "tst_ssh_service.moc"
