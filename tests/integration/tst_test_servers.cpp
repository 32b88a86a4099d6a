#include "core/app/failure.h"
#include "support/read_file.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <optional>

namespace corvane::test {

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program,
        const QStringList &arguments,
        const QByteArray &input = {},
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {-1, {}, process.errorString().toUtf8()};
    process.write(input);
    process.closeWriteChannel();
    // A bound against a hung client, not a measure of speed.
    if (!process.waitForFinished(120'000)) {
        process.kill();
        process.waitForFinished();
        return {-1, process.readAllStandardOutput(), "no answer within two minutes"};
    }
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, process.readAllStandardOutput(), process.readAllStandardError()};
}

bool writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
           && file.setPermissions(permissions);
}

// Sets or clears an environment variable for one scope.
class ScopedEnv final
{
public:
    ScopedEnv(const char *name, const std::optional<QByteArray> &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~ScopedEnv() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    Q_DISABLE_COPY_MOVE(ScopedEnv)

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestServersTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void sshAuthentication_data();
    void sshAuthentication();
    void sshLogRecordsLogins();
    void keyFiles_data();
    void keyFiles();

    void mysqlOverSsh_data();
    void mysqlOverSsh();

    void keyringStoresAndForgets();

    void loadReadsEnvFile();
    void loadNamesWhatIsMissing_data();
    void loadNamesWhatIsMissing();

private:
    QString writeKnownHosts(const QByteArray &hostKeyLine);
    QStringList sshArguments(quint16 port, const QString &method, const QString &knownHosts) const;
    QProcessEnvironment askpassEnvironment(const QString &answer) const;

    std::optional<TestServers> m_servers;
    QTemporaryDir m_scratch;
    QString m_askpass;
};

void TestServersTest::initTestCase()
{
    QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load());
    QVERIFY(m_scratch.isValid());
    // ssh asks this helper for passphrases and passwords; the answer comes from its
    // environment so it never lands in a file or on a command line.
    m_askpass = m_scratch.filePath(QStringLiteral("askpass"));
    QVERIFY(writeFile(m_askpass,
                      "#!/bin/sh\nprintf '%s\\n' \"$CORVANE_ASKPASS_ANSWER\"\n",
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QString TestServersTest::writeKnownHosts(const QByteArray &hostKeyLine)
{
    const QList<QByteArray> fields = hostKeyLine.trimmed().split(' ');
    const QByteArray key = fields.value(0) + ' ' + fields.value(1);
    QByteArray content;
    for (quint16 port : {m_servers->sshPort(), m_servers->sshKbdPort()})
        content += "[" + m_servers->sshHost().toUtf8() + "]:" + QByteArray::number(port) + ' ' + key
                   + '\n';
    const QString path = m_scratch.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return writeFile(path, content, QFile::ReadOwner | QFile::WriteOwner) ? path : QString();
}

QStringList
TestServersTest::sshArguments(quint16 port, const QString &method, const QString &knownHosts) const
{
    return {QStringLiteral("-F"), QStringLiteral("/dev/null"),
            QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=yes"),
            QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=") + knownHosts,
            QStringLiteral("-o"), QStringLiteral("GlobalKnownHostsFile=/dev/null"),
            QStringLiteral("-o"), QStringLiteral("PreferredAuthentications=") + method,
            QStringLiteral("-o"), QStringLiteral("IdentitiesOnly=yes"),
            QStringLiteral("-o"), QStringLiteral("NumberOfPasswordPrompts=1"),
            QStringLiteral("-o"), QStringLiteral("ConnectTimeout=20"),
            QStringLiteral("-p"), QString::number(port),
            QStringLiteral("-l"), m_servers->sshUser(),
            m_servers->sshHost()};
}

QProcessEnvironment TestServersTest::askpassEnvironment(const QString &answer) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SSH_ASKPASS"), m_askpass);
    environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    environment.insert(QStringLiteral("CORVANE_ASKPASS_ANSWER"), answer);
    environment.remove(QStringLiteral("SSH_AUTH_SOCK"));
    return environment;
}

void TestServersTest::sshAuthentication_data()
{
    QTest::addColumn<bool>("kbdServer");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("answer"); // "password", "passphrase" or a literal wrong answer
    QTest::addColumn<bool>("foreignHostKey");
    QTest::addColumn<bool>("accepted");

    const QString pk = QStringLiteral("publickey");
    const QString pw = QStringLiteral("password");
    const QString kbd = QStringLiteral("keyboard-interactive");
    const QString passphrase = QStringLiteral("passphrase");
    const QString wrong = QStringLiteral("not-the-secret");

    // clang-format off
    QTest::newRow("ed25519 key") << false << pk << "id_ed25519" << QString() << false << true;
    QTest::newRow("ecdsa key") << false << pk << "id_ecdsa" << QString() << false << true;
    QTest::newRow("rsa pem key") << false << pk << "id_rsa_pem" << QString() << false << true;
    QTest::newRow("ed25519 key, passphrase") << false << pk << "id_ed25519_pass" << passphrase << false << true;
    QTest::newRow("rsa pem key, passphrase") << false << pk << "id_rsa_pem_pass" << passphrase << false << true;
    QTest::newRow("rsa pem key, wrong passphrase") << false << pk << "id_rsa_pem_pass" << wrong << false << false;
    QTest::newRow("password") << false << pw << QString() << pw << false << true;
    QTest::newRow("wrong password") << false << pw << QString() << wrong << false << false;
    QTest::newRow("keyboard-interactive is off") << false << kbd << QString() << pw << false << false;
    QTest::newRow("host key of someone else") << false << pk << "id_ed25519" << QString() << true << false;
    QTest::newRow("kbd server: prompt answered") << true << kbd << QString() << pw << false << true;
    QTest::newRow("kbd server: wrong answer") << true << kbd << QString() << wrong << false << false;
    QTest::newRow("kbd server: no keys") << true << pk << "id_ed25519" << QString() << false << false;
    QTest::newRow("kbd server: no password") << true << pw << QString() << pw << false << false;
    // clang-format on
}

void TestServersTest::sshAuthentication()
{
    QFETCH(bool, kbdServer);
    QFETCH(QString, method);
    QFETCH(QString, key);
    QFETCH(QString, answer);
    QFETCH(bool, foreignHostKey);
    QFETCH(bool, accepted);

    // A user key stands in for a host key the servers never had.
    const QByteArray hostKey = foreignHostKey ? m_servers->keyText(QStringLiteral("id_ed25519.pub"))
                                              : readFile(m_servers->hostKeyFile());
    const QString knownHosts = writeKnownHosts(hostKey);
    QVERIFY(!knownHosts.isEmpty());

    const quint16 port = kbdServer ? m_servers->sshKbdPort() : m_servers->sshPort();
    QStringList arguments = sshArguments(port, method, knownHosts);
    if (!key.isEmpty())
        arguments = QStringList{QStringLiteral("-i"), m_servers->keyPath(key)} + arguments;
    arguments << QStringLiteral("echo") << QStringLiteral("ok");

    QString secret = answer;
    if (answer == QLatin1String("password"))
        secret = m_servers->sshPassword();
    else if (answer == QLatin1String("passphrase"))
        secret = m_servers->keyPassphrase();

    const Run result = run(QStringLiteral("ssh"), arguments, {}, askpassEnvironment(secret));
    if (accepted) {
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.out, QByteArray("ok\n"));
    } else {
        QVERIFY2(result.exitCode != 0, result.out.constData());
        QVERIFY(result.out.isEmpty());
    }
}

void TestServersTest::sshLogRecordsLogins()
{
    const QString key = m_servers->keyPath(QStringLiteral("id_ecdsa"));
    const Run fingerprint
        = run(QStringLiteral("ssh-keygen"),
              {QStringLiteral("-l"), QStringLiteral("-f"), key + QStringLiteral(".pub")});
    QVERIFY2(fingerprint.exitCode == 0, fingerprint.err.constData());
    const QByteArray sha256 = fingerprint.out.split(' ').value(1);
    QVERIFY(sha256.startsWith("SHA256:"));

    const QString knownHosts = writeKnownHosts(readFile(m_servers->hostKeyFile()));
    QStringList arguments
        = sshArguments(m_servers->sshPort(), QStringLiteral("publickey"), knownHosts);
    arguments << QStringLiteral("-i") << key << QStringLiteral("true");
    const Run result = run(QStringLiteral("ssh"), arguments, {}, askpassEnvironment({}));
    QVERIFY2(result.exitCode == 0, result.err.constData());

    const QByteArray log = readFile(m_servers->sshLogPath());
    QVERIFY2(!log.isEmpty(), qPrintable(m_servers->sshLogPath()));
    QVERIFY(log.contains("Accepted publickey for " + m_servers->sshUser().toUtf8()
                         + " from 127.0.0.1"));
    QVERIFY(log.contains("ECDSA " + sha256));
}

void TestServersTest::keyFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("encrypted");

    const QByteArray openssh = "-----BEGIN OPENSSH PRIVATE KEY-----";
    const QByteArray pem = "-----BEGIN RSA PRIVATE KEY-----";
    QTest::newRow("id_ed25519") << QStringLiteral("id_ed25519") << openssh << false;
    QTest::newRow("id_ed25519_pass") << QStringLiteral("id_ed25519_pass") << openssh << true;
    QTest::newRow("id_ecdsa") << QStringLiteral("id_ecdsa") << openssh << false;
    QTest::newRow("id_rsa_pem") << QStringLiteral("id_rsa_pem") << pem << false;
    QTest::newRow("id_rsa_pem_pass") << QStringLiteral("id_rsa_pem_pass") << pem << true;
}

void TestServersTest::keyFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, header);
    QFETCH(bool, encrypted);

    const QByteArray text = m_servers->keyText(name);
    QVERIFY(text.startsWith(header));
    if (header.contains("RSA"))
        QCOMPARE(text.contains("Proc-Type: 4,ENCRYPTED"), encrypted);

    // With an empty passphrase only the unprotected keys open.
    const Run derive = run(QStringLiteral("ssh-keygen"),
                           {QStringLiteral("-y"),
                            QStringLiteral("-P"),
                            QString(),
                            QStringLiteral("-f"),
                            m_servers->keyPath(name)});
    QCOMPARE(derive.exitCode == 0, !encrypted);

    const QByteArray publicKey = m_servers->keyText(name + QStringLiteral(".pub"));
    if (!encrypted)
        QCOMPARE(derive.out.trimmed().split(' ').value(1), publicKey.split(' ').value(1));
}

void TestServersTest::mysqlOverSsh_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray who = "SELECT DATABASE(), CURRENT_USER()";
    QTest::newRow("account and database")
        << true << who << "corvane_test\t" + m_servers->mysqlUser().toUtf8() + "@127.0.0.1\n";
    QTest::newRow("customers table")
        << true
        << QByteArray("SELECT GROUP_CONCAT(column_name ORDER BY ordinal_position) "
                      "FROM information_schema.columns WHERE table_schema = DATABASE() "
                      "AND table_name = 'customers'")
        << QByteArray("id,name,email,created_at\n");
    QTest::newRow("sample rows") << true << QByteArray("SELECT COUNT(*) > 0 FROM customers")
                                 << QByteArray("1\n");
    QTest::newRow("wrong password") << false << who << QByteArray();
}

void TestServersTest::mysqlOverSsh()
{
    QFETCH(bool, rightPassword);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, expected);

    // The remote command carries no secret: the client reads its password from the channel.
    const QByteArray password
        = rightPassword ? m_servers->mysqlPassword().toUtf8() : "not-the-password";
    const QByteArray options
        = "[client]\nuser=" + m_servers->mysqlUser().toUtf8() + "\npassword=" + password + "\n";
    const QString remote
        = QStringLiteral("mysql --defaults-extra-file=/dev/stdin --host=%1 --port=%2 "
                         "--batch --skip-column-names --database=%3 -e \"%4\"")
              .arg(m_servers->mysqlHost())
              .arg(m_servers->mysqlPort())
              .arg(m_servers->mysqlDatabase(), QString::fromUtf8(query));

    const QString knownHosts = writeKnownHosts(readFile(m_servers->hostKeyFile()));
    QStringList arguments
        = sshArguments(m_servers->sshPort(), QStringLiteral("publickey"), knownHosts);
    arguments << QStringLiteral("-o") << QStringLiteral("BatchMode=yes") << QStringLiteral("-i")
              << m_servers->keyPath(QStringLiteral("id_ed25519")) << remote;
    const Run result = run(QStringLiteral("ssh"), arguments, options);

    if (rightPassword) {
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.out, expected);
    } else {
        QVERIFY(result.exitCode != 0);
        QVERIFY2(result.err.contains("Access denied"), result.err.constData());
    }
}

void TestServersTest::keyringStoresAndForgets()
{
    // Integration tests reach the keyring through the bus ctest hands them.
    QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), m_servers->dbusAddress());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_servers->dbusAddress());
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QStringList attributes = {QStringLiteral("corvane-test"), id};
    const QByteArray secret = "s3cret ünïcode " + id.toUtf8();

    const Run store = run(
        QStringLiteral("secret-tool"),
        QStringList{QStringLiteral("store"), QStringLiteral("--label=Corvane test")} + attributes,
        secret,
        environment);
    QVERIFY2(store.exitCode == 0, store.err.constData());

    const Run lookup = run(QStringLiteral("secret-tool"),
                           QStringList{QStringLiteral("lookup")} + attributes,
                           {},
                           environment);
    QVERIFY2(lookup.exitCode == 0, lookup.err.constData());
    QCOMPARE(lookup.out, secret);

    const Run clear = run(QStringLiteral("secret-tool"),
                          QStringList{QStringLiteral("clear")} + attributes,
                          {},
                          environment);
    QVERIFY2(clear.exitCode == 0, clear.err.constData());
    const Run gone = run(QStringLiteral("secret-tool"),
                         QStringList{QStringLiteral("lookup")} + attributes,
                         {},
                         environment);
    QVERIFY(gone.exitCode != 0);
    QVERIFY(gone.out.isEmpty());
}

void TestServersTest::loadReadsEnvFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile source(m_servers->directory() + QStringLiteral("/env"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    // Comments and blank lines are skipped; a value runs to the end of its line, '=' included.
    const QByteArray content
        = "# written by hand\n\n" + source.readAll() + "CORVANE_TEST_MYSQL_PASSWORD=a=b c \r\n";
    QVERIFY(writeFile(
        dir.filePath(QStringLiteral("env")), content, QFile::ReadOwner | QFile::WriteOwner));

    const TestServers servers = TestServers::load(dir.path());
    QCOMPARE(servers.mysqlPassword(), QStringLiteral("a=b c "));
    QCOMPARE(servers.sshPort(), m_servers->sshPort());
    QCOMPARE(servers.keyPath(QStringLiteral("id_ecdsa")),
             m_servers->keyDir() + QStringLiteral("/id_ecdsa"));
    QVERIFY_THROWS_EXCEPTION(core::Failure,
                             servers.value(QStringLiteral("CORVANE_TEST_NOT_THERE")));
    QVERIFY_THROWS_EXCEPTION(core::Failure, servers.keyText(QStringLiteral("id_not_there")));
}

void TestServersTest::loadNamesWhatIsMissing_data()
{
    QTest::addColumn<bool>("setDirectory");
    QTest::addColumn<bool>("writeEnv");
    QTest::addColumn<QString>("dropKey");
    QTest::addColumn<QByteArray>("extraLine");
    QTest::addColumn<QString>("expected");

    const QString variable = QStringLiteral("CORVANE_TEST_SERVERS_DIR");
    QTest::newRow("variable unset") << false << false << QString() << QByteArray() << variable;
    QTest::newRow("servers not started") << true << false << QString() << QByteArray()
                                         << QStringLiteral("scripts/test-servers start");
    QTest::newRow("entry missing") << true << true << QStringLiteral("CORVANE_TEST_MYSQL_PORT")
                                   << QByteArray() << QStringLiteral("CORVANE_TEST_MYSQL_PORT");
    QTest::newRow("port not a number")
        << true << true << QStringLiteral("CORVANE_TEST_SSH_KBD_PORT")
        << QByteArray("CORVANE_TEST_SSH_KBD_PORT=twenty\n")
        << QStringLiteral("CORVANE_TEST_SSH_KBD_PORT=twenty");
    QTest::newRow("port out of range") << true << true << QStringLiteral("CORVANE_TEST_SSH_PORT")
                                       << QByteArray("CORVANE_TEST_SSH_PORT=70000\n")
                                       << QStringLiteral("CORVANE_TEST_SSH_PORT=70000");
    QTest::newRow("line without =")
        << true << true << QString() << QByteArray("garbage\n") << QStringLiteral("garbage");
}

void TestServersTest::loadNamesWhatIsMissing()
{
    QFETCH(bool, setDirectory);
    QFETCH(bool, writeEnv);
    QFETCH(QString, dropKey);
    QFETCH(QByteArray, extraLine);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (writeEnv) {
        QFile source(m_servers->directory() + QStringLiteral("/env"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray content;
        for (const QByteArray &line : source.readAll().split('\n')) {
            if (!line.isEmpty() && (dropKey.isEmpty() || !line.startsWith(dropKey.toUtf8() + '=')))
                content += line + '\n';
        }
        QVERIFY(writeFile(dir.filePath(QStringLiteral("env")),
                          content + extraLine,
                          QFile::ReadOwner | QFile::WriteOwner));
    }

    const ScopedEnv env("CORVANE_TEST_SERVERS_DIR",
                        setDirectory ? std::optional(dir.path().toUtf8()) : std::nullopt);
    try {
        TestServers::load();
        QFAIL("load() accepted an unusable test-servers directory");
    } catch (const core::Failure &failure) {
        QVERIFY2(failure.message().contains(expected), qPrintable(failure.message()));
    }
}

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestServersTest)
#include "tst_test_servers.moc"
