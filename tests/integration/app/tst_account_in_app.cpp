/*
 * Runs the whole application against a fake backend, with a keyring service unique to each test,
 * and checks what reaches the backend and what is left in the keyring. init makes a temporary
 * folder and the keyring name. start builds an Application on a named data folder under that
 * temporary folder and awaits its start. grantSession, called before start, writes a session into
 * the keyring so the program comes up signed in. cleanup empties both keyring services that the
 * tests touch before the folder goes.
 */
#include "app/application.h"
#include "support/free_port.h"
#include "support/test_main.h"

#include "core/account/auth_controller.h"
#include "core/account/profile_controller.h"
#include "core/app/route_names.h"
#include "core/records/mirrored_server_item.h"
#include "core/records/storage_service.h"
#include "core/servers/server_controller.h"
#include "core/storage/encryption_service.h"
#include "core/storage/keychain_secure_store.h"
#include "core/sync/backend_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/fake_oauth_provider.h"
#include "support/loopback_browser.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/widgets/prompt_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <nlohmann/json.hpp>

using namespace corvane;
using corvane::test::awaitTask;
using corvane::test::FakeBackend;
using corvane::test::freePort;
using json = nlohmann::ordered_json;

namespace {

// Keeps the request lines whose method is exactly the given one, in the order they arrived,
// because the space after the method is part of the match; for "POST" a line "POST /api/user-data"
// is kept and a "DELETE …" line is not; the list is empty when no line matches.
QStringList linesStartingWith(const FakeBackend &backend, const QString &method)
{
    QStringList lines;
    for (const QString &line : backend.requestLines()) {
        if (line.startsWith(method + QLatin1Char(' ')))
            lines << line;
    }
    return lines;
}

} // namespace

// The whole program, offscreen, against the fake backend and the test keyring: what the user
// does on the screens reaches the backend, and comes back from it on the next start.
class TestAccountInApp final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void serversTravelToTheBackendAndBack();
    void localModeSendsNothing();
    void signInThenSignOutThroughTheScreens();

private:
    // config is taken by value, so the backend URL set here never reaches the caller's copy; a
    // browser, when given, is installed before the start runs and must outlive the returned
    // application.
    std::unique_ptr<app::Application> start(const QUrl &backendUrl,
                                            const QString &dataName,
                                            core::AppConfig config = {},
                                            core::Browser *browser = nullptr);
    // Stores a session for the backend in the program's keyring, as a sign-in would.
    void grantSession(const FakeBackend &backend);

    // Replaced in init and reset in cleanup, so every test starts on empty data folders.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A keyring service of its own, so parallel runs never see each other's entries.
    QString m_keyring;
};

void TestAccountInApp::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A fresh UUID in the service name keeps one run's tokens and secrets out of another's.
    m_keyring = QStringLiteral("Corvane account test %1").arg(QUuid::createUuid().toString());
}

void TestAccountInApp::cleanup()
{
    // Both services are emptied, the plain one that holds tokens and secrets and the " settings"
    // one that holds the scrambler key; otherwise entries would be left in the real keyring after
    // the temporary folder is gone.
    core::KeychainSecureStore credentials(m_keyring);
    awaitTask(credentials.removeAll());
    core::KeychainSecureStore settings(m_keyring + QStringLiteral(" settings"));
    awaitTask(settings.removeAll());
    m_dir.reset();
}

std::unique_ptr<app::Application> TestAccountInApp::start(const QUrl &backendUrl,
                                                          const QString &dataName,
                                                          core::AppConfig config,
                                                          core::Browser *browser)
{
    config.backendBaseUrl = backendUrl;
    // The data folder is dataName under the temporary folder, so two calls with different names
    // share the keyring but not the local store.
    app::AppPaths paths{m_dir->filePath(dataName), m_dir->path()};
    paths.keyringService = m_keyring;
    auto application = std::make_unique<app::Application>(*qApp, config, paths);
    if (browser)
        application->useBrowser(*browser);
    awaitTask(application->start());
    return application;
}

void TestAccountInApp::grantSession(const FakeBackend &backend)
{
    core::KeychainSecureStore credentials(m_keyring);
    // The origin is written next to the token and is derived from this backend's base URL, which
    // ties the granted token to this fake backend.
    awaitTask(credentials.write(core::BackendClient::tokenOriginKey,
                                core::BackendClient::originOf(backend.baseUrl())));
    awaitTask(credentials.write(core::BackendClient::tokenKey, backend.acceptedToken));
}

void TestAccountInApp::serversTravelToTheBackendAndBack()
{
    FakeBackend backend;
    grantSession(backend);
    core::ServerModel kept = core::ServerModel::create(
        QStringLiteral("web"), QStringLiteral("192.0.2.10"), 22, QStringLiteral("deploy"));
    {
        auto application = start(backend.baseUrl(), QStringLiteral("first"));
        auto &router = application->window().router();
        QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), core::routes::home, 10000);
        auto &servers = application->registry().find<core::ServerController>();
        auto &vault = application->registry().find<core::EncryptionService>();
        QTRY_VERIFY(!servers.isLoading());
        // Cleared only after the home screen and the initial load, so the checks below see just
        // the requests caused by the add.
        backend.requests.clear();

        // Added as the form does it: the secret scrambled into the vault first.
        kept.password = awaitTask(vault.storeCredentials(QStringLiteral("password_") + kept.id,
                                                         QStringLiteral("s3cret")));
        QVERIFY(awaitTask(servers.addServer(kept)));
        // Retried because the upload happens asynchronously after addServer has returned; exactly
        // one POST is expected.
        QTRY_COMPARE(linesStartingWith(backend, QStringLiteral("POST")),
                     QStringList{QStringLiteral("POST /api/user-data")});
        // The QTRY above has already proven that a POST exists, so posted is never the end
        // iterator here.
        const auto posted = std::find_if(backend.requests.cbegin(),
                                         backend.requests.cend(),
                                         [](const FakeBackend::Request &request) {
                                             return request.method == QLatin1String("POST");
                                         });
        // The record whole, its secret scrambled, never in the clear.
        QCOMPARE(posted->bodyJson().dump(), core::mirroredServerItem(kept).dump());
        QVERIFY(!posted->body.contains("s3cret"));
        QCOMPARE(posted->header("Authorization"), "Bearer " + backend.acceptedToken.toUtf8());

        core::ServerModel dropped = core::ServerModel::create(
            QStringLiteral("old"), QStringLiteral("192.0.2.11"), 22, QStringLiteral("root"));
        // Appending to kept's id gives dropped a known id that differs from kept's.
        dropped.id = kept.id + QStringLiteral("7");
        QVERIFY(awaitTask(servers.addServer(dropped)));
        // Cleared again so the DELETE comparison counts only what deleteServer sends.
        backend.requests.clear();
        awaitTask(servers.deleteServer(dropped.id));
        QCOMPARE(linesStartingWith(backend, QStringLiteral("DELETE")),
                 QStringList{QStringLiteral("DELETE /api/user-data/") + dropped.id});
        // Only kept is left on the backend after the delete.
        QCOMPARE(backend.items.size(), 1);
    }

    // Another start on an empty local store: the list comes back from the backend, and the
    // vault can open its secret.
    auto application = start(backend.baseUrl(), QStringLiteral("second"));
    // The keyring, and with it the granted session, is shared with the first start; only the local
    // store is new.
    QTRY_COMPARE_WITH_TIMEOUT(
        application->window().router().currentRoute(), core::routes::home, 10000);
    auto &servers = application->registry().find<core::ServerController>();
    QTRY_COMPARE(servers.servers().size(), 1);
    QCOMPARE(servers.servers().first().id, kept.id);
    QCOMPARE(servers.servers().first().name, QStringLiteral("web"));
    auto &vault = application->registry().find<core::EncryptionService>();
    // The whole awaitTask is evaluated again on every retry, because the secret can only be read
    // once the synced record has arrived.
    QTRY_COMPARE(awaitTask(vault.getCredentials(QStringLiteral("password_") + kept.id)),
                 std::optional<QString>(QStringLiteral("s3cret")));
}

void TestAccountInApp::localModeSendsNothing()
{
    FakeBackend backend;
    grantSession(backend);
    // An empty backend URL means local mode; the session is still granted, to show that a token
    // alone causes nothing to be sent.
    auto application = start(QUrl(), QStringLiteral("local"));
    QTRY_COMPARE_WITH_TIMEOUT(
        application->window().router().currentRoute(), core::routes::home, 10000);
    auto &servers = application->registry().find<core::ServerController>();
    core::ServerModel server = core::ServerModel::create(
        QStringLiteral("local"), QStringLiteral("192.0.2.12"), 22, QStringLiteral("root"));
    QVERIFY(awaitTask(servers.addServer(server)));
    awaitTask(servers.deleteServer(server.id));
    // Absence cannot be polled for, so a fixed wait gives any asynchronous request time to reach
    // the backend before the check.
    QTest::qWait(200);
    QVERIFY(backend.requests.isEmpty());
}

void TestAccountInApp::signInThenSignOutThroughTheScreens()
{
    FakeBackend backend;
    test::FakeOAuthProvider provider;
    // The provider hands out the access token that the backend accepts, so the exchange after
    // sign-in succeeds.
    provider.accessToken = backend.acceptedProviderToken;
    test::LoopbackBrowser browser;
    browser.provider = [&provider](const QUrl &url) { return provider.authorize(url); };
    core::AppConfig config;
    config.oauthAuthorizationUrl = provider.authorizationUrl();
    config.oauthTokenUrl = provider.tokenUrl();
    config.oauthClientId = provider.clientId;
    config.oauthClientSecret = provider.clientSecret;
    // The redirect port is taken free for each run, and the provider's expected redirect URI is
    // built from the same port, so the two match.
    config.oauthRedirectPort = freePort();
    provider.redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(config.oauthRedirectPort);

    auto application = start(backend.baseUrl(), QStringLiteral("screens"), config, &browser);
    auto &router = application->window().router();
    QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), core::routes::login, 10000);
    // Clicks the login page's button, found by its object name, as a user would.
    router.currentPage()->findChild<QPushButton *>(QStringLiteral("signInButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), core::routes::home, 10000);
    QCOMPARE(provider.problems, QStringList());
    // After sign-in the stack holds only home; the login page is no longer underneath.
    QCOMPARE(router.stack(), QStringList{core::routes::home});

    core::KeychainSecureStore keyring(m_keyring);
    QCOMPARE(awaitTask(keyring.read(core::BackendClient::tokenKey)),
             std::optional<QString>(backend.acceptedToken));
    auto &servers = application->registry().find<core::ServerController>();
    auto &vault = application->registry().find<core::EncryptionService>();
    core::ServerModel server = core::ServerModel::create(
        QStringLiteral("web"), QStringLiteral("192.0.2.10"), 22, QStringLiteral("deploy"));
    server.password = awaitTask(
        vault.storeCredentials(QStringLiteral("password_") + server.id, QStringLiteral("pw")));
    QVERIFY(awaitTask(servers.addServer(server)));
    QTRY_COMPARE(backend.items.size(), 1);

    // The profile's sign-out asks first, waits for the keyring, then leaves.
    auto &profile = application->registry().find<core::ProfileController>();
    QCOMPARE(profile.fullName(), QStringLiteral("Zoz Dozorovu"));
    profile.logout();
    ui::PromptDialog *dialog = nullptr;
    // The assignment sits inside the retried expression, and the doubled parentheses mark it as
    // intended, so dialog is set once the prompt appears.
    QTRY_VERIFY((dialog = application->window().findChild<ui::PromptDialog *>()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Sign Out"));
    dialog->confirmButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(router.currentRoute(), core::routes::login, 10000);

    // Checked in the keyring itself: no token, no secret; the scrambler's key stays.
    QCOMPARE(awaitTask(keyring.read(core::BackendClient::tokenKey)), std::nullopt);
    QCOMPARE(awaitTask(keyring.read(QStringLiteral("password_") + server.id)), std::nullopt);
    core::KeychainSecureStore settings(m_keyring + QStringLiteral(" settings"));
    // The scrambler key is in the " settings" service, and sign-out does not remove it.
    QVERIFY(awaitTask(settings.read(QStringLiteral("scrambler_key"))).has_value());
    QVERIFY(application->registry().find<core::StorageService>().getAllServers().isEmpty());
    QVERIFY(application->registry().find<core::StorageService>().getStoredUser().is_null());
    QVERIFY(!application->registry().find<core::AuthController>().isLoggedIn());

    // The session token reached the backend only.
    QVERIFY(provider.authorizationHeaders().isEmpty());
    for (const QByteArray &header : backend.authorizationHeaders())
        QCOMPARE(header, "Bearer " + backend.acceptedToken.toUtf8());
}

CORVANE_TEST_MAIN(TestAccountInApp)
#include "tst_account_in_app.moc"
