// Hosts imported from an OpenSSH config log in to the real test sshd: the key named by
// IdentityFile is read from its file into the vault and the connect sequence finds it there;
// a key with a passphrase works with the passphrase typed at import.
#include "core/servers/server_controller.h"
#include "core/ssh/server_connector.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/sshconfig/ssh_config_reader.h"
#include "support/local_data.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QDir>
#include <QTest>

using corvane::core::connectToServer;
using corvane::core::ServerController;
using corvane::core::ServerModel;
using corvane::core::SshConfigEntry;
using corvane::core::SshConfigReader;
using corvane::core::SSHService;

namespace corvane::test {

class TestSshConfigImport final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;

private Q_SLOTS:
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load()); }

    void importedHostsConnect()
    {
        QTemporaryDir home;
        QDir().mkpath(home.filePath(QStringLiteral(".ssh")));
        QFile config(home.filePath(QStringLiteral(".ssh/config")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        const QString block = QStringLiteral("Host %1\n  HostName %2\n  Port %3\n  User %4\n"
                                             "  IdentityFile \"%5\"\n");
        for (const auto &[alias, key] :
             {std::pair{"plain-key", "id_ed25519"}, std::pair{"locked-key", "id_ed25519_pass"}}) {
            config.write(block
                             .arg(QString::fromLatin1(alias),
                                  m_servers->sshHost(),
                                  QString::number(m_servers->sshPort()),
                                  m_servers->sshUser(),
                                  m_servers->keyPath(QString::fromLatin1(key)))
                             .toUtf8());
        }
        config.close();

        SshConfigReader::Options options;
        options.homeDir = home.path();
        options.sshDir = home.filePath(QStringLiteral(".ssh"));
        options.configPath = config.fileName();
        options.localUser = QStringLiteral("nobody");
        const auto scan = SshConfigReader::read(options);
        QCOMPARE(scan.notes, QStringList());
        QCOMPARE(scan.entries.size(), 2);
        for (const SshConfigEntry &entry : scan.entries) {
            QCOMPARE(entry.keyProblem, std::nullopt);
            QCOMPARE(entry.keyNeedsPassphrase, entry.alias == QLatin1String("locked-key"));
        }

        LocalData data;
        RecordingNavigator navigator;
        RecordingToaster toaster;
        ServerController controller(
            *data.storage, *data.vault, navigator, toaster, m_dialogs, [](core::Dialogs &) {
                return std::unique_ptr<SSHService>();
            });
        const int added = run(controller.importServers(
            scan.entries, {{QStringLiteral("locked-key"), m_servers->keyPassphrase()}}));
        QCOMPARE(added, 2);
        QCOMPARE(toaster.last(), QStringLiteral("Success|2 servers imported"));

        for (const ServerModel &server : controller.servers()) {
            QCOMPARE(server.privateKey, ServerModel::secretMarker);
            SSHService service(m_dialogs, privateSettings(m_dir, m_servers->knownHostsFile()));
            const QString failure
                = failureOf(connectToServer(service, *data.storage, *data.vault, server.id));
            QVERIFY2(failure.isEmpty(), qPrintable(server.name + QStringLiteral(": ") + failure));
            QCOMPARE(run(service.executeCommand(QStringLiteral("whoami"))).trimmed(),
                     m_servers->sshUser());
        }
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSshConfigImport)
#include "tst_ssh_config_import.moc"
