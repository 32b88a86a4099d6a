// A host imported from an OpenSSH config logs in to the real test sshd: by default the record
// points at the key named by IdentityFile and the connect sequence reads it from there; copied
// on request, the key goes to the vault and is found there. A key with a passphrase works with
// the passphrase typed at import. A referenced key whose file is gone fails the connect plainly.
// A ProxyJump chain becomes saved jump hosts that the imported host connects through.
#include "core/servers/server_connector.h"
#include "core/servers/server_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/sshconfig/ssh_config_reader.h"
#include "support/local_data.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QDir>
#include <QSet>
#include <QTest>

using corvane::core::connectToServer;
using corvane::core::ServerController;
using corvane::core::ServerModel;
using corvane::core::SshConfigEntry;
using corvane::core::SshConfigReader;
using corvane::core::SSHService;

namespace corvane::test {

namespace {

// The configuration file as the import reads it, for a user whose home is the folder.
core::SshConfigScan scanConfig(const QTemporaryDir &home, const QString &configPath)
{
    SshConfigReader::Options options;
    options.homeDir = home.path();
    options.sshDir = home.filePath(QStringLiteral(".ssh"));
    options.configPath = configPath;
    options.localUser = QStringLiteral("nobody");
    return SshConfigReader::read(options);
}

} // namespace

class TestSshConfigImport final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;

private Q_SLOTS:
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load()); }

    void importedHostConnects_data()
    {
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("copied");

        QTest::newRow("key in the clear, left in its file") << "id_ed25519" << false << false;
        QTest::newRow("key with a passphrase, left in its file")
            << "id_ed25519_pass" << true << false;
        QTest::newRow("key in the clear, copied") << "id_ed25519" << false << true;
        QTest::newRow("key with a passphrase, copied") << "id_ed25519_pass" << true << true;
    }

    void importedHostConnects()
    {
        QFETCH(QString, keyName);
        QFETCH(bool, locked);
        QFETCH(bool, copied);

        QTemporaryDir home;
        QDir().mkpath(home.filePath(QStringLiteral(".ssh")));
        // A copy of the test key, so that it can be taken away afterwards.
        const QString keyPath = home.filePath(QStringLiteral(".ssh/") + keyName);
        QVERIFY(QFile::copy(m_servers->keyPath(keyName), keyPath));
        QFile config(home.filePath(QStringLiteral(".ssh/config")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("Host test-sshd\n  HostName %1\n  Port %2\n  User %3\n"
                                    "  IdentityFile \"%4\"\n")
                         .arg(m_servers->sshHost(),
                              QString::number(m_servers->sshPort()),
                              m_servers->sshUser(),
                              keyPath)
                         .toUtf8());
        config.close();

        const auto scan = scanConfig(home, config.fileName());
        QCOMPARE(scan.notes, QStringList());
        QCOMPARE(scan.entries.size(), 1);
        const SshConfigEntry &entry = scan.entries.first();
        QCOMPARE(entry.keyProblem, std::nullopt);
        QCOMPARE(entry.keyNeedsPassphrase, locked);

        LocalData data;
        RecordingNavigator navigator;
        RecordingToaster toaster;
        ServerController controller(
            *data.storage, *data.vault, navigator, toaster, m_dialogs, [](core::Dialogs &) {
                return std::unique_ptr<SSHService>();
            });
        QHash<QString, QString> passphrases;
        if (locked)
            passphrases.insert(entry.alias, m_servers->keyPassphrase());
        QSet<QString> copyKeys;
        if (copied)
            copyKeys.insert(entry.alias);
        QCOMPARE(run(controller.importServers(scan.entries, passphrases, copyKeys)), 1);
        QCOMPARE(toaster.last(), QStringLiteral("Success|1 server imported"));

        const ServerModel server = controller.servers().first();
        QCOMPARE(server.name, QStringLiteral("test-sshd"));
        if (copied) {
            QCOMPARE(server.privateKey, ServerModel::secretMarker);
            QCOMPARE(server.privateKeyPath, std::nullopt);
        } else {
            QCOMPARE(server.privateKey, std::nullopt);
            QCOMPARE(server.privateKeyPath, std::optional(keyPath));
            QCOMPARE(run(data.vault->getCredentials(QStringLiteral("private_key_") + server.id)),
                     std::nullopt);
        }
        {
            SSHService service(m_dialogs, privateSettings(m_dir, m_servers->knownHostsFile()));
            const QString failure
                = failureOf(connectToServer(service, *data.storage, *data.vault, server.id));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(run(service.executeCommand(QStringLiteral("whoami"))).trimmed(),
                     m_servers->sshUser());
        }

        // Without its file, a referenced key cannot log in, and the failure says why; a copied
        // key does not need the file any more.
        QVERIFY(QFile::remove(keyPath));
        SSHService again(m_dialogs, privateSettings(m_dir, m_servers->knownHostsFile()));
        const QString failure
            = failureOf(connectToServer(again, *data.storage, *data.vault, server.id));
        if (copied) {
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        } else {
            QCOMPARE(failure,
                     QStringLiteral("The private key cannot be used: the key file %1 does not "
                                    "exist")
                         .arg(keyPath));
        }
    }

    // ProxyJump turns into a chain of saved servers: a hop that is saved already is reused,
    // one that is not ("user@host:port") is added, and the imported host logs in through both.
    void proxyJumpBecomesAChain()
    {
        QTemporaryDir home;
        QDir().mkpath(home.filePath(QStringLiteral(".ssh")));
        const QString keyPath = home.filePath(QStringLiteral(".ssh/id_ed25519"));
        QVERIFY(QFile::copy(m_servers->keyPath(QStringLiteral("id_ed25519")), keyPath));
        const QString port = QString::number(m_servers->sshPort());
        const QString user = m_servers->sshUser();
        QFile config(home.filePath(QStringLiteral(".ssh/config")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // Three names of this machine, so that each server of the route is a login of its own.
        config.write(QStringLiteral("Host *\n  IdentityFile \"%1\"\n"
                                    "Host gate\n  HostName %2\n  Port %3\n  User %4\n"
                                    "Host inside\n  HostName 127.1\n  Port %3\n  User %4\n"
                                    "  ProxyJump gate,%4@localhost:%3\n")
                         .arg(keyPath, m_servers->sshHost(), port, user)
                         .toUtf8());
        config.close();
        const auto scan = scanConfig(home, config.fileName());
        QCOMPARE(scan.notes, QStringList());

        LocalData data;
        ServerModel gate = ServerModel::create(
            QStringLiteral("saved gate"), m_servers->sshHost(), m_servers->sshPort(), user);
        gate.privateKeyPath = keyPath;
        run(data.storage->saveServer(gate));
        RecordingNavigator navigator;
        RecordingToaster toaster;
        ServerController controller(
            *data.storage, *data.vault, navigator, toaster, m_dialogs, [](core::Dialogs &) {
                return std::unique_ptr<SSHService>();
            });
        controller.loadServers();
        QCOMPARE(run(controller.importServers(scan.entries, {}, {})), 2);

        const auto named = [&](const QString &name) {
            const QList<ServerModel> all = controller.servers();
            const auto found = std::find_if(
                all.cbegin(), all.cend(), [&](const auto &server) { return server.name == name; });
            return found == all.cend() ? ServerModel() : *found;
        };
        const ServerModel hop = named(QStringLiteral("localhost"));
        const ServerModel inside = named(QStringLiteral("inside"));
        QCOMPARE(hop.host, QStringLiteral("localhost"));
        QCOMPARE(hop.port, int(m_servers->sshPort()));
        QCOMPARE(hop.username, user);
        QCOMPARE(hop.privateKeyPath, std::optional(keyPath));
        QCOMPARE(inside.jumpChain, (QStringList{gate.id, hop.id}));
        QCOMPARE(named(QStringLiteral("saved gate")).jumpChain, QStringList());

        QTemporaryDir settingsDir;
        ScriptedDialogs dialogs;
        dialogs.hostKeyAnswers = {true, true};
        SSHService service(dialogs, privateSettings(settingsDir, m_servers->knownHostsFile()));
        const QString failure
            = failureOf(connectToServer(service, *data.storage, *data.vault, inside.id));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(run(service.executeCommand(QStringLiteral("whoami"))).trimmed(), user);
        // The second hop and the host itself were new to this machine; the hop was named.
        QCOMPARE(dialogs.hostKeyPrompts.size(), 2);
        QCOMPARE(dialogs.hostKeyPrompts[0].host, QStringLiteral("localhost"));
        QCOMPARE(dialogs.hostKeyPrompts[0].jumpHost, QStringLiteral("localhost:%1").arg(port));
        QCOMPARE(dialogs.hostKeyPrompts[1].host, QStringLiteral("127.1"));
        QCOMPARE(dialogs.hostKeyPrompts[1].jumpHost, QString());
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSshConfigImport)
#include "tst_ssh_config_import.moc"
