#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

class QHttpServerRequest;
class QHttpServerResponder;

namespace corvane::test {

class MemorySecureStore;

// An in-memory account backend on loopback that speaks the "user-data" endpoints: it keeps
// posted items, lists them by type, deletes them by local identifier or all at once, and
// refuses requests without the expected bearer token. It signs in too: "/auth/google-login"
// takes the provider's access token `acceptedProviderToken` and answers with `user` and the
// session token, "/auth/me" answers with `user`. Every request is recorded, and any request can
// be made to fail with a status, answer with a body that is not JSON, with a scripted answer
// (a redirect, say), or never be answered at all.
class FakeBackend final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeBackend)

public:
    using json = nlohmann::ordered_json;

    // The request lines of the sign-in and of reading the signed-in account.
    static inline const QString signInLine = QStringLiteral("POST /auth/google-login");
    static inline const QString meLine = QStringLiteral("GET /auth/me");

    struct Request
    {
        QString method; // "GET", "POST", "DELETE"
        QString target; // path and query as sent, e.g. "/api/user-data?type=server"
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        // "GET /api/user-data?type=server"
        QString line() const { return method + QLatin1Char(' ') + target; }
        bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
        // The body parsed; discarded (is_discarded()) when it is not JSON.
        json bodyJson() const;
    };

    // Listens on 127.0.0.1 at a free port; throws core::Failure when it cannot.
    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    QUrl baseUrl() const;

    // Stores the accepted session token in the secure store as a sign-in with this backend
    // would: bound to its origin.
    void grantSession(MemorySecureStore &secrets) const;

    // What "Authorization: Bearer ..." must carry; anything else is answered with 401.
    QString acceptedToken = QStringLiteral("session-token-for-tests");
    // The provider's access token "/auth/google-login" exchanges for the session token.
    QString acceptedProviderToken = QStringLiteral("provider-access-token");
    // The signed-in user as the backend describes it, without the token.
    json user;

    // The items held, in the order first posted. A post with the "localId" and "name" of a held
    // item replaces it in place.
    QList<json> items;

    // Faults by request line ("GET /api/user-data?type=server"), applied before anything else.
    void failWithStatus(const QString &line, int status);
    void answerNotJson(const QString &line);
    void neverAnswer(const QString &line);
    // Answers the line with exactly this, every time, before the token is checked.
    void script(const QString &line,
                int status,
                QByteArray body,
                QList<std::pair<QByteArray, QByteArray>> headers = {});

    QList<Request> requests;
    QStringList requestLines() const;
    // Every "Authorization" header this host received, in order.
    QList<QByteArray> authorizationHeaders() const;

private:
    enum class FaultKind { Status, NotJson, Silent, Scripted };
    struct Fault
    {
        FaultKind kind;
        int status = 0;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };

    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    bool authorized(const Request &request) const;
    void serve(const Request &request, QHttpServerResponder &responder);
    void signIn(const Request &request, QHttpServerResponder &responder);
    json itemsOfType(const QString &type) const;
    int store(const json &item);
    void removeByLocalId(const QString &localId);

    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, Fault> m_faults;
    // Responders of requests that must stay unanswered, kept so the connection stays open.
    std::vector<std::unique_ptr<QHttpServerResponder>> m_silent;
};

} // namespace corvane::test
