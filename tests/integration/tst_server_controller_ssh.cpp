/*
 * Drives ServerController's connection test and a server restore against the test sshd. Each case
 * builds one or two SshInstallation objects, each with its own temporary store, in-memory secrets,
 * vault and known hosts files. connectionTest is table-driven over password and key logins and
 * checks the result, the single toast, the one host-key prompt, and that nothing was stored. The
 * remaining cases refuse the host key and plant a different key for the host in known_hosts. The
 * last case syncs a server through a fake backend onto a second installation, which then connects
 * with connectToServer.
 */
#include "core/app/failure.h"
#include "core/records/storage_service.h"
#include "core/servers/server_connector.h"
#include "core/servers/server_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "core/sync/backend_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/memory_secure_store.h"
#include "support/recording_ports.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::core;
using namespace corvane::test;

namespace {

// Every installation hands the same text to its EncryptionService. restoredServerConnects relies
// on this when the second installation reads credentials that the first one stored.
const QString keyText = QStringLiteral("key text shared by installations");

// One installation of the program: its own store, keyring, vault and known hosts.
struct SshInstallation
{
    explicit SshInstallation(const QUrl &backendUrl = {})
    {
        // All members are default-constructed before this body runs, so dir already exists and its
        // paths can be used here.
        store = awaitTask(PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
        vault = std::make_unique<EncryptionService>(secrets, keyText);
        // The default, empty URL is invalid, so client stays null and StorageService receives a
        // null pointer.
        if (backendUrl.isValid())
            client = std::make_unique<BackendClient>(secrets, backendUrl);
        storage = std::make_unique<StorageService>(
            *store, dir.filePath(QStringLiteral("Documents")), client.get(), secrets);
        settings.knownHostsFile = dir.filePath(QStringLiteral("known_hosts"));
        settings.userKnownHostsFile = dir.filePath(QStringLiteral("user_known_hosts"));
        // The lambda captures this, so settings are read when a service is built. It uses the
        // Dialogs the controller passes in, which is not necessarily this object's dialogs.
        controller = std::make_unique<ServerController>(
            *storage, *vault, navigator, toaster, dialogs, [this](Dialogs &asked) {
                ++servicesBuilt;
                return std::make_unique<SSHService>(asked, settings);
            });
    }

    // Members are destroyed in reverse order. controller, declared last, therefore goes before the
    // storage, vault, toaster and dialogs it was given, and storage goes before store and client.
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;
    MemorySecureStore secrets;
    std::unique_ptr<EncryptionService> vault;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<StorageService> storage;
    SshSettings settings;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    ScriptedDialogs dialogs;
    // Counts services built by the controller's factory. connectionTest expects exactly one per
    // test.
    int servicesBuilt = 0;
    std::unique_ptr<ServerController> controller;
};

} // namespace

class TestServerControllerSsh final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void connectionTest_data();
    void connectionTest();
    void refusedHostKeyFailsTheTest();
    void changedHostKeyIsReported();
    void restoredServerConnects();

private:
    std::optional<TestServers> m_servers;
};

void TestServerControllerSsh::initTestCase()
{
    QVERIFY_THROWS_NO_EXCEPTION(m_servers.emplace(TestServers::load()));
}

void TestServerControllerSsh::connectionTest_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<bool>("withPassphrase");
    QTest::addColumn<bool>("connected");
    // Toasts are compared in their recorded "kind|message" form, as in ok and failed below.
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("reason");

    const QString right = m_servers->sshPassword();
    const QString ok = QStringLiteral("Success|Connection successful!");
    // A login that fails says why, rather than looking like any other failure.
    const QString failed
        = QStringLiteral("Error|Connection failed: Exception: Failed to connect: ");
    // For success rows, reason is an empty string. QString::contains with an empty string is true,
    // so only the prefix of the toast is checked.
    QTest::newRow("password") << right << QString() << false << true << ok << QString();
    QTest::newRow("wrong password") << "not-the-password" << QString() << false << false << failed
                                    << "wrong user name or password";
    QTest::newRow("key") << QString() << "id_ed25519" << false << true << ok << QString();
    QTest::newRow("key with passphrase")
        << QString() << "id_ed25519_pass" << true << true << ok << QString();
    // The same passphrase-protected key as the row above, but with no passphrase supplied, so the
    // login must fail with that reason.
    QTest::newRow("key missing its passphrase") << QString() << "id_ed25519_pass" << false << false
                                                << failed << "Password required but not provided";
}

void TestServerControllerSsh::connectionTest()
{
    QFETCH(QString, password);
    QFETCH(QString, keyName);
    QFETCH(bool, withPassphrase);
    QFETCH(bool, connected);
    QFETCH(QString, toast);
    QFETCH(QString, reason);

    SshInstallation app;
    app.dialogs.hostKeyAnswers = {true};
    // An empty column becomes nullopt, so an unused credential is left out rather than sent as an
    // empty string.
    const auto optional = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    const QString key
        = keyName.isEmpty() ? QString() : QString::fromUtf8(m_servers->keyText(keyName));

    const bool result = awaitTask(app.controller->testConnection(
        {.host = m_servers->sshHost(),
         .port = m_servers->sshPort(),
         .username = m_servers->sshUser(),
         .password = optional(password),
         .privateKey = optional(key),
         .passphrase = withPassphrase ? optional(m_servers->keyPassphrase()) : std::nullopt}));

    QCOMPARE(result, connected);
    QVERIFY2(app.toaster.last().startsWith(toast), qPrintable(app.toaster.last()));
    QVERIFY2(app.toaster.last().contains(reason), qPrintable(app.toaster.last()));
    QCOMPARE(app.toaster.toasts.size(), 1);
    QVERIFY(!app.controller->isTesting());
    // The connection test built exactly one SSH service, and only one toast was shown.
    QCOMPARE(app.servicesBuilt, 1);
    // The host key was checked, and asked about, before any credential went out.
    QCOMPARE(app.dialogs.hostKeyPrompts.size(), 1);
    // The cast makes both sides of QCOMPARE the same type.
    QCOMPARE(app.dialogs.hostKeyPrompts[0].port, int(m_servers->sshPort()));
    QVERIFY(app.dialogs.hostKeyPrompts[0].fingerprint.startsWith(QStringLiteral("SHA256:")));
    // A test stores nothing.
    QVERIFY(app.storage->getAllServers().empty());
    QVERIFY(app.secrets.entries.isEmpty());
}

void TestServerControllerSsh::refusedHostKeyFailsTheTest()
{
    SshInstallation app;
    // The single prepared answer refuses the host key when it is asked about.
    app.dialogs.hostKeyAnswers = {false};
    const bool result
        = awaitTask(app.controller->testConnection({.host = m_servers->sshHost(),
                                                    .port = m_servers->sshPort(),
                                                    .username = m_servers->sshUser(),
                                                    .password = m_servers->sshPassword()}));
    QVERIFY(!result);
    QCOMPARE(app.toaster.last(),
             QStringLiteral(
                 "Error|Connection failed: Exception: Failed to connect: Host key not accepted"));
    QCOMPARE(app.dialogs.hostKeyPrompts.size(), 1);
    // A refused key must not be remembered, so the file is either absent or empty.
    QVERIFY(!QFile::exists(app.settings.knownHostsFile)
            || QFile(app.settings.knownHostsFile).size() == 0);
}

// A key that differs from the remembered one may mean an attack: the toast carries the
// warning, not the same words as a typing mistake.
void TestServerControllerSsh::changedHostKeyIsReported()
{
    SshInstallation app;
    // Any other key of the same type stands for the one remembered earlier.
    const QList<QByteArray> other = m_servers->keyText(QStringLiteral("id_ed25519.pub")).split(' ');
    QFile knownHosts(app.settings.knownHostsFile);
    QVERIFY(knownHosts.open(QIODevice::WriteOnly));
    knownHosts.write(
        QStringLiteral("[%1]:%2 ").arg(m_servers->sshHost()).arg(m_servers->sshPort()).toUtf8()
        + other.value(0) + ' ' + other.value(1) + '\n');
    knownHosts.close();

    const bool result
        = awaitTask(app.controller->testConnection({.host = m_servers->sshHost(),
                                                    .port = m_servers->sshPort(),
                                                    .username = m_servers->sshUser(),
                                                    .password = m_servers->sshPassword()}));
    QVERIFY(!result);
    const QString toast = app.toaster.last();
    QVERIFY2(toast.startsWith(QStringLiteral(
                 "Error|Connection failed: Exception: Failed to connect: The host key of ")),
             qPrintable(toast));
    QVERIFY2(toast.contains(QStringLiteral("man-in-the-middle")), qPrintable(toast));
    // A key that differs from the remembered one fails at once, without asking.
    QVERIFY(app.dialogs.hostKeyPrompts.isEmpty());
    QVERIFY(!app.controller->isTesting());
}

void TestServerControllerSsh::restoredServerConnects()
{
    FakeBackend backend;
    SshInstallation first(backend.baseUrl());
    backend.grantSession(first.secrets);
    ServerModel server = ServerModel::create(QStringLiteral("test sshd"),
                                             m_servers->sshHost(),
                                             m_servers->sshPort(),
                                             m_servers->sshUser());
    // The returned value goes into server.password. Its secret name, "password_" plus the id, is
    // the same one checked on the second installation below.
    server.password = awaitTask(first.vault->storeCredentials(
        QStringLiteral("password_") + server.id, m_servers->sshPassword()));
    awaitTask(first.controller->addServer(server));
    QCOMPARE(first.toaster.last(), QStringLiteral("Success|Server added successfully"));

    // The same user on a fresh installation: nothing local until the synced load.
    SshInstallation second(backend.baseUrl());
    backend.grantSession(second.secrets);
    second.dialogs.hostKeyAnswers = {true};
    // Accepting the prompted host key is prepared beforehand, because the synced load may lead to
    // a connection.
    awaitTask(second.controller->loadServersSynced());
    QCOMPARE(second.controller->servers().size(), 1);
    QCOMPARE(second.controller->servers()[0].id, server.id);
    // The restored secrets are written without the load waiting for them.
    QTRY_VERIFY(second.secrets.entries.contains(QStringLiteral("password_") + server.id));

    // Built from the second installation's dialogs and settings, so the host-key answer prepared
    // above applies.
    SSHService ssh(second.dialogs, second.settings);
    QVERIFY_THROWS_NO_EXCEPTION(
        awaitTask(connectToServer(ssh, *second.storage, *second.vault, server.id)));
    QVERIFY(ssh.isConnected());
    QCOMPARE(awaitTask(ssh.executeCommand(QStringLiteral("whoami"))).trimmed(),
             m_servers->sshUser());
    awaitTask(ssh.disconnect());
}

CORVANE_TEST_MAIN(TestServerControllerSsh)
#include "tst_server_controller_ssh.moc"
