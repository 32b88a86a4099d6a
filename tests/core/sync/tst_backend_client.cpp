/*
 * Tests BackendClient, which sends GET, POST and DELETE requests under a base URL and reads a
 * bearer token from a secure store before each request. The other side is a FakeBackend that
 * records every request and can be scripted to fail, stay silent, send non-JSON or redirect.
 * Before each test, init builds a fresh in-memory store, a backend that has put an accepted token
 * into that store, and a client over both; cleanup tears them down client first. The checks cover
 * path joining, JSON key order, token freshness and origin binding, the failure messages for bad
 * statuses, time-outs, unreachable hosts, store failures, redirects, refused base URLs and ended
 * sessions.
 */
#include "core/app/failure.h"
#include "core/sync/backend_client.h"
#include "core/sync/backend_response.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/memory_secure_store.h"
#include "support/test_main.h"

#include <QTcpServer>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using corvane::test::awaitTask;
using corvane::test::failureOf;
using corvane::test::FakeBackend;
using corvane::test::MemorySecureStore;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Builds an item in the shape the fake backend lists. ordered_json keeps insertion order, so
// comparing dump() strings is exact. The defaults make a "server" item in "servers".
json item(const char *localId, const char *name = "servers", const char *type = "server")
{
    return json{{"type", type}, {"name", name}, {"data", {{"id", localId}}}, {"localId", localId}};
}

} // namespace

class TestBackendClient final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void requestsReachTheBackendUnderTheBasePath_data();
    void requestsReachTheBackendUnderTheBasePath();
    void postSendsTheBodyAsJsonInKeyOrder();
    void bearerTokenIsReadBeforeEveryRequest();
    void unusableAnswersFail_data();
    void unusableAnswersFail();
    void silentServerFailsAfterTheTimeOut();
    void unreachableBackendFails();
    void keyringFailureFailsTheRequest();
    void failuresNeverCarryTheToken();
    void defaultTimeOutIsTenSeconds();

    // Where the token may go
    void tokenGoesOnlyToItsOrigin_data();
    void tokenGoesOnlyToItsOrigin();
    void redirectNeverCarriesTheTokenElsewhere();
    void baseUrlRefusal_data();
    void baseUrlRefusal();
    void answersOfAnEndedSessionAreDropped();

private:
    std::unique_ptr<MemorySecureStore> m_secrets;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<BackendClient> m_client;
};

// grantSession stores a token the fake backend accepts, so requests succeed unless a test changes
// the store.
void TestBackendClient::init()
{
    m_secrets = std::make_unique<MemorySecureStore>();
    m_backend = std::make_unique<FakeBackend>();
    m_backend->grantSession(*m_secrets);
    m_client = std::make_unique<BackendClient>(*m_secrets, m_backend->baseUrl());
}

// The client is reset before the store it was constructed over.
void TestBackendClient::cleanup()
{
    m_client.reset();
    m_backend.reset();
    m_secrets.reset();
}

void TestBackendClient::requestsReachTheBackendUnderTheBasePath_data()
{
    QTest::addColumn<QString>("baseSuffix");
    QTest::newRow("bare") << QString();
    QTest::newRow("trailing slash") << QStringLiteral("/");
}

// Both rows must produce the same request lines, so a trailing slash on the base URL does not
// double the slash before the path.
void TestBackendClient::requestsReachTheBackendUnderTheBasePath()
{
    QFETCH(QString, baseSuffix);
    BackendClient client(*m_secrets, QUrl(m_backend->baseUrl().toString() + baseSuffix));
    m_backend->items = {item("1"), item("2", "shortcuts", "script")};

    // The type filter leaves out item 2, which is a script, so only item 1 is listed.
    const auto listed = awaitTask(client.get(QStringLiteral("/api/user-data?type=server")));
    QCOMPARE(listed.status, 200);
    QCOMPARE(listed.body.dump(), json::array({item("1")}).dump());

    const auto deleted = awaitTask(client.deleteResource(QStringLiteral("/api/user-data/1")));
    QCOMPARE(deleted.status, 200);
    // The delete removed item 1 on the backend, leaving the other item.
    QCOMPARE(m_backend->items.size(), 1);
    QCOMPARE(m_backend->requestLines(),
             QStringList({"GET /api/user-data?type=server", "DELETE /api/user-data/1"}));
}

void TestBackendClient::postSendsTheBodyAsJsonInKeyOrder()
{
    // Keys deliberately out of alphabetical order: a sorted map would reorder them.
    const json body = json::parse(
        R"({"type":"server","name":"servers","data":{"zeta":1,"alpha":null,"mid":"x"},"localId":"9"})");
    const auto answer = awaitTask(m_client->post(QStringLiteral("/api/user-data"), body));
    // A 201 answer counts as success for the post.
    QCOMPARE(answer.status, 201);
    QCOMPARE(m_backend->requests.size(), 1);
    const FakeBackend::Request &sent = m_backend->requests.first();
    QCOMPARE(sent.line(), QStringLiteral("POST /api/user-data"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    // Comparing dumps checks that the nested keys zeta, alpha and mid arrive in the order given,
    // and that the null value is kept.
    QCOMPARE(sent.bodyJson().dump(), body.dump());
}

void TestBackendClient::bearerTokenIsReadBeforeEveryRequest()
{
    awaitTask(m_client->get(QStringLiteral("/api/user-data?type=server")));
    // The stored token is read again for this request; the backend does not accept the rotated
    // value and answers 401.
    m_secrets->entries.insert(QStringLiteral("auth_token"), QStringLiteral("rotated"));
    QCOMPARE(failureOf(m_client->get(QStringLiteral("/api/user-data?type=server"))),
             QStringLiteral("GET /api/user-data?type=server was answered with status 401"));
    // With no token, and below with an empty one, the request still goes out but without an
    // Authorization header.
    m_secrets->entries.remove(QStringLiteral("auth_token"));
    failureOf(m_client->get(QStringLiteral("/api/user-data?type=server")));
    m_secrets->entries.insert(QStringLiteral("auth_token"), QString());
    failureOf(m_client->get(QStringLiteral("/api/user-data?type=server")));

    const auto &sent = m_backend->requests;
    // All four requests reached the backend, so the token was read before each one and not cached
    // from the first.
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent[0].header("Authorization"), "Bearer " + m_backend->acceptedToken.toUtf8());
    QCOMPARE(sent[1].header("Authorization"), QByteArray("Bearer rotated"));
    QVERIFY(!sent[2].hasHeader("Authorization"));
    QVERIFY(!sent[3].hasHeader("Authorization"));
}

void TestBackendClient::unusableAnswersFail_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("notJson");
    QTest::addColumn<QString>("failure");

    const QString line = QStringLiteral("GET /api/user-data?type=server");
    // The 301 is reported as a failure and not followed.
    QTest::newRow("redirect is not followed")
        << 301 << false << line + QStringLiteral(" was answered with status 301");
    QTest::newRow("not found") << 404 << false
                               << line + QStringLiteral(" was answered with status 404");
    QTest::newRow("server error") << 500 << false
                                  << line + QStringLiteral(" was answered with status 500");
    // An empty expected failure means the request succeeds: 299 is accepted like 200 and 201. The
    // "body not json" row ignores its status column.
    QTest::newRow("other success status") << 299 << false << QString();
    QTest::newRow("body not json")
        << 0 << true << line + QStringLiteral(" was answered with a body that is not JSON");
}

void TestBackendClient::unusableAnswersFail()
{
    QFETCH(int, status);
    QFETCH(bool, notJson);
    QFETCH(QString, failure);
    const QString line = QStringLiteral("GET /api/user-data?type=server");
    if (notJson)
        m_backend->answerNotJson(line);
    else
        m_backend->failWithStatus(line, status);
    QCOMPARE(failureOf(m_client->get(QStringLiteral("/api/user-data?type=server"))), failure);
}

void TestBackendClient::silentServerFailsAfterTheTimeOut()
{
    // A 300 ms time-out keeps the test short; the failure message quotes the same value.
    BackendClient client(*m_secrets, m_backend->baseUrl(), 300ms);
    m_backend->neverAnswer(QStringLiteral("GET /api/user-data?type=server"));
    QCOMPARE(failureOf(client.get(QStringLiteral("/api/user-data?type=server"))),
             QStringLiteral("GET /api/user-data?type=server: no answer within 300 ms"));

    // A server that accepts the connection and never reads or writes anything.
    QTcpServer mute;
    QVERIFY(mute.listen(QHostAddress::LocalHost));
    BackendClient muted(
        *m_secrets, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(mute.serverPort())), 300ms);
    QCOMPARE(failureOf(muted.post(QStringLiteral("/api/user-data"), json{{"a", 1}})),
             QStringLiteral("POST /api/user-data: no answer within 300 ms"));
}

void TestBackendClient::unreachableBackendFails()
{
    // Listening and then closing frees a port with nothing behind it, so the connection is
    // refused. The failure starts with the request line and "failed: ", followed by the error
    // text.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    BackendClient client(*m_secrets, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    const QString failure = failureOf(client.deleteResource(QStringLiteral("/api/user-data/1")));
    QVERIFY2(failure.startsWith(QStringLiteral("DELETE /api/user-data/1 failed: ")),
             qPrintable(failure));
}

void TestBackendClient::keyringFailureFailsTheRequest()
{
    // The store fails before any network use, so no request reaches the backend.
    m_secrets->failing = true;
    QVERIFY(!failureOf(m_client->get(QStringLiteral("/api/user-data?type=server"))).isEmpty());
    QVERIFY(m_backend->requests.isEmpty());
}

void TestBackendClient::failuresNeverCarryTheToken()
{
    // Even a failing answer must not echo the token or the word "Bearer" in the reported failure.
    m_backend->failWithStatus(QStringLiteral("DELETE /api/user-data/delete-all-by-user"), 403);
    const QString failure
        = failureOf(m_client->deleteResource(QStringLiteral("/api/user-data/delete-all-by-user")));
    QVERIFY(!failure.isEmpty());
    QVERIFY(!failure.contains(m_backend->acceptedToken));
    QVERIFY(!failure.contains(QStringLiteral("Bearer")));
}

void TestBackendClient::defaultTimeOutIsTenSeconds()
{
    QCOMPARE(m_client->timeout(), 10000ms);
}

void TestBackendClient::tokenGoesOnlyToItsOrigin_data()
{
    QTest::addColumn<QString>("origin"); // null: none stored
    QTest::addColumn<bool>("sent");
    // "=" marks the token as issued for the backend's own base URL; the other rows change only its
    // port, scheme or host.
    QTest::newRow("issued here") << QStringLiteral("=") << true;
    QTest::newRow("no origin kept") << QString() << false;
    QTest::newRow("other port") << QStringLiteral("http://127.0.0.1:1") << false;
    QTest::newRow("other scheme") << QStringLiteral("https-same-host") << false;
    QTest::newRow("other host") << QStringLiteral("http://localhost-same-port") << false;
}

void TestBackendClient::tokenGoesOnlyToItsOrigin()
{
    QFETCH(QString, origin);
    QFETCH(bool, sent);
    QUrl issuedFor = m_backend->baseUrl();
    if (origin == QLatin1String("https-same-host"))
        issuedFor.setScheme(QStringLiteral("https"));
    else if (origin == QLatin1String("http://localhost-same-port"))
        issuedFor.setHost(QStringLiteral("localhost"));
    else if (origin != QLatin1String("="))
        issuedFor = QUrl(origin);
    // Clears the origin that grantSession may have stored, so only this row's value, if any, is
    // present.
    m_secrets->entries.remove(BackendClient::tokenOriginKey);
    if (!origin.isNull())
        m_secrets->entries.insert(BackendClient::tokenOriginKey,
                                  BackendClient::originOf(issuedFor));

    // The outcome is ignored: the request is sent either way, and only the presence of the header
    // is checked.
    failureOf(m_client->get(QStringLiteral("/api/user-data?type=server")));
    QCOMPARE(m_backend->requests.size(), 1);
    QCOMPARE(m_backend->requests.first().hasHeader("Authorization"), sent);
}

void TestBackendClient::redirectNeverCarriesTheTokenElsewhere()
{
    FakeBackend elsewhere;
    // Even a token issued for the other host must not travel there through a redirect.
    const QString line = QStringLiteral("GET /api/user-data?type=server");
    // The backend answers with a 307 pointing at the other fake backend.
    m_backend->script(
        line,
        307,
        {},
        {{"Location", elsewhere.baseUrl().toString().toUtf8() + "/api/user-data?type=server"}});
    QCOMPARE(failureOf(m_client->get(QStringLiteral("/api/user-data?type=server"))),
             line + QStringLiteral(" was answered with status 307"));

    // A client built for the new address after the base URL changed does not send it either.
    BackendClient moved(*m_secrets, elsewhere.baseUrl());
    failureOf(moved.get(QStringLiteral("/api/user-data?type=server")));
    // The other backend received exactly one request, from the moved client, and without a token,
    // because the stored origin is still the first backend's. The redirect was never followed
    // there.
    QCOMPARE(elsewhere.requestLines(), QStringList{line});
    QVERIFY(elsewhere.authorizationHeaders().isEmpty());
    // The first backend got the token once, on the redirected request.
    QCOMPARE(m_backend->authorizationHeaders().size(), 1);
}

void TestBackendClient::baseUrlRefusal_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    // Plain http is accepted only on loopback hosts; https is accepted on any host.
    QTest::newRow("https") << QStringLiteral("https://api.example.com/v1") << true;
    QTest::newRow("http on 127.0.0.1") << QStringLiteral("http://127.0.0.1:8080") << true;
    QTest::newRow("http on ::1") << QStringLiteral("http://[::1]:8080") << true;
    QTest::newRow("http on localhost") << QStringLiteral("http://localhost:8080") << true;
    QTest::newRow("http elsewhere") << QStringLiteral("http://api.example.com") << false;
    QTest::newRow("http on the LAN") << QStringLiteral("http://192.168.1.20:8080") << false;
    QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1") << false;
    QTest::newRow("no host") << QStringLiteral("https://") << false;
}

void TestBackendClient::baseUrlRefusal()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(BackendClient::refusalOf(QUrl(url)).isEmpty(), accepted);
    if (accepted)
        return;
    // Refused before anything is read or sent.
    m_secrets->failing = true;
    BackendClient client(*m_secrets, QUrl(url));
    QCOMPARE(failureOf(client.get(QStringLiteral("/api/user-data?type=server"))),
             BackendClient::refusalOf(QUrl(url)));
}

void TestBackendClient::answersOfAnEndedSessionAreDropped()
{
    auto listing = m_client->get(QStringLiteral("/api/user-data?type=server"));
    // Ends the session while the listing is still pending, so its answer is dropped and the
    // listing fails.
    m_client->endSession();
    QCOMPARE(failureOf(std::move(listing)),
             QStringLiteral("GET /api/user-data?type=server belongs to a session that has ended"));
    // The next session's requests go through.
    QCOMPARE(awaitTask(m_client->get(QStringLiteral("/api/user-data?type=server"))).status, 200);
}

CORVANE_TEST_MAIN(TestBackendClient)
#include "tst_backend_client.moc"
