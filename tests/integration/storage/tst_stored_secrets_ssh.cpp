// Stored servers against the real test sshd: a store written by an earlier version still
// connects once its secrets have moved to the vault, and a server switched to the other kind
// of login connects with the new secret, not the one it left.
#include "core/records/server_model.h"
#include "core/servers/server_connector.h"
#include "core/servers/server_draft.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/local_data.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QTest>

#include <nlohmann/json.hpp>

using corvane::core::connectToServer;
using corvane::core::ServerDraft;
using corvane::core::ServerModel;
using corvane::core::SSHService;
using json = nlohmann::ordered_json;

namespace corvane::test {

class TestStoredSecretsSsh final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;

    QString key(const QString &name) const { return QString::fromUtf8(m_servers->keyText(name)); }

    // "" when the stored server connects and its shell answers as the test user.
    QString connectFailure(LocalData &data, const QString &id)
    {
        SSHService service(m_dialogs, privateSettings(m_dir, m_servers->knownHostsFile()));
        const QString failure = failureOf(connectToServer(service, *data.storage, *data.vault, id));
        if (!failure.isEmpty())
            return failure;
        return run(service.executeCommand(QStringLiteral("whoami"))).trimmed()
                       == m_servers->sshUser()
                   ? QString()
                   : QStringLiteral("connected as someone else");
    }

    ServerDraft draft(const QString &password, const QString &privateKey) const
    {
        ServerDraft typed;
        typed.name = QStringLiteral("test sshd");
        typed.host = m_servers->sshHost();
        typed.port = QString::number(m_servers->sshPort());
        typed.username = m_servers->sshUser();
        typed.useKey = !privateKey.isEmpty();
        typed.password = password;
        typed.privateKey = privateKey;
        return typed;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load()); }

    void oldStoreConnectsAfterItsSecretsMoved_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("privateKey");
        QTest::addColumn<QString>("passphrase");

        QTest::newRow("password") << m_servers->sshPassword() << QString() << QString();
        QTest::newRow("key with passphrase")
            << QString() << key(QStringLiteral("id_ed25519_pass")) << m_servers->keyPassphrase();
    }

    void oldStoreConnectsAfterItsSecretsMoved()
    {
        QFETCH(QString, password);
        QFETCH(QString, privateKey);
        QFETCH(QString, passphrase);

        // Written by an earlier version: the record holds the scrambled secrets, the vault
        // (a fresh keyring, say) holds nothing.
        LocalData data;
        ServerModel server = ServerModel::create(QStringLiteral("old"),
                                                 m_servers->sshHost(),
                                                 m_servers->sshPort(),
                                                 m_servers->sshUser());
        if (!password.isEmpty())
            server.password = data.vault->encrypt(password);
        if (!privateKey.isEmpty()) {
            server.privateKey = data.vault->encrypt(privateKey);
            server.privateKeyPassphrase = data.vault->encrypt(passphrase);
        }
        run(data.store->write("servers", json::array({server.toJson()})));
        QVERIFY(data.secrets.entries.isEmpty());

        run(data.storage->moveSecretsToVault(data.secrets));

        const ServerModel moved = data.storage->getServer(server.id);
        QCOMPARE(moved.password.has_value(), !password.isEmpty());
        QCOMPARE(moved.privateKey.has_value(), !privateKey.isEmpty());
        for (const auto &field : {moved.password, moved.privateKey, moved.privateKeyPassphrase})
            QVERIFY(!field || *field == ServerModel::secretMarker);
        QCOMPARE(connectFailure(data, server.id), QString());
    }

    void switchedLoginConnectsWithTheNewSecret_data()
    {
        QTest::addColumn<QString>("firstPassword");
        QTest::addColumn<QString>("firstKey");
        QTest::addColumn<QString>("nextPassword");
        QTest::addColumn<QString>("nextKey");

        // The secret switched away from would fail: only the new one can log in.
        QTest::newRow("password to key") << QStringLiteral("not the password") << QString()
                                         << QString() << key(QStringLiteral("id_ed25519"));
        QTest::newRow("key to password") << QString() << key(QStringLiteral("id_ed25519_pass"))
                                         << m_servers->sshPassword() << QString();
    }

    void switchedLoginConnectsWithTheNewSecret()
    {
        QFETCH(QString, firstPassword);
        QFETCH(QString, firstKey);
        QFETCH(QString, nextPassword);
        QFETCH(QString, nextKey);

        LocalData data;
        const ServerModel first
            = run(draft(firstPassword, firstKey).build(std::nullopt, *data.vault)).server;
        run(data.storage->saveServer(first));
        QVERIFY(!connectFailure(data, first.id).isEmpty());

        // Edited as the form does: the record read back from the store, a new secret typed.
        const ServerDraft::Built built = run(
            draft(nextPassword, nextKey).build(data.storage->getServer(first.id), *data.vault));
        const ServerModel &next = built.server;
        run(data.storage->saveServer(next));
        for (const QString &key : built.retiredSecrets)
            run(data.vault->deleteCredentials(key));
        QCOMPARE(next.id, first.id);
        QCOMPARE(connectFailure(data, first.id), QString());
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestStoredSecretsSsh)
#include "tst_stored_secrets_ssh.moc"
