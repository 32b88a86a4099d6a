// Host-key verification against the real test sshd: unknown keys are asked about and
// remembered, declined keys stop the connection, and a changed key is refused before any
// credential reaches the server.
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/fresh_key.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

using corvane::core::SSHService;
using Status = SSHService::ConnectionStatus;

namespace corvane::test {

// Every test builds its own SSHService from m_dialogs and m_settings, and init() replaces both
// first, so scripted answers, recorded prompts and remembered keys never carry from one test into
// the next.
class TestSshHostKeys final : public QObject
{
    Q_OBJECT

private:
    // Empty until initTestCase loads it; servers() dereferences it without a check, so no helper
    // may run before that slot.
    std::optional<TestServers> m_servers;
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    core::SshSettings m_settings;

    const TestServers &servers() const { return *m_servers; }

    // Always logs in with the test server's password and varies only the user name, which lets
    // changedKeyIsRefusedBeforeAnyLogin use names it can later look for in the server's log.
    QCoro::Task<void> connect(SSHService &service, const QString &user)
    {
        return service.connect({.host = servers().sshHost(),
                                .port = servers().sshPort(),
                                .username = user,
                                .password = servers().sshPassword()});
    }

    // "ssh-ed25519 AAAA..." of the test server.
    QByteArray serverKey() const
    {
        // The host key file reads "type base64 comment"; keeping the first two space-separated
        // fields drops the comment, so the result matches what follows the host pattern in a
        // known-hosts line. value() yields an empty array for a missing field instead of failing.
        const QList<QByteArray> fields = readFile(servers().hostKeyFile()).trimmed().split(' ');
        return fields.value(0) + ' ' + fields.value(1);
    }

    QString serverFingerprint() const
    {
        QProcess keygen;
        // "ssh-keygen -l -E sha256 -f file" prints the bit count, then the "SHA256:..."
        // fingerprint, then the comment, so the second space-separated field is the fingerprint.
        // If the tool cannot run, the output is empty, value(1) is an empty string and the test's
        // comparison fails.
        keygen.start(QStringLiteral("ssh-keygen"),
                     {QStringLiteral("-l"),
                      QStringLiteral("-E"),
                      QStringLiteral("sha256"),
                      QStringLiteral("-f"),
                      servers().hostKeyFile()});
        keygen.waitForFinished();
        return QString::fromUtf8(keygen.readAllStandardOutput()).split(QLatin1Char(' ')).value(1);
    }

    QByteArray hostPattern() const
    {
        return QStringLiteral("[%1]:%2").arg(servers().sshHost()).arg(servers().sshPort()).toUtf8();
    }

    QByteArray otherKey() const
    {
        // The key file lives in the per-test directory; the result is written under the server's
        // pattern so that the remembered key no longer matches the one the server presents.
        return test::freshPublicKey(m_dir->filePath(QStringLiteral("other_key")));
    }

    static QString uniqueUser(const char *prefix)
    {
        // A random 32-bit suffix, as in "refused-1234567", keeps each run's names distinct in the
        // server's log.
        return QStringLiteral("%1-%2")
            .arg(QLatin1String(prefix))
            .arg(QRandomGenerator::global()->generate());
    }

private Q_SLOTS:
    void initTestCase() { m_servers = TestServers::load(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The settings point into the fresh directory, so the service's own known-hosts file
        // starts out absent in every test.
        m_settings = privateSettings(*m_dir);
        m_dialogs = ScriptedDialogs();
    }

    void unknownKeyIsAskedAboutAndRemembered()
    {
        m_dialogs.hostKeyAnswers = {true};
        SSHService first(m_dialogs, m_settings);
        run(connect(first, servers().sshUser()));
        QVERIFY(first.isConnected());
        QCOMPARE(m_dialogs.hostKeyPrompts.size(), 1);
        const core::HostKeyPrompt asked = m_dialogs.hostKeyPrompts.first();
        QCOMPARE(asked.host, servers().sshHost());
        QCOMPARE(asked.port, int(servers().sshPort()));
        QCOMPARE(asked.keyType, QStringLiteral("ssh-ed25519"));
        QVERIFY(asked.fingerprint.startsWith(QStringLiteral("SHA256:")));
        QCOMPARE(asked.fingerprint, serverFingerprint());
        // Exactly one line is expected: the pattern, a space, then the key type and key; trimmed()
        // removes the trailing newline.
        QCOMPARE(readFile(m_settings.knownHostsFile).trimmed(), hostPattern() + ' ' + serverKey());

        // This service shares the settings and dialogs, so it reads the file the first one wrote.
        // The prompt count staying at 1 shows the remembered key was used without asking again.
        SSHService second(m_dialogs, m_settings);
        run(connect(second, servers().sshUser()));
        QVERIFY(second.isConnected());
        QCOMPARE(m_dialogs.hostKeyPrompts.size(), 1);
    }

    void declinedKeyFailsAndIsNotRemembered()
    {
        m_dialogs.hostKeyAnswers = {false};
        SSHService service(m_dialogs, m_settings);
        // Declining makes connect fail with this exact message and leaves the status at error
        // rather than disconnected.
        QCOMPARE(failureOf(connect(service, servers().sshUser())),
                 QStringLiteral("Failed to connect: Host key not accepted"));
        QCOMPARE(service.connectionStatus(), Status::error);
        QCOMPARE(m_dialogs.hostKeyPrompts.size(), 1);
        QVERIFY(!readFile(m_settings.knownHostsFile).contains(serverKey()));
    }

    void usersKnownHostsFileIsHonoured()
    {
        // No answers are scripted here. The service must find the key in the user's file, ask
        // nothing, and never create its own known-hosts file, so the user's file is read but not
        // written.
        QFile::copy(servers().knownHostsFile(), m_settings.userKnownHostsFile);
        SSHService service(m_dialogs, m_settings);
        run(connect(service, servers().sshUser()));
        QVERIFY(service.isConnected());
        QVERIFY(m_dialogs.hostKeyPrompts.isEmpty());
        QVERIFY(!QFile::exists(m_settings.knownHostsFile));
    }

    void testConnectionChecksTheHostKeyToo()
    {
        m_dialogs.hostKeyAnswers = {false};
        SSHService service(m_dialogs, m_settings);
        // testConnection reports false instead of throwing when the single scripted answer
        // declines the key.
        QVERIFY(!run(service.testConnection({.host = servers().sshHost(),
                                             .port = servers().sshPort(),
                                             .username = servers().sshUser(),
                                             .password = servers().sshPassword()})));
        QCOMPARE(m_dialogs.hostKeyPrompts.size(), 1);
    }

    // The remembered key differs: the connection is refused with a warning naming the risk and
    // the file to edit, nobody is asked, and the server never sees a login attempt. A unique
    // user name makes this connection's login attempts recognisable in the server's log; a
    // second connection that does log in proves the log would show one.
    void changedKeyIsRefusedBeforeAnyLogin()
    {
        // The fresh directory may lack the file's parent folder, so it is created before writing a
        // line that pairs the server's pattern with a different key.
        QDir().mkpath(QFileInfo(m_settings.knownHostsFile).absolutePath());
        QFile file(m_settings.knownHostsFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(hostPattern() + ' ' + otherKey() + '\n');
        file.close();

        const QString refusedUser = uniqueUser("refused");
        SSHService service(m_dialogs, m_settings);
        const QString message = failureOf(connect(service, refusedUser));
        QVERIFY2(message.startsWith(QStringLiteral("Failed to connect: ")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("man-in-the-middle")), qPrintable(message));
        QVERIFY2(message.contains(m_settings.knownHostsFile), qPrintable(message));
        QVERIFY(m_dialogs.hostKeyPrompts.isEmpty());
        QCOMPARE(service.connectionStatus(), Status::error);

        // The control service trusts the server's real key and uses another unknown user. Its
        // login is rejected but still logged, and finding that name shows the log does record
        // attempts from such connections.
        const QString controlUser = uniqueUser("control");
        QTemporaryDir controlDir;
        SSHService control(m_dialogs, privateSettings(controlDir, servers().knownHostsFile()));
        QVERIFY(!failureOf(connect(control, controlUser)).isEmpty());
        // Polls for up to 30 s, because the server may write its log line some time after the
        // failed login.
        QVERIFY(QTest::qWaitFor(
            [&] { return readFile(servers().sshLogPath()).contains(controlUser.toUtf8()); },
            30'000));
        // This check is made only after the later control entry has appeared.
        QVERIFY(!readFile(servers().sshLogPath()).contains(refusedUser.toUtf8()));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSshHostKeys)
#include "tst_ssh_host_keys.moc"
