/*
 * Tests the sign-in service against an in-process fake backend, with every case built fresh by
 * init and torn down by cleanup. Each case gets its own temporary directory, preference store,
 * in-memory secure store, backend client, storage service and auth service. Cases run googleLogin,
 * fetchCurrentUser, isLoggedIn and logout synchronously through awaitTask. They then check what
 * the fake backend recorded, what reached the secure store and preference store, and whether the
 * storage service still wants an upload. Data-driven cases pair a scripted backend reply with the
 * exact failure text that failureOf extracts. Several cases first seed a local server with its
 * password, so erasing or keeping local records can be observed.
 */
#include "core/account/auth_service.h"
#include "core/account/session_ended.h"
#include "core/app/failure.h"
#include "core/records/storage_service.h"
#include "core/storage/preference_store.h"
#include "core/sync/backend_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/memory_secure_store.h"
#include "support/test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using namespace corvane::test;
using json = nlohmann::ordered_json;

// The backend exchanges of the sign-in, against the fake backend.
class TestAuthService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void signInKeepsTheSessionAndTheUser();
    void refusedSignInsSayWhy_data();
    void refusedSignInsSayWhy();
    void unreachableBackendIsANetworkError();
    void signInOfAnotherUserClearsTheLocalData_data();
    void signInOfAnotherUserClearsTheLocalData();
    void refreshStoresTheUser();
    void refreshAnsweredWith401EndsOnlyTheSession();
    void refreshFailures_data();
    void refreshFailures();
    void logoutWaitsForTheKeyringBeforeErasing();

private:
    void putLocalServer();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<MemorySecureStore> m_secrets;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<StorageService> m_storage;
    std::unique_ptr<AuthService> m_auth;
};

void TestAuthService::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The store file lives in the fresh temporary directory, so every case starts with an empty
    // preference store.
    m_store = awaitTask(PreferenceStore::open(m_dir->filePath(QStringLiteral("store.json"))));
    m_secrets = std::make_unique<MemorySecureStore>();
    m_backend = std::make_unique<FakeBackend>();
    // Client, storage service and auth service all share this one secure store instance, so the
    // tests read tokens and passwords straight from its entries.
    m_client = std::make_unique<BackendClient>(*m_secrets, m_backend->baseUrl());
    m_storage
        = std::make_unique<StorageService>(*m_store, m_dir->path(), m_client.get(), *m_secrets);
    m_auth = std::make_unique<AuthService>(*m_secrets, *m_storage, m_client.get());
}

void TestAuthService::cleanup()
{
    // Reset in the reverse order of init, so each object is destroyed before the objects that were
    // handed to its constructor.
    m_auth.reset();
    m_storage.reset();
    m_client.reset();
    m_backend.reset();
    m_secrets.reset();
    m_store.reset();
    m_dir.reset();
}

void TestAuthService::putLocalServer()
{
    // Seeds a record and a secret that the later checks expect to be erased together or kept
    // together.
    awaitTask(m_store->write("servers", json::array({json{{"id", "1"}, {"name", "web"}}})));
    m_secrets->entries.insert(QStringLiteral("password_1"), QStringLiteral("c2VjcmV0"));
}

void TestAuthService::signInKeepsTheSessionAndTheUser()
{
    // A new in-memory secure store holds no token, so nobody is signed in yet.
    QVERIFY(!awaitTask(m_auth->isLoggedIn()));
    const UserDTO user = awaitTask(m_auth->googleLogin(m_backend->acceptedProviderToken))->user;

    QCOMPARE(user.id, std::optional<qint64>(42));
    QCOMPARE(user.accessToken, std::optional<QString>(m_backend->acceptedToken));
    // Sign-in is a single POST carrying only the provider token as idToken, with no Authorization
    // header because no session exists yet.
    QCOMPARE(m_backend->requests.size(), 1);
    QCOMPARE(m_backend->requests.first().line(), FakeBackend::signInLine);
    QCOMPARE(m_backend->requests.first().bodyJson().dump(),
             json({{"idToken", m_backend->acceptedProviderToken.toStdString()}}).dump());
    QVERIFY(!m_backend->requests.first().hasHeader("Authorization"));

    // The token in the secure store, bound to this backend; the user without it in the store.
    QCOMPARE(m_secrets->entries.value(QStringLiteral("auth_token")), m_backend->acceptedToken);
    // The origin of the backend URL is kept next to the token.
    QCOMPARE(m_secrets->entries.value(QStringLiteral("auth_token_origin")),
             BackendClient::originOf(m_backend->baseUrl()));
    // Compared as one string, so field order and the explicit nulls for phone and avatarUrl are
    // part of the expectation, and accessToken must be absent.
    QCOMPARE(QString::fromStdString(m_store->value("user_data").dump()),
             QStringLiteral(R"({"id":42,"firstName":"Zoz","lastName":"Dozorovu",)"
                            R"("email":"zoz@example.com","phone":null,"role":"ADMIN",)"
                            R"("avatarUrl":null})"));
    QVERIFY(awaitTask(m_auth->isLoggedIn()));
    // A successful sign-in leaves the local records waiting for upload.
    QVERIFY(m_storage->isUploadPending());
    // The next request carries the new token.
    awaitTask(m_auth->fetchCurrentUser());
    // Only the current-user request appears, because the sign-in request carried no Authorization
    // header.
    QCOMPARE(m_backend->authorizationHeaders(),
             QList<QByteArray>{"Bearer " + m_backend->acceptedToken.toUtf8()});
}

void TestAuthService::refusedSignInsSayWhy_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    // Builds the expected text for a refused sign-in. For example, the row without a message
    // expects "Login error: Exception: Login failed".
    const auto login = [](const char *inner) {
        return QStringLiteral("Login error: Exception: ") + QString::fromUtf8(inner);
    };
    // A false success flag, a missing or non-text message, null data, and a missing or empty
    // accessToken all end in the generic "Login failed". A 201 is reported by its status. Only the
    // 500 row is a network error without the login prefix.
    QTest::newRow("success false with message")
        << 200 << QByteArray(R"({"success":false,"message":"Account disabled"})")
        << login("Account disabled");
    QTest::newRow("success false without message")
        << 200 << QByteArray(R"({"success":false})") << login("Login failed");
    QTest::newRow("message not text")
        << 200 << QByteArray(R"({"success":false,"message":7})") << login("Login failed");
    QTest::newRow("no data") << 200 << QByteArray(R"({"success":true,"data":null})")
                             << login("Login failed");
    QTest::newRow("no access token")
        << 200 << QByteArray(R"({"success":true,"data":{"id":1,"email":"a@b.c"}})")
        << login("Login failed");
    QTest::newRow("empty access token")
        << 200 << QByteArray(R"({"success":true,"data":{"id":1,"accessToken":""}})")
        << login("Login failed");
    QTest::newRow("201") << 201 << QByteArray(R"({"success":true,"data":{"accessToken":"t"}})")
                         << login("Failed to login: 201");
    QTest::newRow("array body") << 200 << QByteArray("[]") << login("Invalid response format");
    QTest::newRow("bad user record")
        << 200 << QByteArray(R"({"success":true,"data":{"email":5,"accessToken":"t"}})")
        << login("User field \"email\" is not text");
    QTest::newRow("server error")
        << 500 << QByteArray("{}")
        << QStringLiteral("Network error: POST /auth/google-login was answered with status 500");
}

void TestAuthService::refusedSignInsSayWhy()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    m_backend->script(
        FakeBackend::signInLine, status, body, {{"Content-Type", "application/json"}});
    QCOMPARE(failureOf(m_auth->googleLogin(QStringLiteral("provider token"))), message);
    // Nothing of a refused sign-in is kept.
    QVERIFY(m_secrets->entries.isEmpty());
    QVERIFY(m_store->value("user_data").is_null());
    QVERIFY(!m_storage->isUploadPending());
}

void TestAuthService::unreachableBackendIsANetworkError()
{
    // Listening on port 0 picks a free port, and closing it leaves a local address where
    // connections are refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    // A separate client and auth service point at the dead address but reuse the secure store and
    // storage service from init.
    BackendClient client(*m_secrets, nowhere);
    AuthService auth(*m_secrets, *m_storage, &client);
    // Only the prefix is fixed; the rest of the text is the transport error, which is not pinned
    // down here.
    QVERIFY(failureOf(auth.googleLogin(QStringLiteral("t")))
                .startsWith(QStringLiteral("Network error: POST /auth/google-login failed: ")));
}

void TestAuthService::signInOfAnotherUserClearsTheLocalData_data()
{
    using Switch = AuthService::AccountSwitch;
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("choice"); // -1: no question asked at all
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<bool>("backedUp");
    // An empty owner skips setSessionOwner. "id:42" matches the id the fake backend signs in, so
    // only "id:7" counts as another user.
    QTest::newRow("nobody signed in before")
        << QString() << int(Switch::cancel) << false << true << false << false;
    QTest::newRow("same user") << QStringLiteral("id:42") << int(Switch::cancel) << false << true
                               << false << false;
    QTest::newRow("another user, erased")
        << QStringLiteral("id:7") << int(Switch::erase) << true << true << true << false;
    QTest::newRow("another user, erased after a backup")
        << QStringLiteral("id:7") << int(Switch::eraseWithBackup) << true << true << true << true;
    QTest::newRow("another user, cancelled")
        << QStringLiteral("id:7") << int(Switch::cancel) << true << false << false << false;
    // Nobody to ask: the records are never erased unasked.
    QTest::newRow("another user, nobody asked")
        << QStringLiteral("id:7") << -1 << false << false << false << false;
}

void TestAuthService::signInOfAnotherUserClearsTheLocalData()
{
    QFETCH(QString, owner);
    QFETCH(int, choice);
    QFETCH(bool, asked);
    QFETCH(bool, signedIn);
    QFETCH(bool, cleared);
    QFETCH(bool, backedUp);
    putLocalServer();
    awaitTask(m_store->write("commands", json::array({json{{"id", "c1"}}, json{{"id", "c2"}}})));
    // Marking the seeded records for upload lets the question report records that were never
    // uploaded.
    awaitTask(m_storage->markLocalRecordsForUpload());
    if (!owner.isEmpty())
        awaitTask(m_storage->setSessionOwner(owner));

    QList<AuthService::LocalRecords> questions;
    AuthService::AccountSwitchQuestion ask;
    // With choice -1 the callback stays empty, the case where there is nobody to ask.
    if (choice >= 0) {
        // Records each question it receives and answers with the row's choice cast back to the
        // enum.
        ask = [&questions, choice](
                  const UserDTO &,
                  AuthService::LocalRecords records) -> QCoro::Task<AuthService::AccountSwitch> {
            questions.append(records);
            co_return AuthService::AccountSwitch(choice);
        };
    }
    const auto result = awaitTask(m_auth->googleLogin(m_backend->acceptedProviderToken, ask));

    QCOMPARE(questions.size(), asked ? 1 : 0);
    if (asked) {
        // What would be erased, counted: the records that were never uploaded among it.
        QCOMPARE(questions.first().servers, 1);
        QCOMPARE(questions.first().shortcuts, 0);
        QCOMPARE(questions.first().commands, 2);
        QVERIFY(questions.first().notUploaded);
    }
    QCOMPARE(result.has_value(), signedIn);
    QCOMPARE(m_store->value("servers").is_null(), cleared);
    QCOMPARE(m_secrets->entries.contains(QStringLiteral("password_1")), !cleared);
    // A successful sign-in makes id:42 the owner; otherwise the earlier owner, possibly empty,
    // stays.
    QCOMPARE(m_storage->sessionOwner(), signedIn ? QStringLiteral("id:42") : owner);
    QCOMPARE(awaitTask(m_auth->isLoggedIn()), signedIn);

    // Only a successful result can carry a backup path.
    const QString backup = result ? result->backupPath : QString();
    QCOMPARE(!backup.isEmpty(), backedUp);
    if (backedUp) {
        QCOMPARE(QFileInfo(backup).absolutePath(), QFileInfo(m_store->filePath()).absolutePath());
        // Every group and other permission bit must be clear while the owner can still read, so
        // the backup is readable only by its owner.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                            | QFileDevice::ReadOther | QFileDevice::WriteOther
                            | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(backup) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(backup).testFlag(QFileDevice::ReadOwner));
        QFile file(backup);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const json kept = json::parse(file.readAll().toStdString());
        QCOMPARE(kept["servers"].dump(), json::array({json{{"id", "1"}, {"name", "web"}}}).dump());
        QCOMPARE(kept["commands"].size(), size_t(2));
        // The backup keeps the previous owner, "id:7" in these rows.
        QCOMPARE(kept["session_owner"].dump(), json(owner.toStdString()).dump());
        // The secrets themselves never go to a file.
        QVERIFY(kept.dump().find("c2VjcmV0") == std::string::npos);
    }
}

void TestAuthService::refreshStoresTheUser()
{
    // Starts from a session granted by the fake backend, so the only request recorded is the
    // current-user one.
    m_backend->grantSession(*m_secrets);
    m_backend->user["firstName"] = "Renamed";
    // The backend answers with a new token inside the user. The service must move it to the secure
    // store and keep it out of user_data.
    m_backend->user["accessToken"] = "rotated-token";
    const UserDTO user = awaitTask(m_auth->fetchCurrentUser());
    QCOMPARE(user.firstName, std::optional<QString>(QStringLiteral("Renamed")));
    QCOMPARE(m_backend->requestLines(), QStringList{FakeBackend::meLine});
    // The request still carries the token that was in place before the rotation.
    QCOMPARE(m_backend->requests.first().header("Authorization"),
             "Bearer " + m_backend->acceptedToken.toUtf8());
    QCOMPARE(m_store->value("user_data").value("firstName", std::string()), "Renamed");
    QVERIFY(!m_store->value("user_data").contains("accessToken"));
    QCOMPARE(m_secrets->entries.value(QStringLiteral("auth_token")),
             QStringLiteral("rotated-token"));
}

void TestAuthService::refreshAnsweredWith401EndsOnlyTheSession()
{
    putLocalServer();
    awaitTask(m_auth->googleLogin(m_backend->acceptedProviderToken));
    // The stored token no longer matches, so the backend answers the next request with 401.
    m_backend->acceptedToken = QStringLiteral("revoked elsewhere");
    QVERIFY_THROWS_EXCEPTION(SessionEnded, awaitTask(m_auth->fetchCurrentUser()));

    QVERIFY(!awaitTask(m_auth->isLoggedIn()));
    QVERIFY(!m_secrets->entries.contains(QStringLiteral("auth_token")));
    QVERIFY(!m_secrets->entries.contains(QStringLiteral("auth_token_origin")));
    QVERIFY(m_store->value("user_data").is_null());
    // A proxy's or a backend's 401 never costs the user their records.
    QCOMPARE(m_store->value("servers").size(), 1u);
    QCOMPARE(m_secrets->entries.value(QStringLiteral("password_1")), QStringLiteral("c2VjcmV0"));
    QCOMPARE(m_storage->sessionOwner(), QStringLiteral("id:42"));
}

void TestAuthService::refreshFailures_data()
{
    QTest::addColumn<bool>("token");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    // Status 0 scripts no reply; without a token the call fails with its own message.
    QTest::newRow("no token") << false << 0 << QByteArray()
                              << QStringLiteral("No auth token found");
    QTest::newRow("server error")
        << true << 500 << QByteArray("{}")
        << QStringLiteral("Network error: GET /auth/me was answered with status 500");
    QTest::newRow("not an object")
        << true << 200 << QByteArray("[1]") << QStringLiteral("Failed to fetch user data");
    // An empty 204 answer is treated like a body that is not an object.
    QTest::newRow("204") << true << 204 << QByteArray()
                         << QStringLiteral("Failed to fetch user data");
}

void TestAuthService::refreshFailures()
{
    QFETCH(bool, token);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    if (token)
        m_backend->grantSession(*m_secrets);
    if (status != 0)
        m_backend->script(
            FakeBackend::meLine, status, body, {{"Content-Type", "application/json"}});
    QCOMPARE(failureOf(m_auth->fetchCurrentUser()), message);
    // Anything but a 401 leaves the session as it was.
    QCOMPARE(awaitTask(m_auth->isLoggedIn()), token);
}

void TestAuthService::logoutWaitsForTheKeyringBeforeErasing()
{
    putLocalServer();
    awaitTask(m_auth->googleLogin(m_backend->acceptedProviderToken));
    // While the secure store fails, logout must throw Failure.
    m_secrets->failing = true;
    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(m_auth->logout()));
    // A locked keyring fails the sign-out before the store is touched.
    QCOMPARE(m_store->value("servers").size(), 1u);

    m_secrets->failing = false;
    awaitTask(m_auth->logout());
    // The retry removes every secret, the seeded password included, along with the servers and the
    // stored user.
    QVERIFY(m_secrets->entries.isEmpty());
    QVERIFY(m_store->value("servers").is_null());
    QVERIFY(m_store->value("user_data").is_null());
    QVERIFY(!awaitTask(m_auth->isLoggedIn()));
}

CORVANE_TEST_MAIN(TestAuthService)
#include "tst_auth_service.moc"
