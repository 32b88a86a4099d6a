// Server secrets in the local store: saved records keep markers, the secrets stay in the vault,
// and stores written by earlier versions give up their scrambled secrets to the vault.
#include "core/records/server_model.h"
#include "core/records/storage_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/json_metatype.h"
#include "support/memory_secure_store.h"
#include "support/read_file.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using corvane::test::awaitTask;
using corvane::test::MemorySecureStore;
using corvane::test::readFile;
using json = nlohmann::ordered_json;

namespace {

const QString marker = ServerModel::secretMarker;

// A record as earlier versions stored it: secret fields holding scrambled values.
json oldRecord(const char *id, const json &password, const json &key, const json &passphrase)
{
    return json{{"id", id},
                {"name", std::string("srv-") + id},
                {"host", "192.0.2.7"},
                {"port", 22},
                {"username", "root"},
                {"password", password},
                {"privateKey", key},
                {"privateKeyPassphrase", passphrase},
                {"createdAt", "2024-01-02T03:04:05.000"},
                {"lastConnected", nullptr},
                {"isActive", true}};
}

using Vault = QMap<QString, QString>;

} // namespace

class TestStorageSecrets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void savedServersKeepOnlyMarkers();
    void oldStoreMovesItsSecretsToTheVault_data();
    void oldStoreMovesItsSecretsToTheVault();

private:
    QString storePath() const { return m_dir->filePath(QStringLiteral("data/store.json")); }
    void reopen();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<StorageService> m_storage;
    std::unique_ptr<MemorySecureStore> m_secrets;
    std::unique_ptr<EncryptionService> m_vault;
};

void TestStorageSecrets::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_secrets = std::make_unique<MemorySecureStore>();
    // As long as deployed key texts, and so as easily recovered from a known key header.
    m_vault = std::make_unique<EncryptionService>(*m_secrets,
                                                  QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxY"));
    reopen();
}

void TestStorageSecrets::cleanup()
{
    m_storage.reset();
    m_store.reset();
    m_vault.reset();
    m_secrets.reset();
    m_dir.reset();
}

void TestStorageSecrets::reopen()
{
    m_storage.reset();
    m_store.reset();
    m_store = awaitTask(PreferenceStore::open(storePath()));
    m_storage
        = std::make_unique<StorageService>(*m_store, m_dir->filePath(QStringLiteral("Documents")));
}

void TestStorageSecrets::savedServersKeepOnlyMarkers()
{
    // Saved as the form does: secrets into the vault, their scrambled forms on the record.
    ServerModel withPassword = ServerModel::create(
        QStringLiteral("web"), QStringLiteral("10.0.0.1"), 22, QStringLiteral("root"));
    withPassword.id = QStringLiteral("1");
    withPassword.password = awaitTask(
        m_vault->storeCredentials(QStringLiteral("password_1"), QStringLiteral("s3cret")));
    ServerModel withKey = ServerModel::create(
        QStringLiteral("db"), QStringLiteral("10.0.0.2"), 22, QStringLiteral("root"));
    withKey.id = QStringLiteral("2");
    withKey.privateKey = awaitTask(
        m_vault->storeCredentials(QStringLiteral("private_key_2"),
                                  QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n")));
    withKey.privateKeyPassphrase = awaitTask(
        m_vault->storeCredentials(QStringLiteral("passphrase_2"), QStringLiteral("open sesame")));
    awaitTask(m_storage->saveServer(withPassword));
    awaitTask(m_storage->saveServer(withKey));

    const QByteArray onDisk = readFile(storePath());
    for (const QString &scrambled :
         {*withPassword.password, *withKey.privateKey, *withKey.privateKeyPassphrase}) {
        QVERIFY2(!onDisk.contains(scrambled.toLatin1()), onDisk.constData());
    }
    QVERIFY(!onDisk.contains("s3cret"));

    reopen();
    const ServerModel password = m_storage->getServer(QStringLiteral("1"));
    QCOMPARE(password.password, std::optional<QString>(marker));
    QVERIFY(!password.privateKey);
    QVERIFY(!password.privateKeyPassphrase);
    const ServerModel key = m_storage->getServer(QStringLiteral("2"));
    QVERIFY(!key.password);
    QCOMPARE(key.privateKey, std::optional<QString>(marker));
    QCOMPARE(key.privateKeyPassphrase, std::optional<QString>(marker));
    // The record keeps its eleven keys in their order.
    QCOMPARE(QString::fromStdString(m_store->value("servers")[1].dump()),
             QString::fromStdString(json{
                 {"id", "2"},
                 {"name", "db"},
                 {"host", "10.0.0.2"},
                 {"port", 22},
                 {"username", "root"},
                 {"password", nullptr},
                 {"privateKey", "@vault"},
                 {"privateKeyPassphrase", "@vault"},
                 {"createdAt", withKey.createdAt.toString().toStdString()},
                 {"lastConnected", nullptr},
                 {"isActive", true}}.dump()));
    // Saving a record read back from the store keeps the vault's secrets as they were.
    awaitTask(m_storage->saveServer(key));
    QCOMPARE(awaitTask(m_vault->getCredentials(QStringLiteral("passphrase_2"))),
             std::optional<QString>(QStringLiteral("open sesame")));
    QCOMPARE(m_storage->getServer(QStringLiteral("2")).privateKey, std::optional<QString>(marker));
}

void TestStorageSecrets::oldStoreMovesItsSecretsToTheVault_data()
{
    QTest::addColumn<json>("servers");
    QTest::addColumn<Vault>("vaultBefore");
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<QStringList>("refusedWrites");
    QTest::addColumn<json>("serversAfter");
    QTest::addColumn<Vault>("vaultAfter");

    const json m = marker.toStdString();
    QTest::newRow("password record")
        << json::array({oldRecord("1", "cGFzcw==", nullptr, nullptr)}) << Vault() << false
        << QStringList() << json::array({oldRecord("1", m, nullptr, nullptr)})
        << Vault{{"password_1", "cGFzcw=="}};
    QTest::newRow("key and passphrase record")
        << json::array({oldRecord("2", nullptr, "a2V5", "cGhy")}) << Vault() << false
        << QStringList() << json::array({oldRecord("2", nullptr, m, m)})
        << Vault{{"private_key_2", "a2V5"}, {"passphrase_2", "cGhy"}};
    // What the vault already holds is what connections use: it is not replaced.
    QTest::newRow("vault already holds the secret")
        << json::array({oldRecord("3", "b2xk", nullptr, nullptr)}) << Vault{{"password_3", "bmV3"}}
        << false << QStringList() << json::array({oldRecord("3", m, nullptr, nullptr)})
        << Vault{{"password_3", "bmV3"}};
    QTest::newRow("no secrets, and markers already")
        << json::array(
               {oldRecord("4", nullptr, nullptr, nullptr), oldRecord("5", m, nullptr, nullptr)})
        << Vault{{"password_5", "cHc="}} << false << QStringList()
        << json::array(
               {oldRecord("4", nullptr, nullptr, nullptr), oldRecord("5", m, nullptr, nullptr)})
        << Vault{{"password_5", "cHc="}};
    QTest::newRow("vault write refused")
        << json::array({oldRecord("6", "cGFzcw==", nullptr, nullptr)}) << Vault() << false
        << QStringList{"password_6"} << json::array({oldRecord("6", "cGFzcw==", nullptr, nullptr)})
        << Vault();
    // A record's secrets move together or not at all; the records before it have moved.
    QTest::newRow("passphrase refused after the key")
        << json::array(
               {oldRecord("7", "cHc=", nullptr, nullptr), oldRecord("8", nullptr, "a2V5", "cGhy")})
        << Vault() << false << QStringList{"passphrase_8"}
        << json::array(
               {oldRecord("7", m, nullptr, nullptr), oldRecord("8", nullptr, "a2V5", "cGhy")})
        << Vault{{"password_7", "cHc="}, {"private_key_8", "a2V5"}};
    QTest::newRow("secure store unreachable")
        << json::array({oldRecord("9", "cHc=", nullptr, nullptr)}) << Vault() << true
        << QStringList() << json::array({oldRecord("9", "cHc=", nullptr, nullptr)}) << Vault();
}

void TestStorageSecrets::oldStoreMovesItsSecretsToTheVault()
{
    QFETCH(json, servers);
    QFETCH(Vault, vaultBefore);
    QFETCH(bool, unreachable);
    QFETCH(QStringList, refusedWrites);
    QFETCH(json, serversAfter);
    QFETCH(Vault, vaultAfter);

    awaitTask(m_store->write("servers", servers));
    awaitTask(m_store->write("preferences", json{{"dark_mode", true}}));
    m_secrets->entries = vaultBefore;
    m_secrets->refusedWrites = refusedWrites;
    m_secrets->failing = unreachable;
    const QByteArray before = readFile(storePath());
    reopen();

    awaitTask(m_storage->moveSecretsToVault(*m_secrets));

    QCOMPARE(QString::fromStdString(m_store->value("servers").dump()),
             QString::fromStdString(serversAfter.dump()));
    m_secrets->failing = false;
    QCOMPARE(m_secrets->entries, vaultAfter);
    // The store is written only when something moved, and then with everything else kept.
    if (serversAfter == servers)
        QCOMPARE(readFile(storePath()), before);
    reopen();
    QCOMPARE(QString::fromStdString(m_store->value("servers").dump()),
             QString::fromStdString(serversAfter.dump()));
    QCOMPARE(m_storage->getAllPreferences().dump(), json({{"dark_mode", true}}).dump());

    // Once the keyring takes every write, the next start moves what waited.
    m_secrets->refusedWrites.clear();
    awaitTask(m_storage->moveSecretsToVault(*m_secrets));
    for (const json &entry : m_store->value("servers")) {
        for (const char *field : {"password", "privateKey", "privateKeyPassphrase"})
            QVERIFY(entry[field].is_null() || entry[field] == marker.toStdString());
    }
}

CORVANE_TEST_MAIN(TestStorageSecrets)
#include "tst_storage_secrets.moc"
