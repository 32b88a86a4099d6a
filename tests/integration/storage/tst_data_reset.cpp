// "Clear Everything" against the real keyring of the test servers and the fake backend.
#include "core/history/history_controller.h"
#include "core/records/storage_service.h"
#include "core/servers/server_controller.h"
#include "core/settings/data_reset.h"
#include "core/shortcuts/shortcut_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/keychain_secure_store.h"
#include "core/storage/preference_store.h"
#include "core/sync/backend_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using namespace corvane::test;
using json = nlohmann::ordered_json;

namespace {

// Each pattern takes a server id for %1; "password_%1" with 1700000000001 gives
// "password_1700000000001". Three servers times four patterns make the 12 keys the tests count.
const QStringList secretPatterns
    = {"password_%1", "private_key_%1", "passphrase_%1", "mysql_%1_password"};

// An installation with three servers (every secret of each in the keyring), two shortcuts, a
// command in the history and a preference; signed in to the fake backend or in local mode.
struct Installation
{
    // A new UUID in the keyring name gives every installation its own entries in the real keyring.
    // When synced, the backend client holds the fake backend's accepted token; otherwise storage
    // gets a null client. The server controller's SSH factory returns no service, and the shortcut
    // controller gets a real one built on settings whose known-hosts file is in the temporary
    // directory.
    explicit Installation(bool synced)
        : keyring(QStringLiteral("Corvane test %1").arg(QUuid::createUuid().toString()))
    {
        store = awaitTask(PreferenceStore::open(storePath()));
        if (synced) {
            client = std::make_unique<BackendClient>(keyring, backend.baseUrl());
            awaitTask(client->storeToken(backend.acceptedToken));
        }
        storage = std::make_unique<StorageService>(
            *store, dir.filePath(QStringLiteral("Documents")), client.get(), keyring);
        vault = std::make_unique<EncryptionService>(keyring, QStringLiteral("test key text"));
        ssh.knownHostsFile = dir.filePath(QStringLiteral("known_hosts"));
        servers = std::make_unique<ServerController>(
            *storage, *vault, navigator, toaster, dialogs, [](Dialogs &) {
                return std::unique_ptr<SSHService>();
            });
        shortcuts = std::make_unique<ShortcutController>(
            toaster, *storage, *vault, std::make_unique<SSHService>(dialogs, ssh));
        history = std::make_unique<HistoryController>(toaster, clipboard, *storage);
    }

    QString storePath() const { return dir.filePath(QStringLiteral("store.json")); }

    // Every server stores all four secrets in the vault, and its record holds only the secret
    // marker in the password, key and passphrase fields. The parsed creation date is dereferenced,
    // so that text must parse.
    void fill()
    {
        for (const char *id : {"1700000000001", "1700000000002", "1700000000003"}) {
            const QString serverId = QString::fromLatin1(id);
            for (const QString &pattern : secretPatterns)
                awaitTask(vault->storeCredentials(pattern.arg(serverId), QStringLiteral("s3cret")));
            ServerModel server;
            server.id = serverId;
            server.name = QStringLiteral("srv-") + serverId;
            server.host = QStringLiteral("192.0.2.7");
            server.username = QStringLiteral("root");
            server.password = ServerModel::secretMarker;
            server.privateKey = ServerModel::secretMarker;
            server.privateKeyPassphrase = ServerModel::secretMarker;
            server.createdAt = *IsoDateTime::parse(QStringLiteral("2024-03-05T07:08:09.123"));
            awaitTask(storage->saveServer(server));
        }
        for (const char *id : {"1700000000100", "1700000000101"})
            awaitTask(storage->saveShortcut(
                ShortcutModel::fromJson(json{{"id", id},
                                             {"name", "uptime"},
                                             {"command", "uptime"},
                                             {"category", "General"},
                                             {"description", nullptr},
                                             {"iconCodePoint", nullptr},
                                             {"createdAt", "2024-01-02T03:04:05.000"}})));
        awaitTask(storage->saveCommand(
            CommandModel::fromJson(json{{"id", "1700000000200"},
                                        {"serverId", "1700000000001"},
                                        {"command", "ls"},
                                        {"output", ""},
                                        {"executedAt", "2024-01-02T03:04:05.000"},
                                        {"duration", 12},
                                        {"exitCode", 0},
                                        {"isSuccess", true}})));
        awaitTask(storage->savePreference(QStringLiteral("dark_mode"), true));
        // The controllers load their lists so that the reset has in-memory lists to clear as well.
        servers->loadServers();
        shortcuts->loadShortcuts();
        history->loadHistory();
        // Toasts and backend requests from filling are dropped, so later checks see only what the
        // reset does.
        toaster.toasts.clear();
        backend.requests.clear();
    }

    // The callback captures this, so the returned DataReset must not outlive the installation.
    // Each call hands over the three current controllers.
    DataReset reset()
    {
        return DataReset(*storage, *vault, toaster, [this] {
            return DataReset::Lists{servers.get(), shortcuts.get(), history.get()};
        });
    }

    // Keys come in server order and then pattern order; a key is listed when its read gives a
    // value. An empty list means every secret is gone.
    QStringList secretsLeft()
    {
        QStringList left;
        for (const char *id : {"1700000000001", "1700000000002", "1700000000003"}) {
            for (const QString &pattern : secretPatterns) {
                const QString key = pattern.arg(QString::fromLatin1(id));
                if (awaitTask(keyring.read(key)))
                    left << key;
            }
        }
        return left;
    }

    // Members are built in declaration order and destroyed in reverse, so the keyring exists
    // before the constructor body runs. The controllers are destroyed before storage and the
    // store, and the temporary directory is removed last.
    QTemporaryDir dir;
    FakeBackend backend;
    KeychainSecureStore keyring;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<EncryptionService> vault;
    RecordingToaster toaster;
    RecordingNavigator navigator;
    RecordingClipboard clipboard;
    ScriptedDialogs dialogs;
    SshSettings ssh;
    std::unique_ptr<ServerController> servers;
    std::unique_ptr<ShortcutController> shortcuts;
    std::unique_ptr<HistoryController> history;
};

} // namespace

class TestDataReset final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clearsEverythingButSettings_data();
    void clearsEverythingButSettings();
    void failureShowsOneError();
};

// The same test runs once signed in to the fake backend and once in local mode.
void TestDataReset::clearsEverythingButSettings_data()
{
    QTest::addColumn<bool>("synced");
    QTest::newRow("signed in") << true;
    QTest::newRow("local mode") << false;
}

void TestDataReset::clearsEverythingButSettings()
{
    QFETCH(bool, synced);
    Installation app(synced);
    app.fill();
    // A deployment template on the backend, which clearing must not touch.
    app.backend.items.append(json{{"type", "script"},
                                  {"name", "deploy"},
                                  {"data", json{{"id", "1700000000300"}}},
                                  {"localId", "1700000000300"}});
    QCOMPARE(app.secretsLeft().size(), 12);
    QCOMPARE(app.servers->servers().size(), 3);
    // Signed in, every server and shortcut was mirrored.
    QCOMPARE(app.backend.items.size(), synced ? 6 : 1);

    QVERIFY(awaitTask(app.reset().clearEverything()));

    QCOMPARE(app.secretsLeft(), QStringList());
    QVERIFY(app.storage->getAllServers().isEmpty());
    QVERIFY(app.storage->getAllShortcuts().empty());
    QVERIFY(app.storage->getAllCommands().empty());
    QVERIFY(app.servers->servers().isEmpty());
    QVERIFY(app.history->commands().isEmpty());
    // Defaulting to false means a lost preference fails this check, so dark_mode must survive the
    // reset as true.
    QCOMPARE(app.storage->getAllPreferences().value("dark_mode", false), true);
    // What deleting each server and clearing the history say on their own, in that order.
    QStringList shown;
    for (const Toast &toast : std::as_const(app.toaster.toasts))
        shown << toast.title + u'|' + toast.message;
    QCOMPARE(shown,
             QStringList({"Success|Server deleted successfully",
                          "Success|Server deleted successfully",
                          "Success|Server deleted successfully",
                          "Success|Command history cleared"}));
    // The last toast must have the success role.
    QCOMPARE(app.toaster.toasts.last().role, Toast::Role::Success);

    if (synced) {
        // Five deletions: the three servers, then the two shortcuts. The command history sends no
        // request.
        QCOMPARE(app.backend.requestLines(),
                 QStringList({"DELETE /api/user-data/1700000000001",
                              "DELETE /api/user-data/1700000000002",
                              "DELETE /api/user-data/1700000000003",
                              "DELETE /api/user-data/1700000000100",
                              "DELETE /api/user-data/1700000000101"}));
        // The backend forgot the servers and shortcuts it was sent and kept the template.
        QCOMPARE(app.backend.items.size(), 1);
        QVERIFY(app.backend.items.first()["type"] == "script");
    } else {
        // In local mode the reset makes no request.
        QCOMPARE(app.backend.requestLines(), QStringList());
    }
}

// Local mode only, so the failure comes from the store and not from the backend.
void TestDataReset::failureShowsOneError()
{
    Installation app(false);
    app.fill();
    // A folder where the store file goes makes every write fail.
    QVERIFY(QFile::remove(app.storePath()));
    // A directory now stands at the store file's path.
    QVERIFY(QDir().mkpath(app.storePath()));

    // clearEverything reports the failure by returning false.
    QVERIFY(!awaitTask(app.reset().clearEverything()));

    QCOMPARE(app.toaster.toasts.size(), 1);
    QCOMPARE(app.toaster.last(), QStringLiteral("Error|Failed to clear data"));
    // Only one error toast, placed at the bottom.
    QCOMPARE(app.toaster.toasts.last().position, Toast::Position::Bottom);
    // The first server could not be deleted, so its secrets were kept with it.
    QCOMPARE(app.secretsLeft().size(), 12);
}

CORVANE_TEST_MAIN(TestDataReset)
#include "tst_data_reset.moc"
