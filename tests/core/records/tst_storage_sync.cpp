/*
 * Tests how the storage service mirrors server and shortcut records to a fake backend: what goes
 * out after local saves and deletes, how synced reads replace the local lists and move secrets
 * into the secure store, and how the start of a session uploads records that exist only on this
 * computer. For each test, init opens a temporary preference store, an in-memory secure store
 * holding a granted session and a fake backend, and build then puts a client and a storage service
 * on top of them; cleanup tears them down in reverse. Assertions read the backend's recorded
 * request lines and bodies, and its held items stand for the account's data. Fault rows make the
 * backend fail, answer with non-JSON, stay silent or lose the token, and the tests check that
 * local lists and local changes survive each case.
 */
#include "core/app/failure.h"
#include "core/records/mirrored_server_item.h"
#include "core/records/storage_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "core/sync/backend_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/memory_secure_store.h"
#include "support/record_ids.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using corvane::test::awaitTask;
using corvane::test::FakeBackend;
using corvane::test::ids;
using corvane::test::MemorySecureStore;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Request lines are written the way the fake backend records them, as method plus path and query,
// so they compare directly with requestLines(). Each list read is a GET filtered by type, and
// every save, server or shortcut, is the same POST.
const QString listServers = QStringLiteral("GET /api/user-data?type=server");
const QString listScripts = QStringLiteral("GET /api/user-data?type=script");
const QString postItem = QStringLiteral("POST /api/user-data");

// The id is all digits, so deletes of this record do reach the backend, and the password is
// already in its vault form, so it is posted unchanged. The parse result is dereferenced without a
// check, which relies on the literal parsing.
ServerModel webServer()
{
    ServerModel server;
    server.id = QStringLiteral("1700000000001");
    server.name = QStringLiteral("web");
    server.host = QStringLiteral("10.0.0.5");
    server.port = 2222;
    server.username = QStringLiteral("deploy");
    server.password = QStringLiteral("UxMHFw==");
    server.createdAt = *IsoDateTime::parse(QStringLiteral("2024-03-05T07:08:09.123"));
    return server;
}

// A server record as another installation would have posted it.
json serverData(const char *id, const json &password, const json &key, const json &passphrase)
{
    // The record has 11 keys: id, name, host, port, username, the three secrets, createdAt,
    // lastConnected and isActive. The tests compare against this count whenever they check that a
    // posted record is whole and carries nothing extra.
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

// Wraps record data in the envelope the backend holds. Servers use type "server" with name
// "servers", and shortcuts use type "script" with name "shortcuts"; localId repeats the record id.
json item(const char *type, const std::string &name, json data, const char *localId)
{
    return json{{"type", type}, {"name", name}, {"data", std::move(data)}, {"localId", localId}};
}

// A record's JSON as the local store keeps it: secrets replaced by the marker.
json withMarkers(json record)
{
    // Only string values become the marker; a null secret stays null. So serverData("11", nullptr,
    // nullptr, nullptr) passes through unchanged, while a record with a password string gets the
    // marker in that field alone.
    for (const char *field : {"password", "privateKey", "privateKeyPassphrase"}) {
        if (record.contains(field) && record[field].is_string())
            record[field] = ServerModel::secretMarker.toStdString();
    }
    return record;
}

using Vault = QMap<QString, QString>;

// The command doubles as the name. The id is taken verbatim, so tests can also build shortcuts
// with non-numeric ids such as "local-only" or "../../x".
ShortcutModel shortcutRecord(const std::string &id, const char *command = "uptime")
{
    ShortcutModel shortcut;
    shortcut.id = QString::fromStdString(id);
    shortcut.name = QString::fromLatin1(command);
    shortcut.command = QString::fromLatin1(command);
    shortcut.category = ShortcutModel::defaultCategory;
    shortcut.createdAt = *IsoDateTime::parse(QStringLiteral("2024-01-02T03:04:05.000"));
    return shortcut;
}

// The records as JSON, to compare them whole.
json jsonOf(const QList<ServerModel> &servers)
{
    // Starting from an empty array makes an empty list dump as "[]", the same text as an empty
    // stored list.
    json list = json::array();
    for (const ServerModel &server : servers)
        list.push_back(server.toJson());
    return list;
}

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after it. A slot ending
// in _data supplies the rows that QFETCH reads in the slot of the same name.
class TestStorageSync final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // What goes out after local changes
    void saveServerPostsTheRecordInItsKeyOrder();
    void updatePostsTheWholeRecordAgain();
    void mirroredRecordTakesItsSecretsFromTheVault_data();
    void mirroredRecordTakesItsSecretsFromTheVault();
    void keyFileReferenceStaysOnThisComputer();
    void deleteServerAsksTheBackendToDelete();
    void deletesSendOnlyNumericIds_data();
    void deletesSendOnlyNumericIds();
    void saveShortcutPostsAShortcutItem();
    void backendFailuresNeverFailALocalChange_data();
    void backendFailuresNeverFailALocalChange();
    void bearerHeaderFollowsTheStoredToken_data();
    void bearerHeaderFollowsTheStoredToken();

    // Synced server reads
    void syncedReadReplacesTheLocalList();
    void syncedReadRestoresScrambledSecrets();
    void restoredServerOpensWithTheSameKeyText();
    void emptyBackendListEmptiesTheLocalList();
    void failedSyncedReadKeepsTheLocalList_data();
    void failedSyncedReadKeepsTheLocalList();

    // Synced shortcut reads
    void syncedShortcutsTakeOnlyShortcutItems();
    void deletedShortcutStaysDeleted();
    void failedShortcutReadKeepsTheLocalList_data();
    void failedShortcutReadKeepsTheLocalList();

    // The start of a session
    void firstSyncedReadUploadsLocalOnlyRecordsFirst();
    void failedUploadKeepsTheLocalListsAndStaysPending();
    void lateServerListOfAnEndedSessionIsDropped();

    void deleteAllAsksTheBackendOnly();
    void localModeSendsNothing_data();
    void localModeSendsNothing();

private:
    // Tests that pass 200ms shorten the wait on a backend that never answers, so the time-out rows
    // end quickly.
    void build(std::chrono::milliseconds timeout = BackendClient::defaultTimeout);
    // The local list as stored, entries that are not records included.
    json storedServers() const { return m_store->value("servers"); }

    // The members are declared in the order init builds them, and cleanup releases them in
    // reverse, dependents first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<MemorySecureStore> m_secrets;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<StorageService> m_storage;
};

void TestStorageSync::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // awaitTask blocks until the store has opened and returns the store itself.
    m_store = awaitTask(PreferenceStore::open(m_dir->filePath(QStringLiteral("store.json"))));
    m_secrets = std::make_unique<MemorySecureStore>();
    m_backend = std::make_unique<FakeBackend>();
    // The granted session puts auth_token and auth_token_origin into the secure store. The vault
    // checks below expect exactly these two entries besides the secrets.
    m_backend->grantSession(*m_secrets);
    build();
}

void TestStorageSync::build(std::chrono::milliseconds timeout)
{
    // The storage service holds the client as a raw pointer, so it has to go before the client is
    // replaced; otherwise it would briefly point at a destroyed client.
    m_storage.reset();
    m_client = std::make_unique<BackendClient>(*m_secrets, m_backend->baseUrl(), timeout);
    m_storage = std::make_unique<StorageService>(
        *m_store, m_dir->filePath(QStringLiteral("Documents")), m_client.get(), *m_secrets);
}

void TestStorageSync::cleanup()
{
    // The storage goes before the client it points at, and the client before the secure store and
    // backend it reads.
    m_storage.reset();
    m_client.reset();
    m_backend.reset();
    m_secrets.reset();
    m_store.reset();
    m_dir.reset();
}

void TestStorageSync::saveServerPostsTheRecordInItsKeyOrder()
{
    awaitTask(m_storage->saveServer(webServer()));

    QCOMPARE(m_backend->requestLines(), QStringList({postItem}));
    // Compared as text: the backend keeps the record as sent, key order included, and the
    // password travels scrambled exactly as the vault holds it.
    const char *expected
        = R"({"type":"server","name":"servers","data":{"id":"1700000000001","name":"web",)"
          R"("host":"10.0.0.5","port":2222,"username":"deploy","password":"UxMHFw==",)"
          R"("privateKey":null,"privateKeyPassphrase":null,"createdAt":"2024-03-05T07:08:09.123",)"
          R"("lastConnected":null,"isActive":true},"localId":"1700000000001"})";
    // ordered_json keeps insertion order, so comparing the dumped text checks both the key order
    // and the values.
    QCOMPARE(QString::fromStdString(m_backend->requests[0].bodyJson().dump()),
             QString::fromLatin1(expected));
    QCOMPARE(ids(m_storage->getAllServers()), QStringList({"1700000000001"}));
    // The local copy holds the marker rather than the vault-form password that was posted.
    QCOMPARE(m_storage->getServer(QStringLiteral("1700000000001")).password,
             std::optional<QString>(ServerModel::secretMarker));
}

void TestStorageSync::updatePostsTheWholeRecordAgain()
{
    const ServerModel original = webServer();
    awaitTask(m_storage->saveServer(original));
    ServerModel::Changes changes;
    changes.host = QStringLiteral("10.0.0.6");
    // copyWith changes only the host, so every other field of the second POST must match the
    // first.
    awaitTask(m_storage->saveServer(original.copyWith(changes)));

    QCOMPARE(m_backend->requestLines(), QStringList({postItem, postItem}));
    const json second = m_backend->requests[1].bodyJson();
    QCOMPARE(second["localId"].dump(), json("1700000000001").dump());
    QCOMPARE(second["data"]["host"].dump(), json("10.0.0.6").dump());
    // Not a patch: every field goes out again.
    QCOMPARE(second["data"]["name"].dump(), json("web").dump());
    QCOMPARE(second["data"]["password"].dump(), json("UxMHFw==").dump());
    QCOMPARE(second["data"].size(), size_t(11));
    // The backend keeps one item because the second POST carries the same localId and replaces the
    // first.
    QCOMPARE(m_backend->items.size(), 1);
}

void TestStorageSync::mirroredRecordTakesItsSecretsFromTheVault_data()
{
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("key");
    QTest::addColumn<Vault>("vault");
    QTest::addColumn<bool>("posted");

    // The three rows are a password only, a key plus passphrase both in the vault, and a key whose
    // passphrase is missing from the vault, which must post nothing at all.
    QTest::newRow("password") << true << false << Vault{{"password_1700000000001", "UxMHFw=="}}
                              << true;
    QTest::newRow("key and passphrase")
        << false << true
        << Vault{{"private_key_1700000000001", "a2V5"}, {"passphrase_1700000000001", "cGhy"}}
        << true;
    // A marker sent on would stand for a secret no other installation could read.
    QTest::newRow("passphrase missing from the vault")
        << false << true << Vault{{"private_key_1700000000001", "a2V5"}} << false;
}

void TestStorageSync::mirroredRecordTakesItsSecretsFromTheVault()
{
    QFETCH(bool, password);
    QFETCH(bool, key);
    QFETCH(Vault, vault);
    QFETCH(bool, posted);

    // As read back from the local store, e.g. edited without retyping a secret.
    ServerModel server = webServer();
    // Starts with no password, so a row without one sends null for that field.
    server.password = std::nullopt;
    if (password)
        server.password = ServerModel::secretMarker;
    if (key) {
        server.privateKey = ServerModel::secretMarker;
        server.privateKeyPassphrase = ServerModel::secretMarker;
    }
    // Adds the row's vault entries to the auth entries already present.
    m_secrets->entries.insert(vault);
    awaitTask(m_storage->saveServer(server));

    // Locally the record is stored exactly as given, markers included, whether or not it was
    // posted.
    QCOMPARE(storedServers().dump(), json::array({server.toJson()}).dump());
    if (!posted) {
        QVERIFY(m_backend->requests.isEmpty());
        return;
    }
    QCOMPARE(m_backend->requestLines(), QStringList({postItem}));
    const json data = m_backend->requests[0].bodyJson()["data"];
    // The expected value for each field is the vault entry for prefix plus id, or null when the
    // vault has none. A field that is null in the record must therefore go out as null, not as the
    // marker.
    const auto sent = [&](const char *field, const char *vaultKey) {
        const QString scrambled = vault.value(QString::fromLatin1(vaultKey) + server.id);
        return data[field].dump()
               == (scrambled.isEmpty() ? json() : json(scrambled.toStdString())).dump();
    };
    QVERIFY(sent("password", "password_"));
    QVERIFY(sent("privateKey", "private_key_"));
    QVERIFY(sent("privateKeyPassphrase", "passphrase_"));
    QCOMPARE(data.size(), size_t(11));
    // The +2 counts auth_token and auth_token_origin, so the save added no vault entries.
    QCOMPARE(m_secrets->entries.size(), vault.size() + 2); // the vault only read
}

// A key left in its file is this computer's own: neither its path nor its passphrase goes to
// the backend, on a save or on the upload of local records, and a synced read keeps both.
void TestStorageSync::keyFileReferenceStaysOnThisComputer()
{
    ServerModel server = webServer();
    server.password = std::nullopt;
    server.privateKeyPath = QStringLiteral("/home/me/.ssh/id_web");
    // The passphrase is in the vault, yet checkSent expects null: a key kept in a file sends
    // neither its path nor its passphrase.
    server.privateKeyPassphrase = ServerModel::secretMarker;
    m_secrets->entries.insert(QStringLiteral("passphrase_") + server.id, QStringLiteral("cGhy"));
    awaitTask(m_storage->saveServer(server));

    QCOMPARE(storedServers().dump(), json::array({server.toJson()}).dump());
    QCOMPARE(m_storage->getServer(server.id).privateKeyPath, server.privateKeyPath);
    QCOMPARE(m_backend->requestLines(), QStringList({postItem}));
    // Used for both the POST body on save and the item posted during the session-start upload.
    const auto checkSent = [&](const json &data) {
        QVERIFY(!data.contains("privateKeyPath"));
        QCOMPARE(data["privateKey"].dump(), json().dump());
        QCOMPARE(data["privateKeyPassphrase"].dump(), json().dump());
        QCOMPARE(data.size(), size_t(11));
        // Checks the raw text too, so the file name cannot leak through any other field.
        QVERIFY(!QByteArray::fromStdString(data.dump()).contains("id_web"));
    };
    checkSent(m_backend->requests[0].bodyJson()["data"]);

    // Read back from the backend, the local record still knows its key file.
    const QList<ServerModel> synced = awaitTask(m_storage->getAllServersSynced());
    QCOMPARE(synced.size(), 1);
    QCOMPARE(synced.first().privateKeyPath, server.privateKeyPath);
    QCOMPARE(synced.first().privateKeyPassphrase, std::optional(ServerModel::secretMarker));

    // Uploaded as a local-only record at the start of a session: the same.
    m_backend->items.clear();
    m_backend->requests.clear();
    awaitTask(m_storage->markLocalRecordsForUpload());
    // The synced read after marking uploads the record first, which is why it comes back in the
    // list.
    QCOMPARE(ids(awaitTask(m_storage->getAllServersSynced())), QStringList({server.id}));
    QCOMPARE(m_backend->items.size(), 1);
    checkSent(m_backend->items.first()["data"]);
    QCOMPARE(m_storage->getServer(server.id).privateKeyPath, server.privateKeyPath);
}

void TestStorageSync::deleteServerAsksTheBackendToDelete()
{
    awaitTask(m_storage->saveServer(webServer()));
    m_backend->requests.clear();

    awaitTask(m_storage->deleteServer(QStringLiteral("1700000000001")));

    // The id from the route is the record id, since it is numeric.
    QCOMPARE(m_backend->requestLines(), QStringList({"DELETE /api/user-data/1700000000001"}));
    QVERIFY(m_backend->items.isEmpty());
    QVERIFY(m_storage->getAllServers().empty());
}

// Identifiers come back from the backend too; one that is not a number must never become a
// request, least of all the one that wipes the account.
void TestStorageSync::deletesSendOnlyNumericIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("wipe endpoint") << QStringLiteral("delete-all-by-user");
    QTest::newRow("path") << QStringLiteral("../../x");
    QTest::newRow("query") << QStringLiteral("a/b?c");
    // An empty id must send nothing either, just like ids that would change the path or query.
    QTest::newRow("empty") << QString();
    QTest::newRow("signed") << QStringLiteral("-1");
}

void TestStorageSync::deletesSendOnlyNumericIds()
{
    QFETCH(QString, id);
    ServerModel odd = webServer();
    odd.id = id;
    awaitTask(m_storage->saveServer(odd));
    // A shortcut with the same odd id checks that deleteShortcut applies the same rule as
    // deleteServer.
    awaitTask(m_storage->saveShortcut(shortcutRecord(id.toStdString(), "df")));
    m_backend->requests.clear();

    awaitTask(m_storage->deleteServer(id));
    awaitTask(m_storage->deleteShortcut(id));

    // No DELETE goes out, yet both local deletes take effect.
    QCOMPARE(m_backend->requestLines(), QStringList());
    QVERIFY(m_storage->getAllServers().empty());
    QVERIFY(m_storage->getAllShortcuts().isEmpty());
}

void TestStorageSync::saveShortcutPostsAShortcutItem()
{
    const ShortcutModel shortcut = shortcutRecord("1700000000005", "df -h");
    awaitTask(m_storage->saveShortcut(shortcut));
    awaitTask(m_storage->deleteShortcut(QStringLiteral("1700000000005")));

    // The backend forgets it too, or the next synced read would bring it back.
    QCOMPARE(m_backend->requestLines(),
             QStringList({postItem, QStringLiteral("DELETE /api/user-data/1700000000005")}));
    QVERIFY(m_backend->items.isEmpty());
    // The whole body is compared: a "script" item named "shortcuts" carrying the shortcut's JSON.
    QCOMPARE(m_backend->requests[0].bodyJson().dump(),
             item("script", "shortcuts", shortcut.toJson(), "1700000000005").dump());
}

void TestStorageSync::backendFailuresNeverFailALocalChange_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("server error") << "500";
    QTest::newRow("answer not json") << "not json";
    QTest::newRow("no answer") << "silent";
    QTest::newRow("not signed in") << "no token";
}

void TestStorageSync::backendFailuresNeverFailALocalChange()
{
    QFETCH(QString, fault);
    // Keeps the silent row from waiting out the default time-out.
    build(200ms);
    const QStringList lines = {postItem,
                               QStringLiteral("DELETE /api/user-data/1700000000001"),
                               QStringLiteral("DELETE /api/user-data/1700000000002")};
    // Every request these local changes send is given the same fault.
    for (const QString &line : lines) {
        if (fault == QLatin1String("500"))
            m_backend->failWithStatus(line, 500);
        else if (fault == QLatin1String("not json"))
            m_backend->answerNotJson(line);
        else if (fault == QLatin1String("silent"))
            m_backend->neverAnswer(line);
    }
    // Clearing the store removes the token, so requests go out without a bearer header.
    if (fault == QLatin1String("no token"))
        m_secrets->entries.clear();

    QVERIFY_THROWS_NO_EXCEPTION(awaitTask(m_storage->saveServer(webServer())));
    QVERIFY_THROWS_NO_EXCEPTION(
        awaitTask(m_storage->saveShortcut(shortcutRecord("1700000000002"))));
    QCOMPARE(ids(m_storage->getAllServers()), QStringList({"1700000000001"}));
    QCOMPARE(ids(m_storage->getAllShortcuts()), QStringList({"1700000000002"}));
    QVERIFY_THROWS_NO_EXCEPTION(
        awaitTask(m_storage->deleteServer(QStringLiteral("1700000000001"))));
    QVERIFY(m_storage->getAllServers().empty());
    QVERIFY_THROWS_NO_EXCEPTION(
        awaitTask(m_storage->deleteShortcut(QStringLiteral("1700000000002"))));
    QVERIFY(m_storage->getAllShortcuts().empty());
    // Four requests, two POSTs and two DELETEs, are each sent once in every row, and no local
    // change throws.
    QCOMPARE(m_backend->requests.size(), 4);
}

void TestStorageSync::bearerHeaderFollowsTheStoredToken_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("token stored") << true;
    QTest::newRow("no token") << false;
}

void TestStorageSync::bearerHeaderFollowsTheStoredToken()
{
    QFETCH(bool, signedIn);
    if (!signedIn)
        m_secrets->entries.remove(QStringLiteral("auth_token"));
    awaitTask(m_storage->saveServer(webServer()));
    awaitTask(m_storage->getAllServersSynced());
    awaitTask(m_storage->getShortcutsListSynced());
    awaitTask(m_storage->deleteServer(webServer().id));
    awaitTask(m_storage->deleteAllDataFromServer());

    // Five requests go out whether or not a token is stored: the POST, both list reads, the record
    // DELETE and the delete-all. Without a token none of them carries Authorization.
    QCOMPARE(m_backend->requests.size(), 5);
    for (const FakeBackend::Request &request : std::as_const(m_backend->requests)) {
        QCOMPARE(request.hasHeader("Authorization"), signedIn);
        if (signedIn)
            QCOMPARE(request.header("Authorization"),
                     "Bearer " + m_backend->acceptedToken.toUtf8());
    }
}

void TestStorageSync::syncedReadReplacesTheLocalList()
{
    awaitTask(m_storage->saveServer(webServer())); // exists only here after the next line
    // The backend forgets the saved server, so the synced read must drop it locally.
    m_backend->items.clear();
    const json first = serverData("11", nullptr, nullptr, nullptr);
    const json second = serverData("12", "cHc=", nullptr, nullptr);
    const json notARecord = {{"id", "13"}, {"name", "half"}};
    // Besides two valid records, the list holds data that is a string, data that is an array, an
    // entry that is not an item, a record missing most fields, and a shortcut item.
    m_backend->items = {item("server", "servers", first, "11"),
                        item("server", "servers", "not an object", "x"),
                        item("server", "servers", json::array({1, 2}), "y"),
                        json::array({"not", "an", "item"}),
                        item("server", "servers", second, "12"),
                        item("server", "servers", notARecord, "13"),
                        item("script", "shortcuts", json{{"id", "s"}}, "s")};

    // The entry that is not a record fails the read, but only once the list is stored: the
    // backend's list is the truth even when this version cannot read all of it.
    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(m_storage->getAllServersSynced()));

    // The stored list holds the valid records and the incomplete one, in backend order. The string
    // and array data, the non-item and the shortcut are dropped, and so is the server that existed
    // only locally.
    QCOMPARE(m_backend->requestLines().last(), listServers);
    // Secrets stay out of the local list; the vault has them.
    QCOMPARE(storedServers().dump(), json::array({first, withMarkers(second), notARecord}).dump());

    // With only readable records, the read succeeds and returns exactly what it stored.
    m_backend->items
        = {item("server", "servers", first, "11"), item("server", "servers", second, "12")};
    const QList<ServerModel> synced = awaitTask(m_storage->getAllServersSynced());
    QCOMPARE(jsonOf(synced).dump(), json::array({first, withMarkers(second)}).dump());
    QCOMPARE(storedServers().dump(), jsonOf(synced).dump());
}

void TestStorageSync::syncedReadRestoresScrambledSecrets()
{
    // The stale password_21 must be overwritten by the backend's value. password_24 must survive,
    // because record 24 carries only a marker.
    m_secrets->entries.insert(QStringLiteral("password_21"), QStringLiteral("stale"));
    m_secrets->entries.insert(QStringLiteral("password_24"), QStringLiteral("a2VwdA=="));
    const json withPassword = serverData("21", "cGFzcw==", nullptr, nullptr);
    const json withKey = serverData("22", nullptr, "a2V5", "cGhy");
    // Sent by a faulty peer: a marker is no secret and must not replace the vault's.
    const json withMarker = serverData("24", "@vault", nullptr, nullptr);
    m_backend->items = {
        item("server", "servers", withPassword, "21"),
        item("server", "servers", withKey, "22"),
        item("server", "servers", json{{"id", "23"}, {"password", "bm8="}}, "23"),
        item("server", "servers", withMarker, "24"),
    };

    // The record without its other fields is kept but fails the read.
    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(m_storage->getAllServersSynced()));

    // Record 22 fills both key entries. Record 23, the incomplete one, gets no vault entry,
    // although its stored copy shows the marker.
    QMap<QString, QString> expected{
        {"auth_token", m_backend->acceptedToken},
        {"auth_token_origin", BackendClient::originOf(m_backend->baseUrl())},
        {"password_21", "cGFzcw=="},
        {"private_key_22", "a2V5"},
        {"passphrase_22", "cGhy"},
        {"password_24", "a2VwdA=="}};
    // Written without being awaited by the read.
    QTRY_COMPARE(m_secrets->entries, expected);
    const json local = json::array({withMarkers(withPassword),
                                    withMarkers(withKey),
                                    withMarkers(json{{"id", "23"}, {"password", "bm8="}}),
                                    withMarker});
    QCOMPARE(storedServers().dump(), local.dump());
    // Reads the raw store file to check that no vault-form secret reached the disk in any form.
    const QByteArray onDisk = [&] {
        QFile file(m_store->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const char *scrambled : {"cGFzcw==", "a2V5", "cGhy", "bm8="})
        QVERIFY2(!onDisk.contains(scrambled), scrambled);
}

void TestStorageSync::restoredServerOpensWithTheSameKeyText()
{
    const QString keyText = QStringLiteral("shared key text");
    // Encrypts with the shared key text, giving the value that is saved and posted as the
    // password.
    EncryptionService vault(*m_secrets, keyText);
    ServerModel server = webServer();
    server.password = vault.encrypt(QStringLiteral("s3cret pässword"));
    awaitTask(m_storage->saveServer(server));

    // Another installation of the same user: empty store, empty keyring, same key text.
    QTemporaryDir otherDir;
    auto otherStore = awaitTask(PreferenceStore::open(otherDir.filePath(QStringLiteral("s.json"))));
    MemorySecureStore otherSecrets;
    // The second installation gets its own session on the same backend, which holds the first
    // one's post.
    m_backend->grantSession(otherSecrets);
    BackendClient otherClient(otherSecrets, m_backend->baseUrl());
    StorageService other(*otherStore, otherDir.path(), &otherClient, otherSecrets);
    EncryptionService otherVault(otherSecrets, keyText);

    const QList<ServerModel> synced = awaitTask(other.getAllServersSynced());
    QCOMPARE(ids(synced), QStringList({server.id}));
    QCOMPARE(synced.at(0).password, std::optional<QString>(ServerModel::secretMarker));
    // Waited for because the vault write is not awaited by the read.
    QTRY_VERIFY(otherSecrets.entries.contains(QStringLiteral("password_") + server.id));
    // Decrypting with the same key text in the other installation gives back the original
    // password.
    QCOMPARE(awaitTask(otherVault.getCredentials(QStringLiteral("password_") + server.id)),
             std::optional<QString>(QStringLiteral("s3cret pässword")));
    QCOMPARE(other.getServer(server.id).password,
             std::optional<QString>(ServerModel::secretMarker));
}

void TestStorageSync::emptyBackendListEmptiesTheLocalList()
{
    awaitTask(m_storage->saveServer(webServer()));
    m_backend->items.clear();
    // An empty list is a valid answer and empties the local list too, unlike a failed read.
    QVERIFY(awaitTask(m_storage->getAllServersSynced()).empty());
    QVERIFY(m_storage->getAllServers().empty());
}

void TestStorageSync::failedSyncedReadKeepsTheLocalList_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("time-out") << "silent";
    QTest::newRow("server error") << "500";
    QTest::newRow("answer not json") << "not json";
    // A success status other than 200 counts as a failed read.
    QTest::newRow("success other than 200") << "203";
    QTest::newRow("not signed in") << "no token";
    QTest::newRow("answer not a list") << "object";
}

void TestStorageSync::failedSyncedReadKeepsTheLocalList()
{
    QFETCH(QString, fault);
    build(200ms);
    awaitTask(m_storage->saveServer(webServer()));
    const json before = storedServers();
    m_backend->items
        = {item("server", "servers", serverData("31", "cHc=", nullptr, nullptr), "31")};
    if (fault == QLatin1String("silent"))
        m_backend->neverAnswer(listServers);
    else if (fault == QLatin1String("not json"))
        m_backend->answerNotJson(listServers);
    else if (fault == QLatin1String("no token"))
        m_secrets->entries.remove(QStringLiteral("auth_token"));
    else if (fault == QLatin1String("object"))
        m_backend->failWithStatus(listServers, 200); // answers {"error": ...}
    else
        m_backend->failWithStatus(listServers, fault.toInt());

    const QList<ServerModel> result = awaitTask(m_storage->getAllServersSynced());

    QCOMPARE(m_backend->requestLines().last(), listServers);
    // The read returns the local list unchanged, and the store and vault stay as they were.
    QCOMPARE(jsonOf(result).dump(), before.dump());
    QCOMPARE(storedServers().dump(), before.dump());
    QVERIFY(!m_secrets->entries.contains(QStringLiteral("password_31")));
}

void TestStorageSync::syncedShortcutsTakeOnlyShortcutItems()
{
    awaitTask(m_storage->saveShortcut(shortcutRecord("local-only")));
    // Of these items, only those with type "script" and name "shortcuts" count. The "script_t1"
    // item and the server item are skipped.
    m_backend->items
        = {item("script", "shortcuts", shortcutRecord("a", "uptime").toJson(), "a"),
           item("script", "script_t1", json{{"id", "t1"}, {"script", "#!/bin/sh"}}, "t1"),
           item("script", "shortcuts", shortcutRecord("b", "df").toJson(), "b"),
           item("server", "servers", serverData("41", nullptr, nullptr, nullptr), "41")};

    const QList<ShortcutModel> shortcuts = awaitTask(m_storage->getShortcutsListSynced());

    QCOMPARE(m_backend->requestLines().last(), listScripts);
    QCOMPARE(ids(shortcuts), QStringList({"a", "b"}));
    QCOMPARE(shortcuts[0].command, QStringLiteral("uptime"));
    // The local list now equals the synced one, so the local-only shortcut is gone.
    QVERIFY(m_storage->getAllShortcuts() == shortcuts);
}

void TestStorageSync::deletedShortcutStaysDeleted()
{
    awaitTask(m_storage->saveShortcut(shortcutRecord("1", "uptime")));
    awaitTask(m_storage->saveShortcut(shortcutRecord("2", "df")));
    // The delete reached the backend, so the following synced read cannot bring shortcut 1 back.
    awaitTask(m_storage->deleteShortcut(QStringLiteral("1")));
    QCOMPARE(ids(m_storage->getAllShortcuts()), QStringList({"2"}));

    QCOMPARE(ids(awaitTask(m_storage->getShortcutsListSynced())), QStringList({"2"}));
    QCOMPARE(ids(m_storage->getAllShortcuts()), QStringList({"2"}));
}

void TestStorageSync::failedShortcutReadKeepsTheLocalList_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("time-out") << "silent" << QStringList({"mine"});
    QTest::newRow("server error") << "500" << QStringList({"mine"});
    QTest::newRow("answer not json") << "not json" << QStringList({"mine"});
    // A readable answer that holds no list holds no shortcuts either.
    QTest::newRow("answer not a list") << "object" << QStringList();
}

void TestStorageSync::failedShortcutReadKeepsTheLocalList()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, expected);
    build(200ms);
    awaitTask(m_storage->saveShortcut(shortcutRecord("mine")));
    m_backend->items = {item("script", "shortcuts", shortcutRecord("theirs").toJson(), "theirs")};
    if (fault == QLatin1String("silent"))
        m_backend->neverAnswer(listScripts);
    else if (fault == QLatin1String("not json"))
        m_backend->answerNotJson(listScripts);
    else if (fault == QLatin1String("object"))
        m_backend->failWithStatus(listScripts, 200);
    else
        m_backend->failWithStatus(listScripts, fault.toInt());

    // Unlike servers, which keep their local list on an object answer, shortcuts come back empty
    // from one.
    QCOMPARE(ids(awaitTask(m_storage->getShortcutsListSynced())), expected);
    QCOMPARE(ids(m_storage->getAllShortcuts()), expected);
}

void TestStorageSync::deleteAllAsksTheBackendOnly()
{
    awaitTask(m_storage->saveServer(webServer()));
    awaitTask(m_storage->saveShortcut(shortcutRecord("s")));
    // One server item and one shortcut item, both posted by the saves above.
    QCOMPARE(m_backend->items.size(), 2);

    awaitTask(m_storage->deleteAllDataFromServer());
    QCOMPARE(m_backend->requestLines().last(),
             QStringLiteral("DELETE /api/user-data/delete-all-by-user"));
    QVERIFY(m_backend->items.isEmpty());
    // delete-all clears only the backend; both local lists stay.
    QCOMPARE(ids(m_storage->getAllServers()), QStringList({"1700000000001"}));
    QCOMPARE(ids(m_storage->getAllShortcuts()), QStringList({"s"}));

    m_backend->failWithStatus(QStringLiteral("DELETE /api/user-data/delete-all-by-user"), 500);
    // A failing delete-all does not throw.
    QVERIFY_THROWS_NO_EXCEPTION(awaitTask(m_storage->deleteAllDataFromServer()));
}

void TestStorageSync::firstSyncedReadUploadsLocalOnlyRecordsFirst()
{
    // Added without an account: only here, with its secret in the vault.
    ServerModel local = webServer();
    // The secret goes to the vault under password_<id>, and the stored record holds the marker, as
    // after saving without an account.
    m_secrets->entries.insert(QStringLiteral("password_") + local.id, *local.password);
    awaitTask(m_store->write("servers", json::array({withMarkers(local.toJson())})));
    awaitTask(m_store->write("shortcuts", json::array({shortcutRecord("s1", "ls").toJson()})));
    const json remote = serverData("61", nullptr, nullptr, nullptr);
    m_backend->items = {item("server", "servers", remote, "61"),
                        item("script", "shortcuts", shortcutRecord("s2").toJson(), "s2")};

    awaitTask(m_storage->markLocalRecordsForUpload());
    // Marking sets the pending flag, and the next synced read acts on it.
    QVERIFY(m_storage->isUploadPending());
    // Backend records come first, then the uploaded local one.
    QCOMPARE(ids(awaitTask(m_storage->getAllServersSynced())),
             QStringList({"61", "1700000000001"}));

    // Posted with its scrambled secret, before the list was read back; only what was missing.
    const auto posted
        = *std::find_if(m_backend->items.cbegin(), m_backend->items.cend(), [&](const json &held) {
              // The result of find_if is dereferenced without a check, which relies on the upload
              // having posted the record.
              return held.value("localId", std::string()) == local.id.toStdString();
          });
    // The posted item matches mirroredServerItem(local), with the password restored from the vault
    // in place of the marker.
    QCOMPARE(QString::fromStdString(posted.dump()),
             QString::fromStdString(mirroredServerItem(local).dump()));
    // The first synced server read performs the whole upload: it lists servers, posts only the
    // missing server, lists scripts, posts the missing shortcut, then lists servers again. Server
    // 61 is never posted back.
    QCOMPARE(m_backend->requestLines(),
             QStringList({listServers, postItem, listScripts, postItem, listServers}));
    QCOMPARE(ids(awaitTask(m_storage->getShortcutsListSynced())), QStringList({"s2", "s1"}));
    // The pending flag clears once the upload has succeeded.
    QVERIFY(!m_storage->isUploadPending());
}

void TestStorageSync::failedUploadKeepsTheLocalListsAndStaysPending()
{
    ServerModel local = webServer();
    m_secrets->entries.insert(QStringLiteral("password_") + local.id, *local.password);
    const json stored = json::array({withMarkers(local.toJson())});
    awaitTask(m_store->write("servers", stored));
    m_backend->items
        = {item("server", "servers", serverData("61", nullptr, nullptr, nullptr), "61")};
    // Every POST fails, so the upload cannot complete.
    m_backend->failWithStatus(postItem, 500);

    awaitTask(m_storage->markLocalRecordsForUpload());
    // The read returns the local list, not the backend's record 61, and the store is left as it
    // was.
    QCOMPARE(ids(awaitTask(m_storage->getAllServersSynced())), QStringList({"1700000000001"}));
    QCOMPARE(storedServers().dump(), stored.dump());
    QVERIFY(m_storage->isUploadPending());
    // After the failed POST, no script listing and no second server read follow.
    QCOMPARE(m_backend->requestLines(), QStringList({listServers, postItem}));
}

void TestStorageSync::lateServerListOfAnEndedSessionIsDropped()
{
    const json stored = json::array({withMarkers(webServer().toJson())});
    awaitTask(m_store->write("servers", stored));
    m_backend->items
        = {item("server", "servers", serverData("71", "cHc=", nullptr, nullptr), "71")};
    const QMap<QString, QString> secretsBefore = m_secrets->entries;

    // The read is started but not awaited, so its reply arrives after the session ends.
    auto reading = m_storage->getAllServersSynced();
    // A sign-out while the list is on its way.
    m_client->endSession();
    // The read still returns the local list.
    QCOMPARE(ids(awaitTask(std::move(reading))), QStringList({"1700000000001"}));
    // Gives any late reply time to arrive; neither the store nor the vault may change.
    QTest::qWait(50);
    QCOMPARE(storedServers().dump(), stored.dump());
    QCOMPARE(m_secrets->entries, secretsBefore);
}

void TestStorageSync::localModeSendsNothing_data()
{
    QTest::addColumn<bool>("withSecureStore");
    QTest::newRow("local constructor") << false;
    QTest::newRow("no backend client") << true;
}

void TestStorageSync::localModeSendsNothing()
{
    QFETCH(bool, withSecureStore);
    m_storage.reset();
    const QString docs = m_dir->filePath(QStringLiteral("Documents"));
    // Local mode comes either from the two-argument constructor or from a null client with a
    // secure store.
    StorageService local = withSecureStore ? StorageService(*m_store, docs, nullptr, *m_secrets)
                                           : StorageService(*m_store, docs);
    m_backend->items
        = {item("server", "servers", serverData("51", nullptr, nullptr, nullptr), "51"),
           item("script", "shortcuts", shortcutRecord("x").toJson(), "x")};

    QVERIFY(!local.isSynced());
    awaitTask(local.saveServer(webServer()));
    awaitTask(local.saveShortcut(shortcutRecord("s")));
    QCOMPARE(ids(awaitTask(local.getAllServersSynced())), QStringList({"1700000000001"}));
    QCOMPARE(ids(awaitTask(local.getShortcutsListSynced())), QStringList({"s"}));
    awaitTask(local.deleteServer(webServer().id));
    awaitTask(local.deleteAllDataFromServer());

    QVERIFY(m_backend->requests.isEmpty());
    // The backend's two items stay untouched and no request was made.
    QCOMPARE(m_backend->items.size(), 2);
}

CORVANE_TEST_MAIN(TestStorageSync)
#include "tst_storage_sync.moc"
