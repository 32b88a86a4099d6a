#include "core/app/failure.h"
#include "core/records/storage_service.h"
#include "core/servers/server_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "core/storage/secure_store.h"
#include "core/sync/backend_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QDir>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using namespace corvane::test;
using json = nlohmann::ordered_json;

namespace {

// A keyring that writes down every removal and can refuse to remove one key.
class JournalSecureStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = entries.constFind(key);
        // An unknown key reads as nullopt.
        co_return it == entries.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        entries.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        // The key is logged before the refusal check, so a refused removal still shows in the
        // journal while its entry stays stored.
        removals.append(key);
        if (key == refusedKey)
            throw Failure(QStringLiteral("The keyring is locked"));
        entries.remove(key);
        co_return;
    }
    // Clearing everything is not logged in removals.
    QCoro::Task<> removeAll() override
    {
        entries.clear();
        co_return;
    }
    QCoro::Task<QStringList> keys() override { co_return entries.keys(); }

    // A QMap keeps its keys sorted, so tests can compare entries.keys() against a fixed
    // alphabetical list.
    QMap<QString, QString> entries;
    QStringList removals;
    // A test sets this to make remove() throw a Failure for that one key.
    QString refusedKey;
};

ServerModel server(const char *id, const char *name)
{
    // Every server shares host, port and user; the id is set after create() so tests choose ids,
    // duplicates included.
    ServerModel s = ServerModel::create(
        QString::fromLatin1(name), QStringLiteral("192.0.2.10"), 22, QStringLiteral("admin"));
    s.id = QString::fromLatin1(id);
    return s;
}

QStringList namesOf(const QList<ServerModel> &servers)
{
    QStringList names;
    for (const ServerModel &s : servers)
        names << s.name;
    return names;
}

QStringList stepKinds(const RecordingNavigator &navigator)
{
    QStringList kinds;
    for (const auto &step : navigator.steps)
        kinds << step.kind;
    return kinds;
}

} // namespace

class TestServerController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void addShowsTheServerAtOnceAndClosesThePage();
    void saveFlows_data();
    void saveFlows();
    void deleteRemovesTheRecordAndItsSecrets();
    void refusedSecretDeleteLeavesTheShownListAlone();
    void selectionSurvivesDeletingTheSelectedServer();
    void lookupByIdTakesTheFirstMatch();
    void syncedLoadShowsTheBackendList();
    void invalidStoredRecordKeepsTheListShown();
    void connectionTestReportsItsOutcome_data();
    void connectionTestReportsItsOutcome();
    void deleteAllDataGoesToTheBackend();

private:
    // Controllers built here share the fixture's storage, vault, navigator, toaster and dialogs,
    // so their effects show in the same recorders as m_controller's.
    std::unique_ptr<ServerController> makeController(ServerController::SshServiceFactory factory);
    QString storePath() const { return m_dir->filePath(QStringLiteral("data/store.json")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<JournalSecureStore> m_secrets;
    std::unique_ptr<EncryptionService> m_vault;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<StorageService> m_storage;
    // These three are plain members rather than pointers, so init clears them by assignment.
    RecordingNavigator m_navigator;
    RecordingToaster m_toaster;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<ServerController> m_controller;
};

void TestServerController::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The store file lives in the temporary folder; saveFlows later swaps it for a directory to
    // make writes fail.
    m_store = awaitTask(PreferenceStore::open(storePath()));
    m_secrets = std::make_unique<JournalSecureStore>();
    m_vault = std::make_unique<EncryptionService>(*m_secrets, QStringLiteral("key text"));
    m_backend = std::make_unique<FakeBackend>();
    // The keyring starts with the fake backend's accepted token and its origin, so the client's
    // requests reach the fake backend with that token.
    m_secrets->entries.insert(BackendClient::tokenOriginKey,
                              BackendClient::originOf(m_backend->baseUrl()));
    m_secrets->entries.insert(BackendClient::tokenKey, m_backend->acceptedToken);
    m_client = std::make_unique<BackendClient>(*m_secrets, m_backend->baseUrl());
    // Giving storage the client means local saves and deletes also send requests to the backend,
    // which the tests read through requestLines().
    m_storage = std::make_unique<StorageService>(
        *m_store, m_dir->filePath(QStringLiteral("Documents")), m_client.get(), *m_secrets);
    m_navigator = {};
    m_toaster = {};
    // Any attempt to build an SSH service from the default controller fails with this Failure.
    m_controller = makeController([](Dialogs &) -> std::unique_ptr<SSHService> {
        throw Failure(QStringLiteral("no SSH in this test"));
    });
}

void TestServerController::cleanup()
{
    // Requests started without being awaited must run their course before the client goes.
    QTRY_VERIFY(m_client->findChildren<QNetworkReply *>().isEmpty());
    // Teardown runs in reverse dependency order: the controller holds references to storage, the
    // vault and the keyring, and storage holds the client.
    m_controller.reset();
    m_storage.reset();
    m_client.reset();
    m_backend.reset();
    m_vault.reset();
    m_secrets.reset();
    m_store.reset();
    m_dir.reset();
}

std::unique_ptr<ServerController>
TestServerController::makeController(ServerController::SshServiceFactory factory)
{
    return std::make_unique<ServerController>(
        *m_storage, *m_vault, m_navigator, m_toaster, m_dialogs, std::move(factory));
}

void TestServerController::addShowsTheServerAtOnceAndClosesThePage()
{
    QSignalSpy loading(m_controller.get(), &ServerController::isLoadingChanged);
    QSignalSpy listed(m_controller.get(), &ServerController::serversChanged);

    // addServer takes the server straight into the list from the local store and notifies once.
    awaitTask(m_controller->addServer(server("1", "web")));

    QCOMPARE(namesOf(m_controller->servers()), QStringList({"web"}));
    QCOMPARE(listed.count(), 1);
    // Loading must go true then false exactly once around the save.
    QCOMPARE(loading.count(), 2);
    QCOMPARE(loading[0][0].toBool(), true);
    QCOMPARE(loading[1][0].toBool(), false);
    QVERIFY(!m_controller->isLoading());
    // Success closes the form page with a single back step.
    QCOMPARE(stepKinds(m_navigator), QStringList({"back"}));
    QCOMPARE(m_toaster.last(), QStringLiteral("Success|Server added successfully"));
    // Shown from the local store: the backend was only told about the save.
    QCOMPARE(m_backend->requestLines(), QStringList({"POST /api/user-data"}));
}

void TestServerController::saveFlows_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("diskFails");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("add") << false << false << "Success|Server added successfully"
                         << QStringList({"old", "new"});
    QTest::newRow("update") << true << false << "Success|Server updated successfully"
                            << QStringList({"renamed"});
    // Error toasts carry "Exception: " and then the error's text, which depends on the platform,
    // so only the prefix is compared.
    QTest::newRow("add fails") << false << true
                               << "Error|Failed to add server: Exception: " << QStringList({"old"});
    QTest::newRow("update fails") << true << true << "Error|Failed to update server: Exception: "
                                  << QStringList({"old"});
}

void TestServerController::saveFlows()
{
    QFETCH(bool, update);
    QFETCH(bool, diskFails);
    QFETCH(QString, toast);
    QFETCH(QStringList, shown);

    awaitTask(m_storage->saveServer(server("1", "old")));
    // loadServers reads the local store at once and is not awaited.
    m_controller->loadServers();
    if (diskFails) { // a directory where the store file goes makes the write fail
        QVERIFY(QFile::remove(storePath()));
        QVERIFY(QDir().mkpath(storePath()));
    }

    ServerModel changed = update ? server("1", "renamed") : server("2", "new");
    // Add and update are checked by the same assertions; only the toast text and the expected
    // names differ.
    const bool done = awaitTask(update ? m_controller->updateServer(changed)
                                       : m_controller->addServer(changed));

    QCOMPARE(done, !diskFails);
    QVERIFY2(m_toaster.last().startsWith(toast), qPrintable(m_toaster.last()));
    // Exactly one toast per save, whether it worked or failed.
    QCOMPARE(m_toaster.toasts.size(), 1);
    QCOMPARE(namesOf(m_controller->servers()), shown);
    QCOMPARE(stepKinds(m_navigator), diskFails ? QStringList() : QStringList({"back"}));
    QVERIFY(!m_controller->isLoading());
    // Success and error toasts alike are shown at the top with the neutral role.
    QCOMPARE(m_toaster.toasts.last().position, Toast::Position::Top);
    QCOMPARE(m_toaster.toasts.last().role, Toast::Role::Neutral);
    // A failed write leaves nothing behind in memory either: reading the list again still
    // shows what is on disk.
    m_controller->loadServers();
    QCOMPARE(namesOf(m_controller->servers()), shown);
}

void TestServerController::deleteRemovesTheRecordAndItsSecrets()
{
    awaitTask(m_storage->saveServer(server("1", "web")));
    awaitTask(m_storage->saveServer(server("2", "db")));
    // Each server gets the password, private-key and passphrase secrets, so deletion of one
    // server's secrets can be told apart from the other's.
    for (const char *id : {"1", "2"}) {
        for (const char *prefix : {"password_", "private_key_", "passphrase_"})
            awaitTask(m_vault->storeCredentials(QString::fromLatin1(prefix) + QLatin1String(id),
                                                QStringLiteral("secret")));
    }
    m_controller->loadServers();
    // Clearing the log leaves only the requests that the delete itself sends.
    m_backend->requests.clear();
    QSignalSpy loading(m_controller.get(), &ServerController::isLoadingChanged);

    awaitTask(m_controller->deleteServer(QStringLiteral("1")));

    QCOMPARE(namesOf(m_controller->servers()), QStringList({"db"}));
    // The removals come in this order, and the certificate is asked to be removed even though none
    // was stored.
    QCOMPARE(m_secrets->removals,
             QStringList({"password_1", "private_key_1", "passphrase_1", "certificate_1"}));
    // Only server 2's secrets and the client's token entries stay, listed in QMap order.
    QCOMPARE(
        m_secrets->entries.keys(),
        QStringList(
            {"auth_token", "auth_token_origin", "passphrase_2", "password_2", "private_key_2"}));
    QCOMPARE(m_toaster.last(), QStringLiteral("Success|Server deleted successfully"));
    // The confirmation dialog closed itself; nothing else is to be closed.
    QVERIFY(m_navigator.steps.isEmpty());
    QCOMPARE(m_backend->requestLines(), QStringList({"DELETE /api/user-data/1"}));
    // Loading toggles once around the delete, as it does for a save.
    QCOMPARE(loading.count(), 2);
}

void TestServerController::refusedSecretDeleteLeavesTheShownListAlone()
{
    awaitTask(m_storage->saveServer(server("1", "web")));
    m_controller->loadServers();
    m_secrets->refusedKey = QStringLiteral("private_key_1");

    awaitTask(m_controller->deleteServer(QStringLiteral("1")));

    QCOMPARE(m_toaster.last(),
             QStringLiteral("Error|Failed to delete server: Exception: The keyring is locked"));
    // The stored record is already gone while the shown list still has "web": a failed delete
    // leaves the list as it was before the call.
    QVERIFY(m_storage->getAllServers().empty());
    QCOMPARE(namesOf(m_controller->servers()), QStringList({"web"}));
    // Awaited one by one: the passphrase is not attempted after the key failed.
    QCOMPARE(m_secrets->removals, QStringList({"password_1", "private_key_1"}));
    QVERIFY(!m_controller->isLoading());
}

void TestServerController::selectionSurvivesDeletingTheSelectedServer()
{
    // Nothing is selected before any selectServer call.
    QVERIFY(!m_controller->selectedServerId());
    QVERIFY(!m_controller->selectedServer());
    awaitTask(m_storage->saveServer(server("1", "web")));
    awaitTask(m_storage->saveServer(server("2", "db")));
    m_controller->loadServers();
    QSignalSpy selection(m_controller.get(), &ServerController::selectedServerIdChanged);

    m_controller->selectServer(QStringLiteral("2"));
    QCOMPARE(selection.count(), 1);
    QCOMPARE(m_controller->selectedServer()->name, QStringLiteral("db"));

    awaitTask(m_controller->deleteServer(QStringLiteral("2")));
    // Deleting the selected server keeps its id and sends no signal, but selectedServer() now
    // resolves to nothing because the id is no longer in the list.
    QCOMPARE(m_controller->selectedServerId(), std::optional<QString>(QStringLiteral("2")));
    QVERIFY(!m_controller->selectedServer());
    QCOMPARE(selection.count(), 1);
}

void TestServerController::lookupByIdTakesTheFirstMatch()
{
    // Writing the raw array bypasses StorageService, so a duplicate id can be stored.
    awaitTask(m_store->write("servers",
                             json::array({server("1", "first").toJson(),
                                          server("2", "other").toJson(),
                                          server("1", "second").toJson()})));
    m_controller->loadServers();
    // Lookup scans the list in order and returns the first server with that id; an unknown id
    // gives null.
    QCOMPARE(m_controller->getServerById(QStringLiteral("1"))->name, QStringLiteral("first"));
    QVERIFY(!m_controller->getServerById(QStringLiteral("3")));
}

void TestServerController::syncedLoadShowsTheBackendList()
{
    awaitTask(m_storage->saveServer(server("1", "local")));
    // A backend item carries the record under "data", tagged with type and name.
    m_backend->items = {json{{"type", "server"},
                             {"name", "servers"},
                             {"data", server("7", "remote").toJson()},
                             {"localId", "7"}}};

    // Built by the registry, the controller starts the synced load itself.
    auto built = makeController({});
    QSignalSpy listed(built.get(), &ServerController::serversChanged);
    // onInit is not awaited; QTRY_COMPARE spins the event loop until the synced load reports the
    // new list.
    built->onInit();
    QTRY_COMPARE(listed.count(), 1);
    // The synced load shows the backend's list in place of the local one, so "local" is gone.
    QCOMPARE(namesOf(built->servers()), QStringList({"remote"}));

    awaitTask(m_controller->loadServersSynced());
    QCOMPARE(namesOf(m_controller->servers()), QStringList({"remote"}));
}

void TestServerController::invalidStoredRecordKeepsTheListShown()
{
    awaitTask(m_storage->saveServer(server("1", "web")));
    m_controller->loadServers();
    // The second record has only an id, which the controller's reading rejects as an invalid
    // server record.
    const json broken = json::array({server("1", "web").toJson(), json{{"id", "9"}}});
    awaitTask(m_store->write("servers", broken));
    // The backend returns the same invalid record, so the synced load fails as well.
    m_backend->items = {json{{"type", "server"}, {"name", "servers"}, {"data", {{"id", "9"}}}}};
    QSignalSpy listed(m_controller.get(), &ServerController::serversChanged);

    QVERIFY_THROWS_EXCEPTION(Failure, m_controller->loadServers());
    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(m_controller->loadServersSynced()));
    m_controller->onInit(); // the same failure, only logged
    // Stored, but the list could not be read back: reported as a failure all the same.
    QVERIFY(!awaitTask(m_controller->addServer(server("2", "db"))));

    // None of the failed loads replaced or announced the list, so "web" from the earlier load
    // stays shown.
    QCOMPARE(listed.count(), 0);
    QCOMPARE(namesOf(m_controller->servers()), QStringList({"web"}));
    QVERIFY2(m_toaster.last().startsWith(
                 QStringLiteral("Error|Failed to add server: Exception: Invalid server record")),
             qPrintable(m_toaster.last()));
    // The failed add does not close the page.
    QVERIFY(m_navigator.steps.isEmpty());
}

void TestServerController::connectionTestReportsItsOutcome_data()
{
    QTest::addColumn<bool>("serviceBuilds");
    QTest::addColumn<QString>("toast");

    QTest::newRow("nobody listening")
        << true << "Error|Connection failed: Exception: Failed to connect: ";
    QTest::newRow("service cannot be built")
        << false << "Error|Connection failed: Exception: no SSH service here";
}

void TestServerController::connectionTestReportsItsOutcome()
{
    QFETCH(bool, serviceBuilds);
    QFETCH(QString, toast);

    // Listening and closing again yields a local port with no listener, so the connection is
    // refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();
    SshSettings settings;
    // The known-hosts files point into the temporary folder, so the test never touches the user's
    // own files.
    settings.knownHostsFile = m_dir->filePath(QStringLiteral("known_hosts"));
    settings.userKnownHostsFile = m_dir->filePath(QStringLiteral("user_known_hosts"));
    // Counts factory calls; one connection test must build exactly one service.
    int built = 0;
    auto controller = makeController([&](Dialogs &dialogs) -> std::unique_ptr<SSHService> {
        ++built;
        if (!serviceBuilds)
            throw Failure(QStringLiteral("no SSH service here"));
        return std::make_unique<SSHService>(dialogs, settings);
    });
    QSignalSpy testing(controller.get(), &ServerController::isTestingChanged);

    const bool connected
        = awaitTask(controller->testConnection({.host = QStringLiteral("127.0.0.1"),
                                                .port = port,
                                                .username = QStringLiteral("admin"),
                                                .password = QStringLiteral("pw")}));

    QVERIFY(!connected);
    QVERIFY2(m_toaster.last().startsWith(toast), qPrintable(m_toaster.last()));
    QCOMPARE(built, 1);
    // isTesting goes on and off once around the attempt, whatever the outcome.
    QCOMPARE(testing.count(), 2);
    QVERIFY(!controller->isTesting());
    // No known-hosts file is written, since no host key was ever received.
    QVERIFY(!QFile::exists(settings.knownHostsFile));
    // A connection test saves nothing to storage.
    QVERIFY(m_storage->getAllServers().empty());
}

void TestServerController::deleteAllDataGoesToTheBackend()
{
    awaitTask(m_controller->addServer(server("1", "web")));
    // The delete-all call is not awaited; the QTRY checks below spin the event loop until the fake
    // backend has the request and has dropped its items.
    m_controller->deleteAllDataFromServer();
    QTRY_VERIFY(m_backend->requestLines().contains(
        QStringLiteral("DELETE /api/user-data/delete-all-by-user")));
    QTRY_VERIFY(m_backend->items.isEmpty());
    // Only the backend data goes: the shown list and local storage keep the server.
    QCOMPARE(namesOf(m_controller->servers()), QStringList({"web"}));
    QCOMPARE(m_storage->getAllServers().size(), 1);
}

CORVANE_TEST_MAIN(TestServerController)
#include "tst_server_controller.moc"
