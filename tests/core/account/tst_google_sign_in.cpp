/*
 * Tests the browser sign-in with a loopback redirect, using a fake OAuth provider and a fake
 * browser. init points the settings at the provider's authorization and token endpoints and
 * credentials, a free redirect port and a 5-second timeout. The browser hands each URL it opens to
 * the provider's authorize. Cases check the query of the opened authorization URL, the token that
 * comes back and the problems the provider recorded. They also check that the loopback listener is
 * closed afterwards, and the failure text for denial, forged or stray callbacks, token endpoint
 * refusals and a taken port.
 */
#include "core/account/google_sign_in_service.h"
#include "core/account/sign_in_attempt.h"
#include "core/app/failure.h"
#include "support/await_task.h"
#include "support/fake_oauth_provider.h"
#include "support/free_port.h"
#include "support/loopback_browser.h"
#include "support/test_main.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace corvane::core;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// True if a TCP connection to the local port succeeds within 1000 ms. Used to prove that no
// listener remains after an attempt.
bool listensOn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

} // namespace

// The sign-in in the browser against a provider that checks what a real one checks.
class TestGoogleSignIn final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void grantedSignInYieldsTheProviderToken();
    void eachAttemptHasItsOwnStateAndVerifier();
    void deniedConsentIsACancel();
    void forgedStateIsIgnoredUntilTheTimeOut();
    void strayCallbacksDoNotEndTheWait_data();
    void strayCallbacksDoNotEndTheWait();
    void tokenEndpointRefusalIsReported_data();
    void tokenEndpointRefusalIsReported();
    void takenPortIsReportedPlainly();
    void randomTextIsLongAndUrlSafe();

private:
    std::unique_ptr<FakeOAuthProvider> m_provider;
    std::unique_ptr<LoopbackBrowser> m_browser;
    std::unique_ptr<GoogleSignInService> m_service;
    SignInSettings m_settings;
};

void TestGoogleSignIn::init()
{
    m_provider = std::make_unique<FakeOAuthProvider>();
    m_browser = std::make_unique<LoopbackBrowser>();
    m_settings = SignInSettings{};
    m_settings.authorizationUrl = m_provider->authorizationUrl();
    m_settings.tokenUrl = m_provider->tokenUrl();
    m_settings.clientId = m_provider->clientId;
    m_settings.clientSecret = m_provider->clientSecret;
    m_settings.redirectPort = freePort();
    m_settings.timeout = 5s;
    // Built from the same port as the settings with a trailing slash; the opened URL's
    // redirect_uri must match it exactly.
    m_provider->redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(m_settings.redirectPort);
    m_browser->provider = [this](const QUrl &url) { return m_provider->authorize(url); };
    m_service = std::make_unique<GoogleSignInService>(m_settings, *m_browser);
}

void TestGoogleSignIn::cleanup()
{
    m_service.reset();
    m_browser.reset();
    m_provider.reset();
}

void TestGoogleSignIn::grantedSignInYieldsTheProviderToken()
{
    const auto token = awaitTask(m_service->signIn());
    QCOMPARE(m_provider->problems, QStringList());
    // The service also keeps the token afterwards, until signOut clears it.
    QCOMPARE(token, std::optional<QString>(m_provider->accessToken));
    QCOMPARE(m_service->token(), m_provider->accessToken);
    // The code, "/" and all, reached the token endpoint as it was issued.
    QCOMPARE(m_provider->receivedCode, m_provider->code);

    QCOMPARE(m_browser->opened.size(), 1);
    const QUrlQuery query(m_browser->opened.first());
    QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    QCOMPARE(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
             m_provider->redirectUri);
    QCOMPARE(query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
             QStringLiteral("openid email profile"));
    // 32 random bytes in unpadded base64url take 43 characters, since 32 × 4 / 3 rounds up to 43.
    QCOMPARE(query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).size(), 43);
    // QTRY_COMPARE keeps processing events until the browser has recorded the listener's 200
    // answer or the wait runs out.
    QTRY_COMPARE(m_browser->callbackStatus, 200);
    // The listener is gone with the attempt.
    QVERIFY(!listensOn(m_settings.redirectPort));

    m_service->signOut();
    QVERIFY(m_service->token().isEmpty());
}

void TestGoogleSignIn::eachAttemptHasItsOwnStateAndVerifier()
{
    // Two consecutive attempts on the same service must not reuse state or code_challenge.
    awaitTask(m_service->signIn());
    awaitTask(m_service->signIn());
    QCOMPARE(m_provider->problems, QStringList());
    QCOMPARE(m_browser->opened.size(), 2);
    const QUrlQuery first(m_browser->opened.at(0));
    const QUrlQuery second(m_browser->opened.at(1));
    for (const QString &key : {QStringLiteral("state"), QStringLiteral("code_challenge")})
        QVERIFY2(first.queryItemValue(key) != second.queryItemValue(key), qPrintable(key));
}

void TestGoogleSignIn::deniedConsentIsACancel()
{
    m_provider->consent = FakeOAuthProvider::Consent::Deny;
    // A denied consent yields nullopt rather than a failure.
    QCOMPARE(awaitTask(m_service->signIn()), std::nullopt);
    QVERIFY(!listensOn(m_settings.redirectPort));
}

void TestGoogleSignIn::forgedStateIsIgnoredUntilTheTimeOut()
{
    // A separate service is built after shortening the timeout. The expected text shows 1500 ms
    // reported as 1 whole second.
    m_settings.timeout = 1500ms;
    GoogleSignInService service(m_settings, *m_browser);
    m_provider->consent = FakeOAuthProvider::Consent::WrongState;
    // The mismatched state is expected to produce a warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("[Ss]tate")));
    QCOMPARE(failureOf(service.signIn()),
             QStringLiteral("The sign-in did not finish within 1 seconds"));
    // The forged callback was never exchanged for a token.
    QVERIFY(m_provider->receivedCode.isEmpty());
    QVERIFY(!listensOn(m_settings.redirectPort));
}

void TestGoogleSignIn::strayCallbacksDoNotEndTheWait_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("error without state") << QStringLiteral("error=access_denied");
    QTest::newRow("error with a wrong state")
        << QStringLiteral("error=access_denied&state=guessed");
    QTest::newRow("other error") << QStringLiteral("error=server_error&error_description=x");
    QTest::newRow("code without state") << QStringLiteral("code=stolen");
    QTest::newRow("empty state") << QStringLiteral("error=access_denied&state=");
}

// Another local program that reaches the loopback port while the user is still on the
// provider's page is answered, but neither cancels nor fails the sign-in; the real callback
// that follows signs in.
void TestGoogleSignIn::strayCallbacksDoNotEndTheWait()
{
    QFETCH(QString, query);
    QNetworkAccessManager intruder;
    int intruderStatus = 0;
    // Before the real authorization, an intruder sends a GET to the redirect URI with the row's
    // query. It waits in a nested event loop so the service's listener can answer it.
    m_browser->provider = [&](const QUrl &url) {
        QUrl stray(m_provider->redirectUri);
        stray.setQuery(query);
        QNetworkReply *reply = intruder.get(QNetworkRequest(stray));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        intruderStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return m_provider->authorize(url);
    };
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("state")));
    const auto token = awaitTask(m_service->signIn());
    // The stray request is answered with 200, and the real callback that follows still completes
    // the sign-in.
    QCOMPARE(intruderStatus, 200);
    QCOMPARE(token, std::optional<QString>(m_provider->accessToken));
    QCOMPARE(m_provider->problems, QStringList());
}

void TestGoogleSignIn::tokenEndpointRefusalIsReported_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("invalid grant")
        << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Bad Request"})")
        << QStringLiteral("The sign-in was refused: invalid_grant (Bad Request)");
    QTest::newRow("error only") << 401 << QByteArray(R"({"error":"invalid_client"})")
                                << QStringLiteral("The sign-in was refused: invalid_client");
}

void TestGoogleSignIn::tokenEndpointRefusalIsReported()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    m_provider->tokenErrorStatus = status;
    m_provider->tokenErrorBody = body;
    // Any single warning logged for the refusal is accepted.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
    QCOMPARE(failureOf(m_service->signIn()), message);
}

void TestGoogleSignIn::takenPortIsReportedPlainly()
{
    QTcpServer squatter;
    // Holds the redirect port, so the attempt fails before any browser page is opened.
    QVERIFY(squatter.listen(QHostAddress::LocalHost, m_settings.redirectPort));
    QCOMPARE(failureOf(m_service->signIn()),
             QStringLiteral("Port %1 is taken by another program; close it and sign in again")
                 .arg(m_settings.redirectPort));
    QVERIFY(m_browser->opened.isEmpty());
}

void TestGoogleSignIn::randomTextIsLongAndUrlSafe()
{
    const QString one = SignInAttempt::randomText();
    QCOMPARE(one.size(), 43); // 32 bytes
    // Only base64url characters, with no padding.
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+$")).match(one).hasMatch());
    // Two calls give different text.
    QVERIFY(one != SignInAttempt::randomText());
    // The example of RFC 7636, appendix B.
    QCOMPARE(
        SignInAttempt::challengeOf(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
        QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

CORVANE_TEST_MAIN(TestGoogleSignIn)
#include "tst_google_sign_in.moc"
