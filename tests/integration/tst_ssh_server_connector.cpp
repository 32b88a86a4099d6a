// The connect sequence for a stored server: the record picks the branch, the vault supplies
// the secrets, and the service connects with the record's address and user name.
#include "core/records/server_model.h"
#include "core/records/storage_service.h"
#include "core/servers/server_connector.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "support/memory_secure_store.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QTest>

using corvane::core::connectToServer;
using corvane::core::EncryptionService;
using corvane::core::PreferenceStore;
using corvane::core::ServerModel;
using corvane::core::SSHService;
using corvane::core::StorageService;

namespace corvane::test {

// The vault, preferences and storage are created once and shared by all rows. Each row saves its
// own record and empties the secure store first, so the vault holds only that row's secrets.
class TestSshServerConnector final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    MemorySecureStore m_secureStore;
    std::unique_ptr<EncryptionService> m_vault;
    std::unique_ptr<PreferenceStore> m_preferences;
    // Constructed from *m_preferences and declared after it, so it is destroyed first, because
    // members are destroyed in reverse order.
    std::unique_ptr<StorageService> m_storage;

    // keyText returns bytes; they are converted because storeCredentials takes the key as text
    // here.
    QString key(const QString &name) const { return QString::fromUtf8(m_servers->keyText(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        m_servers = TestServers::load();
        m_vault
            = std::make_unique<EncryptionService>(m_secureStore, QStringLiteral("scrambler key"));
        m_preferences = run(PreferenceStore::open(m_dir.filePath(QStringLiteral("store.json"))));
        m_storage = std::make_unique<StorageService>(*m_preferences,
                                                     m_dir.filePath(QStringLiteral("Documents")));
    }

    // Columns: which secret fields the record has, and what the vault holds. The record's own
    // field values are scrambled placeholders and must never be used as secrets.
    void connectsWithTheVaultsSecrets_data()
    {
        QTest::addColumn<bool>("recordHasPassword");
        QTest::addColumn<bool>("recordHasKey");
        QTest::addColumn<QString>("vaultPassword");
        QTest::addColumn<QString>("vaultKey");
        QTest::addColumn<QString>("vaultPassphrase");
        QTest::addColumn<QString>("expectedFailure"); // empty: connects
        const QString password = m_servers->sshPassword();
        const QString passphrase = m_servers->keyPassphrase();
        const QString goodKey = key(QStringLiteral("id_ed25519"));
        QTest::newRow("password") << true << false << password << QString() << QString()
                                  << QString();
        QTest::newRow("key without passphrase")
            << false << true << QString() << goodKey << QString() << QString();
        QTest::newRow("key with passphrase")
            << false << true << QString() << key(QStringLiteral("id_ed25519_pass")) << passphrase
            << QString();
        // The record has both fields, and the vault holds a wrong password alongside a good key.
        // Failing with the password error shows the password branch was taken and the key never
        // tried.
        QTest::newRow("a password field wins over a stored key")
            << true << true << QStringLiteral("wrong") << goodKey << QString()
            << QStringLiteral("wrong user name or password");
        // With only a key field, the vault's password is not used. The key needs a passphrase the
        // vault lacks, so login ends asking for a password.
        QTest::newRow("a key record ignores a stored password")
            << false << true << password << key(QStringLiteral("id_ed25519_pass")) << QString()
            << QStringLiteral("Password required but not provided");
        // Secrets in the vault are ignored when the record has no field for them.
        QTest::newRow("no secret fields") << false << false << password << goodKey << QString()
                                          << QStringLiteral("Password required but not provided");
    }

    void connectsWithTheVaultsSecrets()
    {
        QFETCH(bool, recordHasPassword);
        QFETCH(bool, recordHasKey);
        QFETCH(QString, vaultPassword);
        QFETCH(QString, vaultKey);
        QFETCH(QString, vaultPassphrase);
        QFETCH(QString, expectedFailure);

        ServerModel server = ServerModel::create(QStringLiteral("test"),
                                                 m_servers->sshHost(),
                                                 m_servers->sshPort(),
                                                 m_servers->sshUser());
        if (recordHasPassword)
            server.password = QStringLiteral("c2NyYW1ibGVk");
        if (recordHasKey)
            server.privateKey = QStringLiteral("c2NyYW1ibGVk");
        run(m_storage->saveServer(server));
        // Clears the previous row's secrets. Only non-empty columns are stored, so an empty column
        // leaves that secret absent from the vault.
        m_secureStore.entries.clear();
        if (!vaultPassword.isEmpty())
            run(m_vault->storeCredentials(QStringLiteral("password_") + server.id, vaultPassword));
        if (!vaultKey.isEmpty())
            run(m_vault->storeCredentials(QStringLiteral("private_key_") + server.id, vaultKey));
        if (!vaultPassphrase.isEmpty())
            run(m_vault->storeCredentials(QStringLiteral("passphrase_") + server.id,
                                          vaultPassphrase));

        // The servers' known-hosts file makes the host key known, so no prompt is needed.
        SSHService service(m_dialogs, privateSettings(m_dir, m_servers->knownHostsFile()));
        const QString failure
            = failureOf(connectToServer(service, *m_storage, *m_vault, server.id));
        if (expectedFailure.isEmpty()) {
            QCOMPARE(failure, QString());
            QCOMPARE(run(service.executeCommand(QStringLiteral("whoami"))).trimmed(),
                     m_servers->sshUser());
        } else {
            QVERIFY2(failure.startsWith(QStringLiteral("Failed to connect: ")),
                     qPrintable(failure));
            QVERIFY2(failure.contains(expectedFailure), qPrintable(failure));
        }
    }

    void unknownServerFails()
    {
        SSHService service(m_dialogs, privateSettings(m_dir, m_servers->knownHostsFile()));
        QVERIFY(
            !failureOf(connectToServer(service, *m_storage, *m_vault, QStringLiteral("no-such-id")))
                 .isEmpty());
        // The lookup fails before any connecting, so the status never leaves disconnected.
        QCOMPARE(service.connectionStatus(), SSHService::ConnectionStatus::disconnected);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSshServerConnector)
#include "tst_ssh_server_connector.moc"
