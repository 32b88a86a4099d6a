#include "core/app/failure.h"
#include "core/records/storage_service.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/json_metatype.h"
#include "support/manual_clock.h"
#include "support/read_file.h"
#include "support/record_ids.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using corvane::test::awaitTask;
using corvane::test::ids;
using corvane::test::readFile;
using json = nlohmann::ordered_json;

namespace {

ServerModel storedServer(const char *id, const char *name)
{
    ServerModel s = ServerModel::create(
        QString::fromLatin1(name), QStringLiteral("10.0.0.1"), 22, QStringLiteral("root"));
    s.id = QString::fromLatin1(id);
    return s;
}

ShortcutModel shortcut(const char *id)
{
    ShortcutModel s;
    s.id = QString::fromLatin1(id);
    s.name = QStringLiteral("disk");
    s.command = QStringLiteral("df -h");
    s.category = ShortcutModel::defaultCategory;
    s.createdAt = *IsoDateTime::parse(QStringLiteral("2024-01-02T03:04:05.000"));
    return s;
}

CommandModel command(const std::string &id)
{
    CommandModel c;
    c.id = QString::fromStdString(id);
    c.serverId = QStringLiteral("1");
    c.command = QStringLiteral("uptime");
    c.executedAt = *IsoDateTime::parse(QStringLiteral("2024-01-02T03:04:05.000"));
    return c;
}

// The permission bits in the familiar octal form, e.g. 0600.
int modeOf(const QString &path)
{
    static const std::pair<QFile::Permission, int> bits[] = {{QFile::ReadOwner, 0400},
                                                             {QFile::WriteOwner, 0200},
                                                             {QFile::ExeOwner, 0100},
                                                             {QFile::ReadGroup, 040},
                                                             {QFile::WriteGroup, 020},
                                                             {QFile::ExeGroup, 010},
                                                             {QFile::ReadOther, 04},
                                                             {QFile::WriteOther, 02},
                                                             {QFile::ExeOther, 01}};
    const QFile::Permissions permissions = QFile::permissions(path);
    int mode = 0;
    for (const auto &[permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

constexpr QFile::Permissions everyoneReads
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

} // namespace

class TestStorageService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void saveReplacesInPlaceOrAppends();
    void deleteRemovesEveryMatchAndToleratesMissing();
    void getServerFailsForUnknownId();
    void serverListIsReadWholeOrNotAtAll_data();
    void serverListIsReadWholeOrNotAtAll();
    void commandHistoryIsCappedNewestFirst();
    void typedRecordsKeepTheStoredText_data();
    void typedRecordsKeepTheStoredText();
    void unreadableRecordsStillCountAndDelete();
    void preferencesStartEmptyAndMerge();
    void clearAllDataRemovesEverything();
    void initCreatesDocumentFolders();
    void writesSurviveReopen();
    void unreadableStoreIsKeptAside();
    void unreadableStoreThatCannotBeKeptAsideIsNeverWritten();
    void interruptedWriteKeepsPreviousStore();
    void failedDiskWriteReachesCaller();
    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();
    void overlappingWritesLandInOrder();
    void storeIsPrivateToItsOwner_data();
    void storeIsPrivateToItsOwner();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<corvane::test::ManualClock> m_clock
        = std::make_shared<corvane::test::ManualClock>(
            QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5)));
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<StorageService> m_storage;

    QString storePath() const { return m_dir->filePath(QStringLiteral("data/store.json")); }
    void reopen();
};

void TestStorageService::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    reopen();
}

void TestStorageService::cleanup()
{
    m_storage.reset();
    m_store.reset();
    m_dir.reset();
}

void TestStorageService::reopen()
{
    m_storage.reset();
    m_store.reset();
    m_store = awaitTask(PreferenceStore::open(storePath(), m_clock));
    m_storage
        = std::make_unique<StorageService>(*m_store, m_dir->filePath(QStringLiteral("Documents")));
}

void TestStorageService::saveReplacesInPlaceOrAppends()
{
    awaitTask(m_storage->saveServer(storedServer("1", "a")));
    awaitTask(m_storage->saveServer(storedServer("2", "b")));
    awaitTask(m_storage->saveServer(storedServer("3", "c")));
    awaitTask(m_storage->saveServer(storedServer("2", "renamed")));

    const QList<ServerModel> all = m_storage->getAllServers();
    QCOMPARE(ids(all), QStringList({"1", "2", "3"}));
    QCOMPARE(all.at(1).name, QStringLiteral("renamed"));
    QCOMPARE(m_storage->getServer(QStringLiteral("2")).name, QStringLiteral("renamed"));

    awaitTask(m_storage->saveServer(storedServer("4", "d")));
    QCOMPARE(ids(m_storage->getAllServers()).last(), QStringLiteral("4"));
}

void TestStorageService::deleteRemovesEveryMatchAndToleratesMissing()
{
    awaitTask(m_store->write(
        "shortcuts",
        json::array({json{{"id", "a"}, {"title", "x"}}, json{{"id", "b"}, {"title", "y"}}})));
    awaitTask(m_storage->deleteShortcut(QStringLiteral("missing")));
    QCOMPARE(m_storage->shortcutIds(), QStringList({"a", "b"}));
    awaitTask(m_storage->deleteShortcut(QStringLiteral("a")));
    QCOMPARE(m_storage->shortcutIds(), QStringList({"b"}));
    // The rest of an entry is kept as it was, unknown keys included.
    QCOMPARE(m_store->value("shortcuts")[0]["title"].get<std::string>(), std::string("y"));

    awaitTask(m_storage->saveServer(storedServer("1", "a")));
    awaitTask(m_storage->deleteServer(QStringLiteral("9")));
    QCOMPARE(ids(m_storage->getAllServers()), QStringList({"1"}));
}

void TestStorageService::getServerFailsForUnknownId()
{
    QVERIFY_THROWS_EXCEPTION(Failure, m_storage->getServer(QStringLiteral("nope")));
}

void TestStorageService::serverListIsReadWholeOrNotAtAll_data()
{
    QTest::addColumn<json>("bad");
    QTest::addColumn<QString>("problem");

    QTest::newRow("not an object") << json("web") << "not an object";
    QTest::newRow("no name") << json{{"id", "9"}} << "\"name\" is missing";
    QTest::newRow("port as text") << [] {
        json record = storedServer("9", "web").toJson();
        record["port"] = "22";
        return record;
    }() << "\"port\"";
}

// The records come typed: one entry that is not a record fails the whole read, whatever its
// place in the list, so no caller ever shows a list with a hole in it.
void TestStorageService::serverListIsReadWholeOrNotAtAll()
{
    QFETCH(json, bad);
    QFETCH(QString, problem);

    awaitTask(m_store->write("servers", json::array({storedServer("1", "a").toJson(), bad})));
    try {
        (void)m_storage->getAllServers();
        QFAIL("A list with an invalid entry was read");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().startsWith(QStringLiteral("Invalid server record: ")),
                 qPrintable(failure.message()));
        QVERIFY2(failure.message().contains(problem), qPrintable(failure.message()));
    }
    // A lookup by id reads only the entry it finds.
    QCOMPARE(m_storage->getServer(QStringLiteral("1")).name, QStringLiteral("a"));

    awaitTask(m_store->write("servers", json::array({bad, storedServer("1", "a").toJson()})));
    QVERIFY_THROWS_EXCEPTION(Failure, m_storage->getAllServers());
}

void TestStorageService::commandHistoryIsCappedNewestFirst()
{
    // A full history as earlier saves leave it, newest first, written in one go: a thousand
    // saves would each sync the whole store to disk.
    json full = json::array();
    for (int i = StorageService::commandHistoryLimit - 1; i >= 0; --i)
        full.push_back(command(std::to_string(i)).toJson());
    awaitTask(m_store->write("commands", std::move(full)));
    awaitTask(m_storage->saveCommand(command(std::to_string(StorageService::commandHistoryLimit))));
    const QList<CommandModel> commands = m_storage->getAllCommands();
    QCOMPARE(int(commands.size()), StorageService::commandHistoryLimit);
    QCOMPARE(commands.front().id, QStringLiteral("1000"));
    QCOMPARE(commands.back().id, QStringLiteral("1"));
}

void TestStorageService::typedRecordsKeepTheStoredText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("shortcut")
        << "shortcuts"
        << R"([{"id":"1700000000100","name":"uptime","command":"uptime","category":"General",)"
           R"("description":null,"iconCodePoint":null,"createdAt":"2024-01-02T03:04:05.000",)"
           R"("order":0}])";
    QTest::newRow("shortcuts with every field")
        << "shortcuts"
        << R"([{"id":"1700000000101","name":"logs","command":"journalctl -n 50 | grep \"x\"",)"
           R"("category":"System","description":"Last lines","iconCodePoint":"58837",)"
           R"("createdAt":"2024-01-02T03:04:05.123","order":3},)"
           R"({"id":"1700000000102","name":"disk","command":"df -h","category":"Custom",)"
           R"("description":null,"iconCodePoint":null,"createdAt":"2024-01-03T00:00:00.000",)"
           R"("order":1}])";
    QTest::newRow("commands, newest first")
        << "commands"
        << R"([{"id":"1700000000201","serverId":"1700000000001","command":"ls -la",)"
           R"("output":"total 0\n","executedAt":"2024-01-02T03:04:06.500","duration":12,)"
           R"("exitCode":0,"isSuccess":true},)"
           R"({"id":"1700000000200","serverId":"1700000000002","command":"false","output":"",)"
           R"("executedAt":"2024-01-02T03:04:05.000","duration":0,"exitCode":1,)"
           R"("isSuccess":false}])";
}

// Shortcuts and commands come out typed and go back as records, yet the stored text stays what
// earlier versions wrote, key names and order included: stores and backups are read by them too.
void TestStorageService::typedRecordsKeepTheStoredText()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    const std::string name = key.toStdString();
    awaitTask(m_store->write(name, json::parse(text.toStdString())));

    // Written back one record at a time, as the screens save them.
    if (key == QLatin1String("shortcuts")) {
        const QList<ShortcutModel> read = m_storage->getAllShortcuts();
        awaitTask(m_store->remove(name));
        for (const ShortcutModel &record : read)
            awaitTask(m_storage->saveShortcut(record));
    } else {
        const QList<CommandModel> read = m_storage->getAllCommands();
        awaitTask(m_store->remove(name));
        for (auto record = read.crbegin(); record != read.crend(); ++record)
            awaitTask(m_storage->saveCommand(*record));
    }
    QCOMPARE(QString::fromStdString(m_store->value(name).dump()), text);
    reopen();
    QCOMPARE(QString::fromStdString(m_store->value(name).dump()), text);
}

// A list with an entry that is not a record is read whole or not at all, yet every entry still
// counts, and one with an identifier can still be deleted by it.
void TestStorageService::unreadableRecordsStillCountAndDelete()
{
    awaitTask(m_store->write(
        "shortcuts",
        json::array({shortcut("1").toJson(), json{{"id", "2"}, {"name", 3}}, json("junk")})));
    awaitTask(m_store->write("commands", json::array({json{{"id", "9"}}, command("8").toJson()})));

    QVERIFY_THROWS_EXCEPTION(Failure, m_storage->getAllShortcuts());
    QVERIFY_THROWS_EXCEPTION(Failure, m_storage->getAllCommands());
    QCOMPARE(m_storage->shortcutRecordCount(), 3);
    QCOMPARE(m_storage->commandRecordCount(), 2);
    QCOMPARE(m_storage->shortcutIds(), QStringList({"1", "2"}));

    awaitTask(m_storage->deleteShortcut(QStringLiteral("2")));
    QCOMPARE(m_storage->shortcutRecordCount(), 2);
    QCOMPARE(m_storage->shortcutIds(), QStringList({"1"}));
    QVERIFY_THROWS_EXCEPTION(Failure, m_storage->getAllShortcuts());
}

void TestStorageService::preferencesStartEmptyAndMerge()
{
    QVERIFY(m_storage->getAllPreferences().is_object());
    QVERIFY(m_storage->getAllPreferences().empty());
    awaitTask(m_storage->savePreference(QStringLiteral("dark_mode"), true));
    awaitTask(m_storage->savePreference(QStringLiteral("terminal_font_size"), 14));
    const json preferences = m_storage->getAllPreferences();
    QCOMPARE(preferences["dark_mode"].get<bool>(), true);
    QCOMPARE(preferences["terminal_font_size"].get<int>(), 14);
}

void TestStorageService::clearAllDataRemovesEverything()
{
    awaitTask(m_storage->saveServer(storedServer("1", "a")));
    awaitTask(m_storage->saveShortcut(shortcut("s")));
    awaitTask(m_storage->saveCommand(command("c")));
    awaitTask(m_storage->savePreference(QStringLiteral("dark_mode"), true));
    awaitTask(m_store->write("user_data", json{{"email", "a@b"}}));
    awaitTask(m_storage->clearAllData());
    QVERIFY(m_storage->getAllServers().empty());
    QVERIFY(m_storage->getAllShortcuts().empty());
    QVERIFY(m_storage->getAllCommands().empty());
    QVERIFY(m_storage->getAllPreferences().empty());
    QVERIFY(m_storage->getStoredUser().is_null());
    reopen();
    QVERIFY(m_storage->getAllServers().empty());
}

void TestStorageService::initCreatesDocumentFolders()
{
    m_storage->onInit();
    const QString docs = m_dir->filePath(QStringLiteral("Documents"));
    QTRY_VERIFY(QDir(docs + QStringLiteral("/exports")).exists());
    QTRY_VERIFY(QDir(docs + QStringLiteral("/backups")).exists());
}

void TestStorageService::writesSurviveReopen()
{
    awaitTask(m_storage->saveServer(storedServer("7", "kept")));
    reopen();
    QCOMPARE(m_storage->getServer(QStringLiteral("7")).name, QStringLiteral("kept"));
    QVERIFY(m_store->recoveryNote().isEmpty());
}

void TestStorageService::unreadableStoreIsKeptAside()
{
    m_storage.reset();
    m_store.reset();
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("data"))));
    QFile file(storePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"servers\": [ {\"id\": ");
    file.close();

    reopen();
    QVERIFY(m_storage->getAllServers().empty());
    QVERIFY(m_store->recoveryNote().contains(QStringLiteral("kept aside")));
    const QStringList aside = QDir(m_dir->filePath(QStringLiteral("data")))
                                  .entryList({QStringLiteral("store.json.unreadable-*")});
    // Named by the time it was found.
    QCOMPARE(aside, QStringList{QStringLiteral("store.json.unreadable-20240315-103005")});
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("data/") + aside.first())),
             QByteArray("{\"servers\": [ {\"id\": "));
}

void TestStorageService::unreadableStoreThatCannotBeKeptAsideIsNeverWritten()
{
    m_storage.reset();
    m_store.reset();
    const QString data = m_dir->filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    const QByteArray broken("{\"servers\": [ {\"id\": ");
    QFile file(storePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(broken);
    file.close();
    // Something already holds the name the file would be kept aside under, so the move fails
    // (as it would in a folder the user may not change).
    const QString aside = storePath() + QStringLiteral(".unreadable-20240315-103005");
    QVERIFY(QDir().mkpath(aside + QStringLiteral("/taken")));

    reopen();
    QVERIFY(!m_store->isWritable());
    QVERIFY(m_storage->getAllServers().empty());
    const QString note = m_store->recoveryNote();
    QVERIFY2(note.contains(QStringLiteral("nor kept aside")), qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("Nothing will be saved")), qPrintable(note));

    // Every write fails and says why; the file the user was told about stays as it was.
    try {
        awaitTask(m_storage->saveServer(storedServer("1", "new")));
        QFAIL("a write to a store that could not be kept aside succeeded");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(QStringLiteral("could not be read")),
                 qPrintable(failure.message()));
    }
    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(m_storage->savePreference("dark", true)));
    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(m_storage->clearAllData()));
    QVERIFY(m_storage->getAllServers().empty());
    QCOMPARE(readFile(storePath()), broken);
    QVERIFY(QFileInfo(aside).isDir());

    // Once the way is clear, the next start keeps it aside and writes again.
    QVERIFY(QDir(aside).removeRecursively());
    reopen();
    QVERIFY(m_store->isWritable());
    QVERIFY(m_store->recoveryNote().contains(QStringLiteral("kept aside as")));
    QCOMPARE(readFile(aside), broken);
    awaitTask(m_storage->saveServer(storedServer("1", "new")));
    QCOMPARE(ids(m_storage->getAllServers()), QStringList{QStringLiteral("1")});
}

void TestStorageService::interruptedWriteKeepsPreviousStore()
{
    awaitTask(m_storage->saveServer(storedServer("1", "before")));
    const QByteArray before = readFile(storePath());

    // A crash after the temporary file was written but before the rename leaves only a
    // stray temporary next to the store; the store itself must still be the previous one.
    QFile stray(storePath() + QStringLiteral(".XyZ123"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.write("{\"servers\": [{\"id\": \"1\", \"name\": \"half");
    stray.close();

    QCOMPARE(readFile(storePath()), before);
    reopen();
    QCOMPARE(m_storage->getServer(QStringLiteral("1")).name, QStringLiteral("before"));
    QVERIFY(m_store->recoveryNote().isEmpty());
}

void TestStorageService::failedDiskWriteReachesCaller()
{
    // A directory appearing where the store file goes makes the final rename fail.
    QVERIFY(QDir().mkpath(storePath()));
    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(m_storage->saveServer(storedServer("1", "a"))));
}

void TestStorageService::failedWriteChangesNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("write") << "write";
    QTest::newRow("remove") << "remove";
    QTest::newRow("erase") << "erase";
}

void TestStorageService::failedWriteChangesNothing()
{
    QFETCH(QString, change);
    awaitTask(m_store->write("kept", "before"));
    // A directory in place of the store file makes the final rename fail.
    QVERIFY(QFile::remove(storePath()));
    QVERIFY(QDir().mkpath(storePath()));

    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask([&] {
                                 if (change == QLatin1String("write"))
                                     return m_store->write("added", "lost");
                                 if (change == QLatin1String("remove"))
                                     return m_store->remove("kept");
                                 return m_store->erase();
                             }()));
    QCOMPARE(m_store->value("kept").dump(), json("before").dump());
    QVERIFY(!m_store->contains("added"));

    // Once the disk takes writes again, the next one does not carry the failed change along.
    QVERIFY(QDir(storePath()).removeRecursively());
    awaitTask(m_store->write("later", 1));
    reopen();
    QCOMPARE(m_store->value("kept").dump(), json("before").dump());
    QCOMPARE(m_store->value("later").dump(), json(1).dump());
    QVERIFY(!m_store->contains("added"));
}

void TestStorageService::overlappingWritesLandInOrder()
{
    // Started together, as two screens saving at once would; none waits for another.
    std::vector<QCoro::Task<>> writes;
    for (int i = 1; i <= 20; ++i) {
        writes.push_back(m_store->write("counter", i));
        writes.push_back(m_store->write("key" + std::to_string(i), i));
    }
    writes.push_back(m_store->remove("key20"));
    for (auto &write : writes)
        awaitTask(std::move(write));

    QCOMPARE(m_store->value("counter").dump(), json(20).dump());
    QCOMPARE(m_store->value("key19").dump(), json(19).dump());
    QVERIFY(!m_store->contains("key20"));
    reopen();
    QCOMPARE(m_store->value("counter").dump(), json(20).dump());
    QCOMPARE(m_store->value("key1").dump(), json(1).dump());
    QCOMPARE(m_store->value("key19").dump(), json(19).dump());
    QVERIFY(!m_store->contains("key20"));
}

void TestStorageService::storeIsPrivateToItsOwner_data()
{
    QTest::addColumn<bool>("oldStoreOpenToAll");
    QTest::addColumn<bool>("write");

    QTest::newRow("new store, written") << false << true;
    QTest::newRow("store open to all, opened") << true << false;
    QTest::newRow("store open to all, written") << true << true;
}

void TestStorageService::storeIsPrivateToItsOwner()
{
    QFETCH(bool, oldStoreOpenToAll);
    QFETCH(bool, write);
    const QString folder = m_dir->filePath(QStringLiteral("data"));
    if (oldStoreOpenToAll) {
        awaitTask(m_storage->saveServer(storedServer("1", "a")));
        m_storage.reset();
        m_store.reset();
        QVERIFY(QFile::setPermissions(storePath(), everyoneReads));
        QVERIFY(QFile::setPermissions(
            folder, everyoneReads | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        QCOMPARE(modeOf(storePath()), 0644);
        reopen();
    }
    if (write)
        awaitTask(m_storage->saveServer(storedServer("2", "b")));

    QCOMPARE(modeOf(storePath()), 0600);
    QCOMPARE(modeOf(folder), 0700);
    // The next write goes through a fresh temporary file: it must come out private as well.
    awaitTask(m_storage->savePreference(QStringLiteral("dark_mode"), true));
    QCOMPARE(modeOf(storePath()), 0600);
    QCOMPARE(modeOf(folder), 0700);
}

CORVANE_TEST_MAIN(TestStorageService)
#include "tst_storage_service.moc"
