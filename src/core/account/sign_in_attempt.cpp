/*
 * Runs one OAuth authorization-code sign-in through the system browser. start() opens a loopback
 * listener and wraps it in a StateCheckedReplyHandler. It then configures a
 * QOAuth2AuthorizationCodeFlow with a random state and a PKCE verifier and has the Browser open
 * the provider's page. Several sources race to end the attempt: the flow's granted or error
 * signal, a failed token reply seen on the network manager, the timeout, and cancel(). finish()
 * lets only the first of them through; it stops the timer and closes the listener before emitting
 * finished.
 */
#include "core/account/sign_in_attempt.h"

#include "core/account/browser.h"
#include "core/account/state_checked_reply_handler.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>

#include <nlohmann/json.hpp>

#include <array>

namespace corvane::core {

namespace {

// Base64url without "=" padding, the alphabet PKCE asks of verifiers and challenges.
constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// What the token endpoint said when it refused, from its standard error body.
QString tokenRefusal(QNetworkReply &reply)
{
    const QByteArray body = reply.readAll();
    // Parsing without exceptions turns a body that is not JSON into a discarded value, so the
    // reason falls through to the reply's error string instead of throwing.
    const auto parsed
        = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    QString reason;
    if (parsed.is_object()) {
        const auto error = parsed.find("error");
        const auto description = parsed.find("error_description");
        if (error != parsed.end() && error->is_string())
            reason = QString::fromStdString(error->get<std::string>());
        // For example {"error":"invalid_grant","error_description":"Bad Request"} gives
        // "invalid_grant (Bad Request)".
        if (description != parsed.end() && description->is_string())
            reason += QStringLiteral(" (%1)").arg(
                QString::fromStdString(description->get<std::string>()));
    }
    // Empty when the body was not JSON or held no string "error" and no string
    // "error_description".
    if (reason.isEmpty())
        reason = reply.errorString();
    return QStringLiteral("The sign-in was refused: %1").arg(reason.trimmed());
}

} // namespace

SignInAttempt::SignInAttempt(const SignInSettings &settings, Browser &browser, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_browser(browser)
    , m_network(new QNetworkAccessManager(this))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(m_settings.timeout);
    // The message counts whole seconds, so 60000 ms reads "60 seconds" and 1500 ms reads "1
    // seconds".
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        finish(Outcome::Kind::Failed,
               QStringLiteral("The sign-in did not finish within %1 seconds")
                   .arg(m_settings.timeout.count() / 1000));
    });
}

SignInAttempt::~SignInAttempt()
{
    // Stops listening if the attempt is destroyed before it finished, so the port is given back.
    if (m_handler)
        m_handler->close();
}

QString SignInAttempt::randomText()
{
    // Eight 32-bit words make 32 bytes, which base64url turns into 43 characters without padding.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words))
            .toBase64(base64url));
}

QString SignInAttempt::challengeOf(const QString &verifier)
{
    // The verifier is plain base64url text, so toLatin1 loses nothing; the 32-byte SHA-256 digest
    // again encodes to 43 characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(base64url));
}

void SignInAttempt::start()
{
    // The loopback interface only: nobody else on the network may deliver a code here.
    m_handler
        = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, m_settings.redirectPort, this);
    // Binding the port failed. The failure goes through finishLater so that finished is emitted
    // after start() has returned.
    if (!m_handler->isListening()) {
        finishLater(Outcome::Kind::Failed,
                    QStringLiteral("Port %1 is taken by another program; close it and sign in "
                                   "again")
                        .arg(m_settings.redirectPort));
        return;
    }
    m_handler->setCallbackText(
        QStringLiteral("Signed in to Corvane. You can close this window now."));

    m_flow = new QOAuth2AuthorizationCodeFlow(this);
    m_flow->setNetworkAccessManager(m_network);
    m_flow->setAuthorizationUrl(m_settings.authorizationUrl);
    m_flow->setAccessTokenUrl(m_settings.tokenUrl);
    m_flow->setClientIdentifier(m_settings.clientId);
    m_flow->setClientIdentifierSharedKey(m_settings.clientSecret);
    m_flow->setScope(m_settings.scopes.join(QLatin1Char(' ')));
    // Qt's own state is short and predictable; a callback must prove it came from our request.
    m_flow->setState(randomText());
    // The expected state is read back from the flow after it was set, so the filter and the
    // outgoing request carry the same value.
    auto *checked = new StateCheckedReplyHandler(m_handler, this);
    checked->setExpectedState(m_flow->state());
    m_flow->setReplyHandler(checked);
    // The lambda captures a copy of the verifier, so the flow's callbacks do not reach into this
    // object for it.
    m_verifier = randomText();
    m_flow->setModifyParametersFunction([verifier
                                         = m_verifier](QAbstractOAuth::Stage stage,
                                                       QMultiMap<QString, QVariant> *parameters) {
        // The challenge goes out with the browser request and the verifier with the token request;
        // the provider checks that the SHA-256 of the second matches the first.
        if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            parameters->insert(QStringLiteral("code_challenge"), challengeOf(verifier));
            parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            parameters->insert(QStringLiteral("code_verifier"), verifier);
            // Qt 6.4 percent-encodes these before the form encoding encodes them again,
            // which breaks every code holding "/"; hand it the plain values instead.
            for (const QString &key : {QStringLiteral("code"), QStringLiteral("redirect_uri")}) {
                // A key that is absent from the parameters is left as it is.
                const auto it = parameters->find(key);
                if (it != parameters->end())
                    *it = QUrl::fromPercentEncoding(it->toString().toUtf8());
            }
        }
    });

    connect(m_flow, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl &url) {
        m_browser.open(url);
    });
    // On success the outcome's text carries the access token.
    connect(m_flow, &QAbstractOAuth::granted, this, [this] {
        finish(Outcome::Kind::Granted, m_flow->token());
    });
    connect(m_flow,
            &QAbstractOAuth2::error,
            this,
            [this](const QString &error, const QString &description, const QUrl &) {
                // The user said no on the provider's page.
                if (error == QLatin1String("access_denied")) {
                    finish(Outcome::Kind::Cancelled, {});
                    return;
                }
                // The provider's description is preferred; its bare error code is used only when
                // the description is empty.
                finish(Outcome::Kind::Failed,
                       QStringLiteral("The sign-in was refused: %1")
                           .arg(description.isEmpty() ? error : description));
            });
    // Qt drops a refused token request with a warning and waits on; this says it at once.
    connect(m_network, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
        // The manager is shared with the flow, so every reply it finishes passes through here, not
        // only the token request.
        onTokenReply(reply);
    });

    // The timer starts before grant(), so the whole browser round trip counts against the timeout.
    m_timeout.start();
    m_flow->grant();
}

void SignInAttempt::onTokenReply(QNetworkReply *reply)
{
    // Replies are matched by URL with the query removed on both sides; any other request is
    // ignored.
    if (reply->url().adjusted(QUrl::RemoveQuery) != m_settings.tokenUrl.adjusted(QUrl::RemoveQuery))
        return;
    // A successful token reply is left to the flow, which reports it through granted.
    if (reply->error() != QNetworkReply::NoError)
        finish(Outcome::Kind::Failed, tokenRefusal(*reply));
}

void SignInAttempt::cancel()
{
    // After the attempt has ended this does nothing, because finish() returns early.
    finish(Outcome::Kind::Cancelled, {});
}

void SignInAttempt::finishLater(Outcome::Kind kind, const QString &text)
{
    // The call is queued with this object as its context, so it runs on a later turn of the event
    // loop and is dropped if the attempt is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, kind, text] { finish(kind, text); }, Qt::QueuedConnection);
}

void SignInAttempt::finish(Outcome::Kind kind, const QString &text)
{
    // Only the first caller ends the attempt; the timeout, the flow's signals and cancel() may all
    // arrive afterwards.
    if (m_done)
        return;
    m_done = true;
    m_timeout.stop();
    // The listener is null when start() never ran.
    if (m_handler)
        m_handler->close();
    Q_EMIT finished(Outcome{kind, text});
}

} // namespace corvane::core
