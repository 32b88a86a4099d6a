/*
 * Runs a loopback HTTP server whose one catch-all handler records each request and routes it by
 * method and path. A GET to the authorization path goes through authorize, which checks the query
 * and answers either 400 or a redirect carrying a code and a state. A POST to the token path goes
 * through token, which checks the form against the grant authorize stored and answers with a token
 * or with invalid_grant. The two endpoints share m_grants: each code issued is stored with its
 * PKCE challenge and redirect URI, and the first exchange removes it. Every refusal from either
 * endpoint is appended to problems.
 */
#include "support/fake_oauth_provider.h"
#include "http_exchange.h"

#include "core/app/failure.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace corvane::test {

namespace {

using json = nlohmann::ordered_json;
using Status = QHttpServerResponder::StatusCode;

// The S256 challenge is the unpadded base64url form of the verifier's SHA-256. The 32-byte digest
// gives 44 base64 characters; dropping the one "=" leaves 43.
QString challengeOf(const QString &verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

FakeOAuthProvider::FakeOAuthProvider(QObject *parent)
    : QObject(parent)
{
    // No routes are added here, so every request reaches handle.
    m_server.setMissingHandler(
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            handle(request, std::move(responder));
        });
    // Port 0 asks the system for a free port, and listen returns 0 when it fails, which is why the
    // check below is needed.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw core::Failure(QStringLiteral("The fake provider could not listen on 127.0.0.1"));
}

FakeOAuthProvider::~FakeOAuthProvider() = default;

QUrl FakeOAuthProvider::authorizationUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/o/oauth2/auth").arg(m_port));
}

QUrl FakeOAuthProvider::tokenUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(m_port));
}

QList<QByteArray> FakeOAuthProvider::authorizationHeaders() const
{
    QList<QByteArray> headers;
    // handle lower-cases header names, so this lookup finds the header however the client spelled
    // it.
    for (const Request &request : requests) {
        if (request.headers.contains("authorization"))
            headers << request.headers.value("authorization");
    }
    return headers;
}

QUrl FakeOAuthProvider::authorize(const QUrl &authorizationRequest)
{
    const QUrlQuery query(authorizationRequest);
    const auto value = [&](const char *key) {
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    QStringList refused;
    // Only the query is stripped before the comparison, so the scheme, host, port and path must
    // all match the endpoint exactly.
    if (authorizationRequest.adjusted(QUrl::RemoveQuery) != authorizationUrl())
        refused << QStringLiteral("wrong authorization endpoint");
    if (value("response_type") != QLatin1String("code"))
        refused << QStringLiteral("response_type is not code");
    if (value("client_id") != clientId)
        refused << QStringLiteral("unknown client_id ") + value("client_id");
    if (value("redirect_uri") != redirectUri)
        refused << QStringLiteral("unregistered redirect_uri ") + value("redirect_uri");
    const QStringList scopes = value("scope").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &scope : requiredScopes) {
        if (!scopes.contains(scope))
            refused << QStringLiteral("scope %1 missing").arg(scope);
    }
    const QString state = value("state");
    if (state.isEmpty())
        refused << QStringLiteral("no state");
    if (value("code_challenge_method") != QLatin1String("S256"))
        refused << QStringLiteral("code_challenge_method is not S256");
    // Any length other than the 43 characters that challengeOf produces cannot be an S256
    // challenge.
    if (value("code_challenge").size() != 43)
        refused << QStringLiteral("no S256 code_challenge");
    // Every check runs before anything is refused, so problems lists all the faults of a request
    // at once, not just the first.
    if (!refused.isEmpty()) {
        problems << refused;
        return {};
    }

    QUrl back(redirectUri);
    QUrlQuery answer;
    // WrongState still issues a real code and stores its grant; only the returned state differs.
    // The client therefore has to reject the answer by its state alone.
    switch (consent) {
    case Consent::Deny:
        answer.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        break;
    case Consent::WrongState:
    case Consent::Grant:
        m_grants.insert(code, {value("code_challenge"), redirectUri});
        // The code is percent-encoded up front, so its "/" travels escaped in the redirect.
        answer.addQueryItem(QStringLiteral("code"),
                            QString::fromLatin1(QUrl::toPercentEncoding(code)));
        break;
    }
    // Deny echoes the real state, so only WrongState produces a mismatch.
    const QString sentState = consent == Consent::WrongState ? QStringLiteral("forged") : state;
    answer.addQueryItem(QStringLiteral("state"),
                        QString::fromLatin1(QUrl::toPercentEncoding(sentState)));
    back.setQuery(answer.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return back;
}

void FakeOAuthProvider::handle(const QHttpServerRequest &httpRequest,
                               QHttpServerResponder &&responder)
{
    Request request;
    // Only POST is told apart; every other method is recorded, and routed, as GET.
    request.method = httpRequest.method() == QHttpServerRequest::Method::Post
                         ? QStringLiteral("POST")
                         : QStringLiteral("GET");
    request.path = httpRequest.url().path();
    // For a repeated header name, insert keeps only the last value.
    for (const auto &[name, value] : httpRequest.headers())
        request.headers.insert(name.toLower(), value);
    request.body = httpRequest.body();
    requests.append(request);

    if (request.method == QLatin1String("GET") && request.path == authorizationUrl().path()) {
        const QUrl back = authorize(httpRequest.url());
        // An empty URL means the request was refused, and authorize has already added the reasons
        // to problems.
        if (back.isEmpty()) {
            reply(responder, 400, json{{"error", "invalid_request"}});
            return;
        }
        // A 302 response with a Location header sends the browser back to the client's redirect
        // URI.
        responder.write({{"Location", back.toEncoded()}}, Status::Found);
        return;
    }
    if (request.method == QLatin1String("POST") && request.path == tokenUrl().path()) {
        token(request, responder);
        return;
    }
    reply(responder, 404, json{{"error", "not_found"}});
}

void FakeOAuthProvider::token(const Request &request, QHttpServerResponder &responder)
{
    // Form bodies write spaces as "+"; QUrlQuery would keep them.
    const QUrlQuery form(QString::fromLatin1(request.body).replace(QLatin1Char('+'), u' '));
    const auto value = [&](const char *key) {
        return form.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    // The code is recorded before any check, so a test can read it even when the exchange is
    // refused.
    receivedCode = value("code");
    QStringList refused;
    if (value("grant_type") != QLatin1String("authorization_code"))
        refused << QStringLiteral("grant_type is not authorization_code");
    if (value("client_id") != clientId)
        refused << QStringLiteral("token request from unknown client_id");
    if (value("client_secret") != clientSecret)
        refused << QStringLiteral("wrong client_secret");
    const auto grant = m_grants.constFind(receivedCode);
    if (grant == m_grants.constEnd()) {
        refused << QStringLiteral("unknown or used code ") + receivedCode;
    } else {
        if (value("redirect_uri") != grant->redirectUri)
            refused << QStringLiteral("redirect_uri differs from the authorization request");
        // The verifier is hashed the way challengeOf built the challenge, so only the verifier
        // behind the original challenge matches.
        if (challengeOf(value("code_verifier")) != grant->challenge)
            refused << QStringLiteral("code_verifier does not match the challenge");
        // The grant is removed whether or not the checks passed, so a failed exchange still uses
        // up the code and any retry is refused as used.
        m_grants.remove(receivedCode);
    }
    // The forced answer skips problems: refusals found above are neither recorded nor sent, though
    // the code was still consumed.
    if (tokenErrorStatus != 0) {
        responder.write(tokenErrorBody,
                        QByteArrayLiteral("application/json"),
                        static_cast<Status>(tokenErrorStatus));
        return;
    }
    if (!refused.isEmpty()) {
        problems << refused;
        reply(responder,
              400,
              json{{"error", "invalid_grant"},
                   {"error_description", refused.join(QStringLiteral("; ")).toStdString()}});
        return;
    }
    // Only access_token can be configured. The id_token is the literal three dot-separated words,
    // not a token that can be decoded.
    reply(responder,
          200,
          json{{"access_token", accessToken.toStdString()},
               {"expires_in", 3599},
               {"scope", "openid email profile"},
               {"token_type", "Bearer"},
               {"id_token", "header.payload.signature"}});
}

} // namespace corvane::test
