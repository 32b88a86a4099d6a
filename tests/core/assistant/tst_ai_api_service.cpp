/*
 * Tests AiApiService, which posts one chat question to a completions endpoint and turns every
 * outcome into text to show. Each test starts a FakeChatEndpoint on loopback, points a service at
 * its url, and waits on getSysAdminAnswer through ask. The endpoint records every request and
 * connection, so a test can check both what went out and how often. Replies, statuses, broken or
 * hung connections and redirects each map to the cleaned content or to one of the service's fixed
 * texts. Token lookup order and the endpoint rule are tested on their own, the rule through the
 * static endpointProblem.
 */
#include "core/assistant/ai_api_service.h"
#include "support/await_task.h"
#include "support/fake_chat_endpoint.h"
#include "support/free_port.h"
#include "support/memory_secure_store.h"
#include "support/test_main.h"

#include <QTest>

using namespace corvane::core;
using corvane::test::awaitTask;
using corvane::test::FakeChatEndpoint;
using corvane::test::freePort;
using corvane::test::MemorySecureStore;
using namespace std::chrono_literals;

// Lets FakeChatEndpoint::Mode be a column type in a QTest data table, which
// networkFaultsBecomeTheConnectionText_data needs.
Q_DECLARE_METATYPE(FakeChatEndpoint::Mode)

namespace {

// Written out by hand, so that a change of key order, spacing or prompt shows.
const QByteArray expectedBody = QByteArrayLiteral(
    "{\"model\":\"openai/gpt-oss-120b:groq\",\"messages\":[{\"role\":\"system\",\"content\":\"You "
    "are a Linux System Administrator assistant specializing in SSH, VPS, and server "
    "management.\\n\\nYour role:\\n- Provide accurate Linux/bash commands for server "
    "administration\\n- Help debug SSH connection issues, permission errors, and "
    "service problems\\n- Explain how to configure web servers (Nginx/Apache), "
    "databases (MySQL/PostgreSQL), and Docker\\n- Give security advice for VPS "
    "(firewall, fail2ban, SSH hardening)\\n- Keep responses concise and practical "
    "(max 150 words)\\n- Always include actual commands that users can "
    "copy-paste\\n\\nResponse format:\\n1. Direct answer to the question\\n2. "
    "Relevant commands in text (not markdown)\\n3. Brief explanation of what the "
    "commands do\\n4. Warning about potential risks if applicable\\n\\nFocus on: "
    "SSH, VPS, Linux commands, systemd, networking, security, backups, monitoring, "
    "and troubleshooting.\\n\\nStrip all markdown, emojis, and formatting from "
    "responses.\\n\"},{\"role\":\"user\",\"content\":\"Why is \\\"uptime\\\" so "
    "high? ü\"}],\"stream\":false}");

// Blocks until the answer task finishes, so every test reads a finished result. The default
// question gets the fake endpoint's default reply, which is "Run uptime to see the load." in
// tokenComesFromConfigurationOrSecureStore.
QString ask(AiApiService &service, const QString &question = QStringLiteral("what now?"))
{
    return awaitTask(service.getSysAdminAnswer(question), 20000);
}

} // namespace

class TestAiApiService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestCarriesTheExactBodyAndHeaders();
    void answersBecomeTheirTexts_data();
    void answersBecomeTheirTexts();
    void networkFaultsBecomeTheConnectionText_data();
    void networkFaultsBecomeTheConnectionText();
    void hungEndpointTimesOut();
    void redirectIsNotFollowed();
    void tokenComesFromConfigurationOrSecureStore_data();
    void tokenComesFromConfigurationOrSecureStore();
    void unsafeEndpointsAreRefused_data();
    void unsafeEndpointsAreRefused();
    void refusedEndpointIsNeverContacted();
};

// The body is compared byte for byte with expectedBody, so key order, the escaped quotes and the
// UTF-8 ü must all match. A headerCount of 1 rules out a duplicated authorization or content-type
// header. The last check ties the static requestBody to the bytes that were actually sent.
void TestAiApiService::requestCarriesTheExactBodyAndHeaders()
{
    FakeChatEndpoint endpoint;
    AiApiService service(endpoint.url(), QStringLiteral("tok-0123456789abcdef0123456789abcdef0"));
    ask(service, QString::fromUtf8("Why is \"uptime\" so high? ü"));

    QCOMPARE(endpoint.requests.size(), 1);
    const FakeChatEndpoint::Request &request = endpoint.requests.first();
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.path, QStringLiteral("/v1/chat/completions"));
    QCOMPARE(request.body, expectedBody);
    QCOMPARE(request.headerCount("authorization"), 1);
    QCOMPARE(request.header("authorization"),
             QByteArrayLiteral("Bearer tok-0123456789abcdef0123456789abcdef0"));
    QCOMPARE(request.headerCount("content-type"), 1);
    QCOMPARE(request.header("content-type"), QByteArrayLiteral("application/json"));
    QCOMPARE(request.header("user-agent"), QByteArrayLiteral("Corvane/0.1"));
    QCOMPARE(AiApiService::requestBody(QString::fromUtf8("Why is \"uptime\" so high? ü")),
             expectedBody);
}

// Rows pair a status and a body with the text the service must return. A 200 with string content
// is cleaned of markdown, and null or missing content gives an empty string. A 200 with no usable
// choices, with non-string content or with a body that is not JSON gives somethingWrongText. Other
// 2xx statuses give couldNotProcessText, and 401 or 500 give connectionTroubleText.
void TestAiApiService::answersBecomeTheirTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("200 with content, cleaned")
        << 200
        << FakeChatEndpoint::replyWithContent(
               QStringLiteral("## Load\n**Check** it with `uptime`, see [man](https://x.y/up)."))
        << QStringLiteral("Load\nCheck it with uptime, see man.");
    QTest::newRow("200 with null content")
        << 200 << QByteArrayLiteral(R"({"choices":[{"message":{"content":null}}]})") << QString();
    QTest::newRow("200 without content")
        << 200 << QByteArrayLiteral(R"({"choices":[{"message":{"role":"assistant"}}]})")
        << QString();
    QTest::newRow("200 without choices")
        << 200 << QByteArrayLiteral(R"({"error":{"message":"quota"}})")
        << AiApiService::somethingWrongText;
    QTest::newRow("200 with empty choices")
        << 200 << QByteArrayLiteral(R"({"choices":[]})") << AiApiService::somethingWrongText;
    QTest::newRow("200 with content of another type")
        << 200 << QByteArrayLiteral(R"({"choices":[{"message":{"content":42}}]})")
        << AiApiService::somethingWrongText;
    QTest::newRow("200 not JSON") << 200 << QByteArrayLiteral("<html>busy</html>")
                                  << AiApiService::somethingWrongText;
    QTest::newRow("201 with content")
        << 201 << FakeChatEndpoint::replyWithContent(QStringLiteral("created"))
        << AiApiService::couldNotProcessText;
    QTest::newRow("204 without body") << 204 << QByteArray() << AiApiService::couldNotProcessText;
    QTest::newRow("401") << 401 << QByteArrayLiteral(R"({"error":"bad token"})")
                         << AiApiService::connectionTroubleText;
    QTest::newRow("500") << 500 << QByteArrayLiteral("oops") << AiApiService::connectionTroubleText;
    // The content alone is maxReplyBytes characters, so the JSON wrapper pushes the body past the
    // limit. The reply is therefore answered with somethingWrongText and never cleaned.
    QTest::newRow("200 over one megabyte")
        << 200
        << FakeChatEndpoint::replyWithContent(QString(int(AiApiService::maxReplyBytes), u'a'))
        << AiApiService::somethingWrongText;
}

void TestAiApiService::answersBecomeTheirTexts()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);

    FakeChatEndpoint endpoint;
    endpoint.status = status;
    endpoint.body = body;
    AiApiService service(endpoint.url(), QStringLiteral("token"));
    QCOMPARE(ask(service), text);
    // Exactly one request per row, so no status or body makes the service ask again.
    QCOMPARE(endpoint.requests.size(), 1);
}

void TestAiApiService::networkFaultsBecomeTheConnectionText_data()
{
    QTest::addColumn<FakeChatEndpoint::Mode>("mode");
    QTest::newRow("not HTTP") << FakeChatEndpoint::Mode::Garbage;
    QTest::newRow("closed mid-body") << FakeChatEndpoint::Mode::CloseMidBody;
}

// Both broken replies end as connectionTroubleText. connections is only checked as at least one
// because of the retries described below.
void TestAiApiService::networkFaultsBecomeTheConnectionText()
{
    QFETCH(FakeChatEndpoint::Mode, mode);

    FakeChatEndpoint endpoint(mode);
    AiApiService service(endpoint.url(), QStringLiteral("token"));
    QCOMPARE(ask(service), AiApiService::connectionTroubleText);
    // Qt's HTTP client sends a request again, a few times, when the connection closes before
    // an answer's status line; each try ends the same way.
    QVERIFY(endpoint.connections >= 1);

    // freePort gives a port with no listener, so the connection is refused; a refused connection
    // also maps to connectionTroubleText.
    AiApiService unreachable(
        QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(freePort())),
        QStringLiteral("token"));
    QCOMPARE(ask(unreachable), AiApiService::connectionTroubleText);
}

void TestAiApiService::hungEndpointTimesOut()
{
    // The default timeout is 60000ms. The hang case passes 300ms as the fourth argument so the
    // test ends quickly.
    QCOMPARE(AiApiService(QUrl(), QString()).timeout(), 60000ms);

    FakeChatEndpoint endpoint(FakeChatEndpoint::Mode::Hang);
    AiApiService service(endpoint.url(), QStringLiteral("token"), nullptr, 300ms);
    QCOMPARE(ask(service), AiApiService::connectionTroubleText);
    // One connection and a received POST line show that the request went out once and the timeout,
    // not a refusal or a retry, ended it.
    QCOMPARE(endpoint.connections, 1);
    QVERIFY(endpoint.rawReceived.startsWith("POST /v1/chat/completions "));
}

// The 307 carries a Location pointing at a second fake endpoint. The answer is couldNotProcessText
// and the second endpoint gets no request, so the bearer token never reaches the redirect target.
void TestAiApiService::redirectIsNotFollowed()
{
    FakeChatEndpoint elsewhere;
    FakeChatEndpoint endpoint;
    endpoint.status = 307;
    endpoint.body = QByteArray();
    endpoint.extraHeaders = {{QByteArrayLiteral("Location"), elsewhere.url().toEncoded()}};
    AiApiService service(endpoint.url(), QStringLiteral("secret-token"));

    QCOMPARE(ask(service), AiApiService::couldNotProcessText);
    QCOMPARE(endpoint.requests.size(), 1);
    QCOMPARE(elsewhere.requests.size(), 0);
}

// Rows fix the token order. A non-empty configured token wins over the store, and with none
// configured the store entry under tokenKey is used. With neither token, or with a failing store,
// no authorization header is sent.
void TestAiApiService::tokenComesFromConfigurationOrSecureStore_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("storeFails");
    QTest::addColumn<QByteArray>("authorization");

    QTest::newRow("configuration first")
        << QStringLiteral("from-env") << QStringLiteral("from-store") << false
        << QByteArrayLiteral("Bearer from-env");
    QTest::newRow("secure store otherwise") << QString() << QStringLiteral("from-store") << false
                                            << QByteArrayLiteral("Bearer from-store");
    QTest::newRow("none: no header") << QString() << QString() << false << QByteArray();
    QTest::newRow("store unreachable: no header")
        << QString() << QStringLiteral("from-store") << true << QByteArray();
}

void TestAiApiService::tokenComesFromConfigurationOrSecureStore()
{
    QFETCH(QString, configured);
    QFETCH(QString, stored);
    QFETCH(bool, storeFails);
    QFETCH(QByteArray, authorization);

    MemorySecureStore store;
    // An empty stored value means no entry at all, which the "none" row relies on.
    if (!stored.isEmpty())
        store.entries.insert(AiApiService::tokenKey, stored);
    store.failing = storeFails;
    FakeChatEndpoint endpoint;
    AiApiService service(endpoint.url(), configured, &store);
    // The fake's default answer comes back in every row, so a missing token or a store failure
    // does not stop the request.
    QCOMPARE(ask(service), QStringLiteral("Run uptime to see the load."));
    QCOMPARE(endpoint.requests.size(), 1);
    QCOMPARE(endpoint.requests.first().header("authorization"), authorization);
    // When no token is expected, the header must be absent, not present with an empty value.
    QCOMPARE(endpoint.requests.first().headerCount("authorization"),
             authorization.isEmpty() ? 0 : 1);
}

void TestAiApiService::unsafeEndpointsAreRefused_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("usable");

    QTest::newRow("https anywhere")
        << QStringLiteral("https://api.example.com/v1/chat/completions") << true;
    QTest::newRow("http on 127.0.0.1")
        << QStringLiteral("http://127.0.0.1:8080/v1/chat/completions") << true;
    QTest::newRow("http on 127.0.0.0/8")
        << QStringLiteral("http://127.8.9.10/v1/chat/completions") << true;
    QTest::newRow("http on ::1") << QStringLiteral("http://[::1]:8080/v1/chat/completions") << true;
    QTest::newRow("http on localhost")
        << QStringLiteral("http://LocalHost/v1/chat/completions") << true;
    QTest::newRow("http elsewhere")
        << QStringLiteral("http://api.example.com/v1/chat/completions") << false;
    QTest::newRow("http on a LAN address")
        << QStringLiteral("http://192.168.1.20/v1/chat/completions") << false;
    QTest::newRow("http on a name ending in localhost")
        << QStringLiteral("http://localhost.example.com/v1/chat/completions") << false;
    QTest::newRow("another scheme")
        << QStringLiteral("ftp://127.0.0.1/v1/chat/completions") << false;
    QTest::newRow("no host") << QStringLiteral("https:///v1/chat/completions") << false;
}

void TestAiApiService::unsafeEndpointsAreRefused()
{
    QFETCH(QString, url);
    QFETCH(bool, usable);
    QCOMPARE(AiApiService::endpointProblem(QUrl(url)).isEmpty(), usable);
}

void TestAiApiService::refusedEndpointIsNeverContacted()
{
    // A hanging endpoint is used with its scheme changed to ftp, so any connection the service
    // made anyway would be counted.
    FakeChatEndpoint endpoint(FakeChatEndpoint::Mode::Hang);
    QUrl url = endpoint.url();
    url.setScheme(QStringLiteral("ftp"));
    AiApiService service(url, QStringLiteral("token"));
    const QString text = ask(service);
    QCOMPARE(text, AiApiService::connectionTroubleText);
    QVERIFY(AiApiService::endpointProblem(url).contains(QStringLiteral("https://")));
    // The 50ms wait gives any stray connection time to arrive before connections is checked as
    // zero.
    QTest::qWait(50);
    QCOMPARE(endpoint.connections, 0);

    const QString plain = AiApiService::endpointProblem(
        QUrl(QStringLiteral("http://api.example.com/v1/chat/completions")));
    QVERIFY2(plain.contains(QStringLiteral("must use https://")), qPrintable(plain));
}

CORVANE_TEST_MAIN(TestAiApiService)
#include "tst_ai_api_service.moc"
