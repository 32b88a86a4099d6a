#include "core/account/auth_service.h"
#include "core/account/session_ended.h"
#include "core/app/failure.h"
#include "core/storage/preference_store.h"
#include "core/storage/storage_service.h"
#include "core/sync/backend_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/memory_secure_store.h"
#include "support/test_main.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using namespace corvane::test;
using json = nlohmann::ordered_json;

namespace {

const QString signInLine = QStringLiteral("POST /auth/google-login");
const QString meLine = QStringLiteral("GET /auth/me");

} // namespace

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
    m_store = awaitTask(PreferenceStore::open(m_dir->filePath(QStringLiteral("store.json"))));
    m_secrets = std::make_unique<MemorySecureStore>();
    m_backend = std::make_unique<FakeBackend>();
    m_client = std::make_unique<BackendClient>(*m_secrets, m_backend->baseUrl());
    m_storage
        = std::make_unique<StorageService>(*m_store, m_dir->path(), m_client.get(), *m_secrets);
    m_auth = std::make_unique<AuthService>(*m_secrets, *m_storage, m_client.get());
}

void TestAuthService::cleanup()
{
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
    awaitTask(m_store->write("servers", json::array({json{{"id", "1"}, {"name", "web"}}})));
    m_secrets->entries.insert(QStringLiteral("password_1"), QStringLiteral("c2VjcmV0"));
}

void TestAuthService::signInKeepsTheSessionAndTheUser()
{
    QVERIFY(!awaitTask(m_auth->isLoggedIn()));
    const UserDTO user = awaitTask(m_auth->googleLogin(m_backend->acceptedProviderToken));

    QCOMPARE(user.id, std::optional<qint64>(42));
    QCOMPARE(user.accessToken, std::optional<QString>(m_backend->acceptedToken));
    QCOMPARE(m_backend->requests.size(), 1);
    QCOMPARE(m_backend->requests.first().line(), signInLine);
    QCOMPARE(m_backend->requests.first().bodyJson().dump(),
             json({{"idToken", m_backend->acceptedProviderToken.toStdString()}}).dump());
    QVERIFY(!m_backend->requests.first().hasHeader("Authorization"));

    // The token in the secure store, bound to this backend; the user without it in the store.
    QCOMPARE(m_secrets->entries.value(QStringLiteral("auth_token")), m_backend->acceptedToken);
    QCOMPARE(m_secrets->entries.value(QStringLiteral("auth_token_origin")),
             BackendClient::originOf(m_backend->baseUrl()));
    QCOMPARE(QString::fromStdString(m_store->value("user_data").dump()),
             QStringLiteral(R"({"id":42,"firstName":"Zoz","lastName":"Dozorovu",)"
                            R"("email":"zoz@example.com","phone":null,"role":"ADMIN",)"
                            R"("avatarUrl":null})"));
    QVERIFY(awaitTask(m_auth->isLoggedIn()));
    QVERIFY(m_storage->isUploadPending());
    // The next request carries the new token.
    awaitTask(m_auth->fetchCurrentUser());
    QCOMPARE(m_backend->authorizationHeaders(),
             QList<QByteArray>{"Bearer " + m_backend->acceptedToken.toUtf8()});
}

void TestAuthService::refusedSignInsSayWhy_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const auto login = [](const char *inner) {
        return QStringLiteral("Login error: Exception: ") + QString::fromUtf8(inner);
    };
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
    m_backend->script(signInLine, status, body, {{"Content-Type", "application/json"}});
    QCOMPARE(failureOf(m_auth->googleLogin(QStringLiteral("provider token"))), message);
    // Nothing of a refused sign-in is kept.
    QVERIFY(m_secrets->entries.isEmpty());
    QVERIFY(m_store->value("user_data").is_null());
    QVERIFY(!m_storage->isUploadPending());
}

void TestAuthService::unreachableBackendIsANetworkError()
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    BackendClient client(*m_secrets, nowhere);
    AuthService auth(*m_secrets, *m_storage, &client);
    QVERIFY(failureOf(auth.googleLogin(QStringLiteral("t")))
                .startsWith(QStringLiteral("Network error: POST /auth/google-login failed: ")));
}

void TestAuthService::signInOfAnotherUserClearsTheLocalData_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("nobody signed in before") << QString() << false;
    QTest::newRow("same user") << QStringLiteral("id:42") << false;
    QTest::newRow("another user") << QStringLiteral("id:7") << true;
}

void TestAuthService::signInOfAnotherUserClearsTheLocalData()
{
    QFETCH(QString, owner);
    QFETCH(bool, cleared);
    putLocalServer();
    if (!owner.isEmpty())
        awaitTask(m_storage->setSessionOwner(owner));

    awaitTask(m_auth->googleLogin(m_backend->acceptedProviderToken));
    QCOMPARE(m_store->value("servers").is_null(), cleared);
    QCOMPARE(m_secrets->entries.contains(QStringLiteral("password_1")), !cleared);
    QCOMPARE(m_storage->sessionOwner(), QStringLiteral("id:42"));
    QVERIFY(awaitTask(m_auth->isLoggedIn()));
}

void TestAuthService::refreshStoresTheUser()
{
    m_backend->grantSession(*m_secrets);
    m_backend->user["firstName"] = "Renamed";
    m_backend->user["accessToken"] = "rotated-token";
    const UserDTO user = awaitTask(m_auth->fetchCurrentUser());
    QCOMPARE(user.firstName, std::optional<QString>(QStringLiteral("Renamed")));
    QCOMPARE(m_backend->requestLines(), QStringList{meLine});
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
    QTest::newRow("no token") << false << 0 << QByteArray()
                              << QStringLiteral("No auth token found");
    QTest::newRow("server error")
        << true << 500 << QByteArray("{}")
        << QStringLiteral("Network error: GET /auth/me was answered with status 500");
    QTest::newRow("not an object")
        << true << 200 << QByteArray("[1]") << QStringLiteral("Failed to fetch user data");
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
        m_backend->script(meLine, status, body, {{"Content-Type", "application/json"}});
    QCOMPARE(failureOf(m_auth->fetchCurrentUser()), message);
    // Anything but a 401 leaves the session as it was.
    QCOMPARE(awaitTask(m_auth->isLoggedIn()), token);
}

void TestAuthService::logoutWaitsForTheKeyringBeforeErasing()
{
    putLocalServer();
    awaitTask(m_auth->googleLogin(m_backend->acceptedProviderToken));
    m_secrets->failing = true;
    QVERIFY_THROWS_EXCEPTION(Failure, awaitTask(m_auth->logout()));
    // A locked keyring fails the sign-out before the store is touched.
    QCOMPARE(m_store->value("servers").size(), 1u);

    m_secrets->failing = false;
    awaitTask(m_auth->logout());
    QVERIFY(m_secrets->entries.isEmpty());
    QVERIFY(m_store->value("servers").is_null());
    QVERIFY(m_store->value("user_data").is_null());
    QVERIFY(!awaitTask(m_auth->isLoggedIn()));
}

CORVANE_TEST_MAIN(TestAuthService)
#include "tst_auth_service.moc"
