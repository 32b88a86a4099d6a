/*
 * Tests ScriptStorageService against a temporary Documents folder, an in-memory secure store, and
 * a FakeBackend reached through a real BackendClient. Templates live as one JSON file per id under
 * Documents/scripts. The token is kept apart in the secure store under tokenKey(id), and each
 * template is mirrored to the backend as a user-data item of type 'script'. init builds a fresh
 * set per test and grants the backend a session in the secrets; cleanup frees users before what
 * they use. The tests cover where a token goes, when the backend list wins over the files, and
 * which items and files loading skips. They also cover how ids that are not numbers are refused,
 * and that a service with no client sends nothing.
 */
#include "core/scripts/script_storage_service.h"
#include "core/sync/backend_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/memory_secure_store.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using namespace corvane::test;
using json = nlohmann::ordered_json;

namespace {

// The list request line as FakeBackend reports it; tests use it to make that request fail or
// answer with something that is not JSON.
const QString listScripts = QStringLiteral("GET /api/user-data?type=script");

// A fixed createdAt and no token, so a saved and reloaded copy compares equal.
ScriptTemplateModel sample(const QString &id, const QString &name = QStringLiteral("Shop"))
{
    ScriptTemplateModel script;
    script.id = id;
    script.name = name;
    script.githubUrl = QStringLiteral("https://github.com/acme/shop.git");
    script.serverType = QStringLiteral("nodejs");
    script.deployPath = QStringLiteral("/var/www/shop");
    script.createdAt = IsoDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    return script;
}

// The backend item for a template. name is 'script_' plus the id (for example
// script_1700000000001), localId is the id, and data is its JSON. An absent id gives an empty
// string in both.
json scriptItem(const ScriptTemplateModel &script)
{
    return json{{"type", "script"},
                {"name", "script_" + script.id.value_or(QString()).toStdString()},
                {"data", script.toJson()},
                {"localId", script.id.value_or(QString()).toStdString()}};
}

// Names in load order, so comparisons also check order.
QStringList names(const QList<ScriptTemplateModel> &scripts)
{
    QStringList list;
    for (const auto &script : scripts)
        list << script.name;
    return list;
}

} // namespace

class TestScriptStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void saveKeepsTheTokenOutOfTheFile();
    void savingWithoutTokenForgetsTheStoredOne();
    void localFilesAreTheFallback_data();
    void localFilesAreTheFallback();
    void backendListReplacesTheLocalFiles();
    void badBackendItemsAreSkipped();
    void deleteRemovesFileTokenAndBackendItem();
    void idsThatAreNotNumbersNameNothing_data();
    void idsThatAreNotNumbersNameNothing();
    void unreadableLocalFilesAreSkipped();
    void failedLocalWriteFailsTheSave();
    void localModeSendsNothing();

private:
    QString folder() const { return m_dir->filePath(QStringLiteral("Documents/scripts")); }
    json fileOf(const QString &id) const;
    void seedLocal(const QList<ScriptTemplateModel> &scripts);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MemorySecureStore> m_secrets;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<ScriptStorageService> m_storage;
};

void TestScriptStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_secrets = std::make_unique<MemorySecureStore>();
    m_backend = std::make_unique<FakeBackend>();
    // Puts a session into the secrets for the client; the 'no token' row removes auth_token again.
    m_backend->grantSession(*m_secrets);
    m_client = std::make_unique<BackendClient>(*m_secrets, m_backend->baseUrl());
    m_storage = std::make_unique<ScriptStorageService>(
        m_dir->filePath(QStringLiteral("Documents")), *m_secrets, m_client.get());
}

void TestScriptStorage::cleanup()
{
    m_storage.reset();
    m_client.reset();
    m_backend.reset();
    m_secrets.reset();
    m_dir.reset();
}

// A missing or unparseable file gives a value that is not an object, since parse is told not to
// throw.
json TestScriptStorage::fileOf(const QString &id) const
{
    QFile file(folder() + QLatin1Char('/') + id + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return json();
    return json::parse(file.readAll().toStdString(), nullptr, false);
}

// Writes the files and tokens as an earlier local save would have, without the backend.
void TestScriptStorage::seedLocal(const QList<ScriptTemplateModel> &scripts)
{
    // A service with no client writes only files and tokens, so the backend's items and requests
    // stay untouched.
    ScriptStorageService local(m_dir->filePath(QStringLiteral("Documents")), *m_secrets, nullptr);
    for (const auto &script : scripts)
        awaitTask(local.saveScript(script));
}

void TestScriptStorage::saveKeepsTheTokenOutOfTheFile()
{
    ScriptTemplateModel script = sample(QStringLiteral("1700000000001"), QStringLiteral("Café"));
    script.githubToken = QStringLiteral("ghp_secret");
    awaitTask(m_storage->saveScript(script));

    // githubToken is null in the file, while the name keeps its é.
    const json file = fileOf(QStringLiteral("1700000000001"));
    QVERIFY(file.is_object());
    QVERIFY(file["githubToken"].is_null());
    QCOMPARE(file["name"].get<std::string>(), std::string("Café"));
    QFile raw(folder() + QStringLiteral("/1700000000001.json"));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Checks the raw bytes too, so the token cannot hide under another key.
    QVERIFY(!raw.readAll().contains("ghp_secret"));
    QCOMPARE(
        m_secrets->entries.value(ScriptStorageService::tokenKey(QStringLiteral("1700000000001"))),
        QStringLiteral("ghp_secret"));

    // Each save posts exactly one item, shaped as scriptItem builds it.
    QCOMPARE(m_backend->requestLines(), QStringList{QStringLiteral("POST /api/user-data")});
    QCOMPARE(m_backend->requests[0].bodyJson().dump(), scriptItem(script).dump());

    // Read back from the files alone, the token comes from the secure store.
    m_backend->items.clear();
    const auto loaded = awaitTask(m_storage->loadTemplates());
    QCOMPARE(loaded.size(), 1);
    // The reloaded copy equals the saved one, token included.
    QCOMPARE(loaded[0], script);
}

void TestScriptStorage::savingWithoutTokenForgetsTheStoredOne()
{
    ScriptTemplateModel script = sample(QStringLiteral("1700000000002"));
    script.githubToken = QStringLiteral("old");
    awaitTask(m_storage->saveScript(script));
    script.githubToken.reset();
    // Saving with no token removes the stored one rather than keeping the old value.
    awaitTask(m_storage->saveScript(script));
    QVERIFY(!m_secrets->entries.contains(
        ScriptStorageService::tokenKey(QStringLiteral("1700000000002"))));
}

void TestScriptStorage::localFilesAreTheFallback_data()
{
    QTest::addColumn<QString>("fault"); // "", "status", "notjson", "emptylist"
    // With no items set, the backend answers an empty list, and an empty list falls back to the
    // files.
    QTest::newRow("empty list") << QStringLiteral("emptylist");
    QTest::newRow("server error") << QStringLiteral("status");
    QTest::newRow("not JSON") << QStringLiteral("notjson");
    // Removing auth_token leaves the client without a session.
    QTest::newRow("no token") << QStringLiteral("unauthorized");
}

void TestScriptStorage::localFilesAreTheFallback()
{
    QFETCH(QString, fault);
    seedLocal({sample(QStringLiteral("1700000000001"), QStringLiteral("A")),
               sample(QStringLiteral("1700000000002"), QStringLiteral("B"))});
    if (fault == QLatin1String("status"))
        m_backend->failWithStatus(listScripts, 500);
    else if (fault == QLatin1String("notjson"))
        m_backend->answerNotJson(listScripts);
    else if (fault == QLatin1String("unauthorized"))
        m_secrets->entries.remove(QStringLiteral("auth_token"));

    const auto loaded = awaitTask(m_storage->loadTemplates());
    // Every fault still goes through exactly one list request, even with no session, before
    // falling back.
    QCOMPARE(m_backend->requestLines(), QStringList{listScripts});
    // Both seeded templates come back from the files.
    QCOMPARE(names(loaded), (QStringList{"A", "B"}));
}

void TestScriptStorage::backendListReplacesTheLocalFiles()
{
    seedLocal({sample(QStringLiteral("1700000000001"), QStringLiteral("Local only"))});
    ScriptTemplateModel remote = sample(QStringLiteral("1700000000009"), QStringLiteral("Remote"));
    remote.githubToken = QStringLiteral("tok");
    // A non-script item named 'shortcuts' comes first and is ignored; the remote template then
    // replaces what the files hold.
    m_backend->items = {json{{"type", "script"},
                             {"name", "shortcuts"},
                             {"data", {{"id", "1"}, {"command", "ls"}}},
                             {"localId", "1"}},
                        scriptItem(remote)};

    const auto loaded = awaitTask(m_storage->loadTemplates());
    // The local-only template is left out of the result, though its file stays on disk.
    QCOMPARE(names(loaded), QStringList{"Remote"});
    QCOMPARE(loaded[0].githubToken, std::optional<QString>(QStringLiteral("tok")));
    // Written through to the files, token apart; the local-only file stays on disk.
    QCOMPARE(fileOf(QStringLiteral("1700000000009"))["name"].get<std::string>(),
             std::string("Remote"));
    QVERIFY(fileOf(QStringLiteral("1700000000009"))["githubToken"].is_null());
    QCOMPARE(
        m_secrets->entries.value(ScriptStorageService::tokenKey(QStringLiteral("1700000000009"))),
        QStringLiteral("tok"));
    QVERIFY(fileOf(QStringLiteral("1700000000001")).is_object());

    // Only shortcuts on the backend: the list is empty and the files are left alone.
    m_backend->items.removeLast();
    // A list holding only non-script items gives an empty result, unlike an empty list, and
    // neither file is deleted.
    QVERIFY(awaitTask(m_storage->loadTemplates()).isEmpty());
    QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 2);
}

void TestScriptStorage::badBackendItemsAreSkipped()
{
    const ScriptTemplateModel good
        = sample(QStringLiteral("1700000000003"), QStringLiteral("Good"));
    // Three broken items: data null, usePm2 a string instead of a bool, and id null. Each is
    // skipped on its own without failing the load.
    json nullData = scriptItem(sample(QStringLiteral("1700000000004")));
    nullData["data"] = nullptr;
    json badType = scriptItem(sample(QStringLiteral("1700000000005")));
    badType["data"]["usePm2"] = "yes";
    json noId = scriptItem(sample(QStringLiteral("1700000000006")));
    noId["data"]["id"] = nullptr;
    m_backend->items = {nullData, badType, noId, scriptItem(good)};

    const auto loaded = awaitTask(m_storage->loadTemplates());
    QCOMPARE(names(loaded), QStringList{"Good"});
    // Skipped items are not written to disk.
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{"1700000000003.json"});
}

void TestScriptStorage::deleteRemovesFileTokenAndBackendItem()
{
    ScriptTemplateModel script = sample(QStringLiteral("1700000000007"));
    script.githubToken = QStringLiteral("tok");
    awaitTask(m_storage->saveScript(script));
    // Cleared so only the delete's request is counted.
    m_backend->requests.clear();

    awaitTask(m_storage->deleteScript(QStringLiteral("1700000000007")));
    QVERIFY(!QFile::exists(folder() + QStringLiteral("/1700000000007.json")));
    QVERIFY(!m_secrets->entries.contains(ScriptStorageService::tokenKey(*script.id)));
    QCOMPARE(m_backend->requestLines(),
             QStringList{QStringLiteral("DELETE /api/user-data/1700000000007")});
    // The fake backend drops the item on DELETE.
    QVERIFY(m_backend->items.isEmpty());

    // A file already gone still sends the delete, and nothing fails.
    m_backend->failWithStatus(QStringLiteral("DELETE /api/user-data/1700000000007"), 500);
    // With the file already gone and the backend answering 500, a second delete still throws
    // nothing.
    QVERIFY_THROWS_NO_EXCEPTION(
        awaitTask(m_storage->deleteScript(QStringLiteral("1700000000007"))));
    // The DELETE was sent again, despite the missing file.
    QCOMPARE(m_backend->requestLines().size(), 2);
}

void TestScriptStorage::idsThatAreNotNumbersNameNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("wipe endpoint") << QStringLiteral("delete-all-by-user");
    QTest::newRow("parent folders") << QStringLiteral("../../x");
    QTest::newRow("absolute") << QStringLiteral("/tmp/x");
    QTest::newRow("empty") << QString();
}

// An id from the backend (or a hand-edited file) must not choose a path or an endpoint.
void TestScriptStorage::idsThatAreNotNumbersNameNothing()
{
    QFETCH(QString, id);
    // A file outside the scripts folder: from Documents/scripts, '../../x' plus '.json' is exactly
    // this path.
    const QString outside = m_dir->filePath(QStringLiteral("x.json"));
    QFile planted(outside);
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write("{}");
    planted.close();

    m_backend->items
        = {scriptItem(sample(id, QStringLiteral("Hostile"))),
           scriptItem(sample(QStringLiteral("1700000000008"), QStringLiteral("Fine")))};
    // The 'Hostile' item is skipped, and no file is written for it.
    QCOMPARE(names(awaitTask(m_storage->loadTemplates())), QStringList{"Fine"});
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{"1700000000008.json"});

    m_backend->requests.clear();
    awaitTask(m_storage->deleteScript(id));
    // Deleting by such an id sends no request and removes nothing.
    QCOMPARE(m_backend->requestLines(), QStringList());
    QVERIFY(QFile::exists(outside));
    QCOMPARE(m_backend->items.size(), 2);

    // Saving with such an id throws before any request is made.
    QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(m_storage->saveScript(sample(id))));
    QCOMPARE(m_backend->requestLines(), QStringList());
}

void TestScriptStorage::unreadableLocalFilesAreSkipped()
{
    // The list fails, so loading reads the files.
    m_backend->failWithStatus(listScripts, 503);
    seedLocal({sample(QStringLiteral("1700000000001"), QStringLiteral("Kept"))});
    // QVERIFY inside the lambda returns only from the lambda, not from the test.
    const auto write = [this](const QString &name, const QByteArray &content) {
        QFile file(folder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // Unparseable JSON, an array, an object without id, a .txt file, and a folder named sub.json
    // are all skipped.
    write(QStringLiteral("broken.json"), "{not json");
    write(QStringLiteral("list.json"), "[]");
    write(QStringLiteral("noid.json"), "{\"name\":\"No id\"}");
    write(QStringLiteral("notes.txt"), "{\"id\":\"1700000000002\",\"name\":\"Text\"}");
    QVERIFY(QDir(folder()).mkdir(QStringLiteral("sub.json")));

    QCOMPARE(names(awaitTask(m_storage->loadTemplates())), QStringList{"Kept"});
}

void TestScriptStorage::failedLocalWriteFailsTheSave()
{
    // A directory at the file's path makes the write fail.
    QVERIFY(QDir().mkpath(folder() + QStringLiteral("/1700000000001.json")));
    QVERIFY_THROWS_EXCEPTION(
        std::exception, awaitTask(m_storage->saveScript(sample(QStringLiteral("1700000000001")))));
    // The failed write stops the save before anything is posted.
    QCOMPARE(m_backend->requestLines(), QStringList());

    // With the secure store failing, a save that carries a token throws and leaves no JSON file
    // behind.
    m_secrets->failing = true;
    ScriptTemplateModel script = sample(QStringLiteral("1700000000002"));
    script.githubToken = QStringLiteral("tok");
    QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(m_storage->saveScript(script)));
    QVERIFY(!QFile::exists(folder() + QStringLiteral("/1700000000002.json")));
}

void TestScriptStorage::localModeSendsNothing()
{
    // Built with no client, so save, load and delete work from files and secrets alone.
    ScriptStorageService local(m_dir->filePath(QStringLiteral("Documents")), *m_secrets, nullptr);
    awaitTask(local.saveScript(sample(QStringLiteral("1700000000001"))));
    QCOMPARE(names(awaitTask(local.loadTemplates())), QStringList{"Shop"});
    awaitTask(local.deleteScript(QStringLiteral("1700000000001")));
    QVERIFY(awaitTask(local.loadTemplates()).isEmpty());
    // The fake backend saw no request.
    QVERIFY(m_backend->requests.isEmpty());
}

CORVANE_TEST_MAIN(TestScriptStorage)
#include "tst_script_storage.moc"
