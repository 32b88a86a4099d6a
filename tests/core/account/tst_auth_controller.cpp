/*
 * Tests the sign-in controller against real preference, storage, backend-client and auth services
 * that sit on fakes: a backend, an OAuth provider reached through a loopback browser, an in-memory
 * secret store, and recording navigator, toaster and dialogs. Each test builds a fresh Account,
 * drives the controller through awaitTask, then reads the recorders and the stores. From them it
 * checks routes, errors, toasts, logged lines and which records survived. The gate tests cover the
 * status check made from the splash page. The sign-in tests cover the Google flow, its failures
 * and the prompt before another account's records are erased. The sign-out tests cover complete
 * sign-out and a second request made while one runs.
 */
#include "core/account/auth_controller.h"
#include "core/account/auth_service.h"
#include "core/account/google_sign_in_service.h"
#include "core/app/route_names.h"
#include "core/records/storage_service.h"
#include "core/storage/preference_store.h"
#include "core/sync/backend_client.h"
#include "support/await_task.h"
#include "support/category_log.h"
#include "support/fake_backend.h"
#include "support/fake_oauth_provider.h"
#include "support/free_port.h"
#include "support/loopback_browser.h"
#include "support/memory_secure_store.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using namespace corvane::test;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// One installation with a backend: the stores, the fakes and the controller over them.
struct Account
{
    // localMode goes straight to the controller; the gate treats it as needing no token at all.
    explicit Account(bool localMode = false)
    {
        store = awaitTask(PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
        client = std::make_unique<BackendClient>(secrets, backend.baseUrl());
        storage = std::make_unique<StorageService>(*store, dir.path(), client.get(), secrets);
        auth = std::make_unique<AuthService>(secrets, *storage, client.get());
        SignInSettings settings;
        settings.authorizationUrl = provider.authorizationUrl();
        settings.tokenUrl = provider.tokenUrl();
        settings.clientId = provider.clientId;
        settings.clientSecret = provider.clientSecret;
        // The redirect port is taken free for each Account, and the provider's redirectUri is
        // built from the same port.
        settings.redirectPort = freePort();
        settings.timeout = 5s;
        provider.redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(settings.redirectPort);
        // The provider hands out the token the fake backend accepts, so by default the sign-in
        // exchange succeeds unless a test scripts the backend otherwise.
        provider.accessToken = backend.acceptedProviderToken;
        // The browser passes the authorization URL to the fake provider. The capture of this ties
        // the lambda to this Account object.
        browser.provider = [this](const QUrl &url) { return provider.authorize(url); };
        google = std::make_unique<GoogleSignInService>(settings, browser);
        // Every test starts on the splash page, so a stack of size 1 after the gate shows that the
        // splash entry was replaced rather than pushed over.
        navigator.stack.append({routes::splash, {}});
        controller = std::make_unique<AuthController>(
            *auth, google.get(), AuthController::Ports{navigator, toaster, &dialogs}, localMode);
        // With no pause, sign-out finishes at once; only secondSignOutWhileOneRunsDoesNothing
        // lengthens it to keep one running.
        controller->setSignOutPause(0ms);
    }

    // Members are destroyed in reverse order: the controller goes first, before the services it
    // refers to, and the directory goes last, after the store written into it.
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;
    MemorySecureStore secrets;
    FakeBackend backend;
    FakeOAuthProvider provider;
    LoopbackBrowser browser;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<GoogleSignInService> google;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    ScriptedDialogs dialogs;
    std::unique_ptr<AuthController> controller;
};

} // namespace

// QtTest runs each slot in order and feeds every row of a _data slot to the test of the same name.
class TestAuthController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gateRoutes_data();
    void gateRoutes();
    void gateDoesNotPushTwice();
    void gateFailureLeavesUserOnSplash();

    void signInLeadsHome();
    void signInFailuresShowTheirText_data();
    void signInFailuresShowTheirText();
    void cancelledSignInSaysNothing();
    void signInAsAnotherAccountAsksFirst_data();
    void signInAsAnotherAccountAsksFirst();

    void completeSignOutClearsEverythingThenLeaves();
    void lockedKeyringKeepsTheUserSignedIn();
    void secondSignOutWhileOneRunsDoesNothing();
};

// token's null and empty values differ: null stores nothing, while the empty string is stored as a
// real but empty token. Both rows must still end on login.
void TestAuthController::gateRoutes_data()
{
    QTest::addColumn<bool>("localMode");
    QTest::addColumn<QString>("token"); // null: none stored
    QTest::addColumn<int>("meStatus");  // 0: the fake's own answer
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("local mode goes home")
        << true << QString() << 0 << routes::home << false << QStringList();
    QTest::newRow("no token signs in")
        << false << QString() << 0 << routes::login << false << QStringList();
    QTest::newRow("empty token signs in")
        << false << QStringLiteral("") << 0 << routes::login << false << QStringList();
    QTest::newRow("valid token goes home")
        << false << QStringLiteral("valid") << 0 << routes::home << true << QStringList();
    // With a 401 the stored session is dropped and the user goes to login, while a 500 keeps them
    // signed in and home. Both write the same log line apart from the status.
    QTest::newRow("401 ends the session")
        << false << QStringLiteral("valid") << 401 << routes::login << false
        << QStringList{QStringLiteral(
               "Fetch user error: Exception: Network error: GET /auth/me was answered with "
               "status 401")};
    QTest::newRow("500 still goes home")
        << false << QStringLiteral("valid") << 500 << routes::home << true
        << QStringList{QStringLiteral(
               "Fetch user error: Exception: Network error: GET /auth/me was answered with "
               "status 500")};
}

void TestAuthController::gateRoutes()
{
    QFETCH(bool, localMode);
    QFETCH(QString, token);
    QFETCH(int, meStatus);
    QFETCH(QString, expected);
    QFETCH(bool, loggedIn);
    QFETCH(QStringList, log);

    Account account(localMode);
    // One stored server lets the final check show that no gate outcome touches local records.
    awaitTask(account.store->write("servers", json::array({json{{"id", "1"}}})));
    // "valid" has the fake grant a real session into the secrets, and any other non-null text is
    // stored raw as auth_token.
    if (token == QLatin1String("valid"))
        account.backend.grantSession(account.secrets);
    else if (!token.isNull())
        account.secrets.entries.insert(QStringLiteral("auth_token"), token);
    // A status of 0 leaves the fake's default answer for /auth/me in place.
    if (meStatus != 0)
        account.backend.script(
            FakeBackend::meLine, meStatus, "{}", {{"Content-Type", "application/json"}});
    // Collects the lines logged under this category from here on, so setup is excluded.
    CategoryLog lines("corvane.account");

    awaitTask(account.controller->checkAuthStatus());
    // Exactly one navigation step, of kind "off", replaces the whole stack, which leaves a single
    // entry.
    QCOMPARE(account.navigator.steps.size(), 1);
    QCOMPARE(account.navigator.steps.first().kind, QStringLiteral("off"));
    QCOMPARE(account.navigator.currentRoute(), expected);
    QCOMPARE(account.navigator.stack.size(), 1); // the splash page is gone
    QCOMPARE(account.controller->isLoggedIn(), loggedIn);
    QCOMPARE(lines.lines(), log);
    // The user was asked for before going home, and only with a token.
    QCOMPARE(account.backend.requestLines().contains(FakeBackend::meLine),
             token == QLatin1String("valid") && !localMode);
    // The email is checked only when the fake answered with its own user; a 500 is logged in too,
    // but with no user to read.
    if (loggedIn && meStatus == 0)
        QCOMPARE(account.controller->user()->email,
                 std::optional<QString>(QStringLiteral("zoz@example.com")));
    // Whatever the answer, the local records stay.
    QCOMPARE(account.store->value("servers").size(), 1u);
}

void TestAuthController::gateDoesNotPushTwice()
{
    // Local mode with home already on the stack must not navigate again.
    Account account(true);
    account.navigator.stack = {{routes::home, {}}};
    awaitTask(account.controller->checkAuthStatus());
    QVERIFY(account.navigator.steps.isEmpty());
}

void TestAuthController::gateFailureLeavesUserOnSplash()
{
    Account account;
    // A failing secret store makes the status check throw. The user then stays on splash, with one
    // "Auth status error" line.
    account.secrets.failing = true;
    CategoryLog lines("corvane.account");
    awaitTask(account.controller->checkAuthStatus());
    QVERIFY(account.navigator.steps.isEmpty());
    QCOMPARE(lines.lines().size(), 1);
    QVERIFY(lines.lines().first().startsWith(QStringLiteral("Auth status error: Exception: ")));
}

void TestAuthController::signInLeadsHome()
{
    Account account;
    account.navigator.stack = {{routes::login, {}}};
    QSignalSpy loading(account.controller.get(), &AuthController::isLoadingChanged);
    awaitTask(account.controller->signInWithGoogle());

    QCOMPARE(account.provider.problems, QStringList());
    QCOMPARE(account.controller->errorMessage(), std::nullopt);
    QVERIFY(account.controller->isLoggedIn());
    QCOMPARE(account.controller->user()->firstName, std::optional<QString>(QStringLiteral("Zoz")));
    QCOMPARE(account.navigator.currentRoute(), routes::home);
    QCOMPARE(account.navigator.stack.size(), 1);
    // isLoadingChanged fires twice, once on and once off, and loading ends false.
    QCOMPARE(loading.size(), 2);
    QVERIFY(!account.controller->isLoading());
    // The backend saw only the sign-in request: no /auth/me call follows a fresh sign-in.
    QCOMPARE(account.backend.requestLines(), QStringList{FakeBackend::signInLine});
    // Neither the provider nor anyone else ever saw the session token.
    QVERIFY(account.provider.authorizationHeaders().isEmpty());
    QVERIFY(account.backend.authorizationHeaders().isEmpty());
}

void TestAuthController::signInFailuresShowTheirText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    // A refusal without a message falls back to "Login failed", while one with a message shows the
    // server's text. A 503 is reported as a network error naming the request.
    QTest::newRow("refused without message")
        << 200 << QByteArray(R"({"success":false})")
        << QStringLiteral("Exception: Login error: Exception: Login failed");
    QTest::newRow("refused with message")
        << 200 << QByteArray(R"({"success":false,"message":"Account disabled"})")
        << QStringLiteral("Exception: Login error: Exception: Account disabled");
    QTest::newRow("server error")
        << 503 << QByteArray("{}")
        << QStringLiteral(
               "Exception: Network error: POST /auth/google-login was answered with status 503");
}

void TestAuthController::signInFailuresShowTheirText()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    Account account;
    account.navigator.stack = {{routes::login, {}}};
    account.backend.script(
        FakeBackend::signInLine, status, body, {{"Content-Type", "application/json"}});
    CategoryLog lines("corvane.account");

    awaitTask(account.controller->signInWithGoogle());
    // The same text is shown as the error and logged after "Google sign in error: ", and no
    // navigation happens.
    QCOMPARE(account.controller->errorMessage(), std::optional<QString>(shown));
    QCOMPARE(lines.lines(), QStringList{QStringLiteral("Google sign in error: ") + shown});
    QVERIFY(!account.controller->isLoggedIn());
    QVERIFY(!account.controller->isLoading());
    QVERIFY(account.navigator.steps.isEmpty());

    // A new attempt clears the error first; the close icon clears it too.
    account.backend.script(FakeBackend::signInLine, 200, R"({"success":false})", {});
    // The retry fires errorMessageChanged twice: once clearing the old error, once setting the new
    // one.
    QSignalSpy errors(account.controller.get(), &AuthController::errorMessageChanged);
    awaitTask(account.controller->signInWithGoogle());
    QCOMPARE(errors.size(), 2);
    account.controller->clearError();
    QCOMPARE(account.controller->errorMessage(), std::nullopt);
}

void TestAuthController::cancelledSignInSaysNothing()
{
    Account account;
    // A denied consent is a cancellation: no request reaches the backend and no error is shown.
    account.provider.consent = FakeOAuthProvider::Consent::Deny;
    awaitTask(account.controller->signInWithGoogle());
    QCOMPARE(account.controller->errorMessage(), std::nullopt);
    QVERIFY(!account.controller->isLoading());
    QVERIFY(account.backend.requests.isEmpty());
    QVERIFY(account.navigator.steps.isEmpty());
}

void TestAuthController::signInAsAnotherAccountAsksFirst_data()
{
    // A cancelled row has one answer because the backup question is never asked; the test checks
    // this by comparing asked.size() with answers.size().
    QTest::addColumn<QList<bool>>("answers"); // erase?, then keep a backup?
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("backedUp");
    QTest::newRow("cancelled") << QList<bool>{false} << false << false;
    QTest::newRow("erased without a backup") << QList<bool>{true, false} << true << false;
    QTest::newRow("erased after a backup") << QList<bool>{true, true} << true << true;
}

// The records of the account that used this computer before are erased only once the user,
// told what they are, agreed; a backup file is offered and its path shown. Cancelled, nothing
// changes and the new account is not signed in.
void TestAuthController::signInAsAnotherAccountAsksFirst()
{
    QFETCH(QList<bool>, answers);
    QFETCH(bool, signedIn);
    QFETCH(bool, backedUp);
    Account account;
    account.navigator.stack = {{routes::login, {}}};
    // "id:7" marks the records as another account's, which makes sign-in ask before continuing.
    // Two servers, one shortcut and one command are counted in the message as "2 servers, 1
    // shortcut and 1 history entry".
    awaitTask(account.store->write("session_owner", "id:7"));
    awaitTask(account.store->write(
        "servers",
        json::array({json{{"id", "1"}, {"name", "a"}}, json{{"id", "2"}, {"name", "b"}}})));
    awaitTask(account.store->write("shortcuts", json::array({json{{"id", "s1"}}})));
    awaitTask(account.store->write("commands", json::array({json{{"id", "c1"}}})));
    // A saved password lets the test see whether secrets were erased along with the records.
    account.secrets.entries.insert(QStringLiteral("password_1"), QStringLiteral("cw=="));
    account.dialogs.confirmAnswers.assign(answers.cbegin(), answers.cend());

    awaitTask(account.controller->signInWithGoogle());

    QCOMPARE(account.dialogs.asked.first(), QStringLiteral("Sign in as another account?"));
    QCOMPARE(account.dialogs.confirmMessages.first(),
             QStringLiteral("The data on this computer belongs to another account. Signing in "
                            "as zoz@example.com erases it from this computer: 2 servers, 1 "
                            "shortcut and 1 history entry, with the saved passwords and keys."));
    QCOMPARE(account.dialogs.asked.size(), answers.size());
    QCOMPARE(account.controller->isLoggedIn(), signedIn);
    QCOMPARE(account.controller->errorMessage(), std::nullopt);
    // Servers and the saved password disappear exactly when sign-in went ahead.
    QCOMPARE(account.store->value("servers").is_null(), signedIn);
    QCOMPARE(account.secrets.entries.contains(QStringLiteral("password_1")), !signedIn);
    QCOMPARE(awaitTask(account.auth->isLoggedIn()), signedIn);
    // When cancelled, the owner mark, the login route and the Google token's emptiness show
    // nothing was kept from the attempt, and one info toast says so.
    if (!signedIn) {
        QCOMPARE(account.store->value("session_owner").dump(), json("id:7").dump());
        QCOMPARE(account.navigator.currentRoute(), routes::login);
        QCOMPARE(account.toaster.last(),
                 QStringLiteral("Info|Not signed in: the data on this computer was kept"));
        QVERIFY(account.google->token().isEmpty());
        return;
    }
    QCOMPARE(account.navigator.currentRoute(), routes::home);
    // Backups are written into the store's directory as records-backup-*.json; exactly one exists
    // only when the user asked for it.
    const QStringList backups
        = QDir(account.dir.path())
              .entryList({QStringLiteral("records-backup-*.json")}, QDir::Files);
    QCOMPARE(backups.size(), backedUp ? 1 : 0);
    if (backedUp) {
        const QString path = account.dir.filePath(backups.first());
        // The toast carries the backup's full path, and the file holds the shortcuts among the
        // saved records.
        QCOMPARE(account.toaster.last(),
                 QStringLiteral("Backup kept|The previous records were saved to %1").arg(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("\"shortcuts\""));
    } else {
        QVERIFY(account.toaster.toasts.isEmpty());
    }
}

void TestAuthController::completeSignOutClearsEverythingThenLeaves()
{
    Account account;
    // serverCall with the accepted token signs in. The steps it made are cleared so only
    // sign-out's navigation is counted.
    awaitTask(account.controller->serverCall(account.backend.acceptedProviderToken));
    awaitTask(account.store->write("servers", json::array({json{{"id", "1"}}})));
    account.secrets.entries.insert(QStringLiteral("password_1"), QStringLiteral("cw=="));
    account.navigator.steps.clear();
    QSignalSpy signingOut(account.controller.get(), &AuthController::isSigningOutChanged);

    // A successful sign-out empties every secret and the stored servers and user data, flips
    // isSigningOut on and off, moves once to login and shows no toast.
    QVERIFY(awaitTask(account.controller->signOutCompletely()));
    QVERIFY(account.secrets.entries.isEmpty());
    QVERIFY(account.store->value("servers").is_null());
    QVERIFY(account.store->value("user_data").is_null());
    QVERIFY(!account.controller->isLoggedIn());
    QCOMPARE(account.controller->user(), std::nullopt);
    QCOMPARE(signingOut.size(), 2);
    QCOMPARE(account.navigator.steps.size(), 1);
    QCOMPARE(account.navigator.currentRoute(), routes::login);
    QVERIFY(account.toaster.toasts.isEmpty());
}

void TestAuthController::lockedKeyringKeepsTheUserSignedIn()
{
    Account account;
    awaitTask(account.controller->serverCall(account.backend.acceptedProviderToken));
    account.navigator.steps.clear();
    // A failing keyring makes sign-out return false with one Error toast, leaving the user,
    // user_data and route untouched.
    account.secrets.failing = true;

    QVERIFY(!awaitTask(account.controller->signOutCompletely()));
    QCOMPARE(account.toaster.toasts.size(), 1);
    QCOMPARE(account.toaster.toasts.first().title, QStringLiteral("Error"));
    QVERIFY(account.toaster.toasts.first().message.startsWith(
        QStringLiteral("Failed to sign out: Exception: ")));
    QVERIFY(account.controller->isLoggedIn());
    QVERIFY(!account.controller->isSigningOut());
    QVERIFY(account.store->value("user_data").is_object());
    QVERIFY(account.navigator.steps.isEmpty());
}

void TestAuthController::secondSignOutWhileOneRunsDoesNothing()
{
    Account account;
    // The 200 ms pause keeps the first sign-out running, so the second call returns false at once
    // without navigating, and only the first call's single step is recorded.
    account.controller->setSignOutPause(200ms);
    auto first = account.controller->signOutCompletely();
    QVERIFY(account.controller->isSigningOut());
    QVERIFY(!awaitTask(account.controller->signOutCompletely()));
    QVERIFY(awaitTask(std::move(first)));
    QCOMPARE(account.navigator.steps.size(), 1);
}

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
CORVANE_TEST_MAIN(TestAuthController)
#include "tst_auth_controller.moc"
