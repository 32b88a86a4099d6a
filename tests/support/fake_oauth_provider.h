#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QHttpServerRequest;
class QHttpServerResponder;

namespace corvane::test {

// An OAuth 2.0 provider on loopback with the authorization and token endpoints of the
// authorization-code flow, checking what a real provider checks: the client id and secret, the
// redirect URI, the scopes, the state and the S256 PKCE challenge on the authorization request;
// the grant type, the code (once), the redirect URI and the PKCE verifier on the token request.
// Whatever it refuses is listed in `problems`.
class FakeOAuthProvider final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeOAuthProvider)

public:
    struct Request
    {
        QString method;
        QString path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    // Listens on 127.0.0.1 at a free port; throws core::Failure when it cannot.
    explicit FakeOAuthProvider(QObject *parent = nullptr);
    ~FakeOAuthProvider() override;

    QUrl authorizationUrl() const;
    QUrl tokenUrl() const;

    QString clientId = QStringLiteral("corvane-tests.apps.example.com");
    QString clientSecret = QStringLiteral("client-secret-for-tests");
    // The redirect URI the client registered, e.g. "http://127.0.0.1:3260/".
    QString redirectUri;
    QStringList requiredScopes{
        QStringLiteral("openid"), QStringLiteral("email"), QStringLiteral("profile")};
    // Codes of this provider hold "/", as some real ones do, to catch double encoding.
    QString code = QStringLiteral("4/0AeaYSHB-code/with_slashes");
    QString accessToken = QStringLiteral("provider-access-token");

    // How the authorization endpoint answers a valid request: redirect with the code, with
    // "error=access_denied" (the user said no), or with a state other than the one sent.
    enum class Consent { Grant, Deny, WrongState };
    Consent consent = Consent::Grant;
    // When set, the token endpoint answers with this status and body instead of a token.
    int tokenErrorStatus = 0;
    QByteArray tokenErrorBody;

    // Checks an authorization request as the endpoint does and returns where the browser is
    // sent back to; an empty URL when it was refused (see problems).
    QUrl authorize(const QUrl &authorizationRequest);

    QStringList problems;
    QList<Request> requests;
    // Every "Authorization" header this host received, in order.
    QList<QByteArray> authorizationHeaders() const;
    // The code the token endpoint received, decoded.
    QString receivedCode;

private:
    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void token(const Request &request, QHttpServerResponder &responder);

    QHttpServer m_server;
    quint16 m_port = 0;
    // The PKCE challenge and redirect URI of each code issued and not yet exchanged.
    struct Grant
    {
        QString challenge;
        QString redirectUri;
    };
    QHash<QString, Grant> m_grants;
};

} // namespace corvane::test
