#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace corvane::core {

class SecureStore;
struct BackendResponse;

// The HTTP client of one service that talks to the account backend. Request paths are appended
// to the base URL; bodies go out and come back as JSON. Before every request the session token
// is read from the secure store and, when one is stored for this client's origin, sent as a
// bearer token. The token is kept together with the origin it was issued for, so that a base
// URL changed afterwards never receives it; redirects are never followed.
//
// Every request belongs to the session generation current when it started: once endSession()
// has moved the generation on, its answer is dropped (the request fails), so a reply that
// arrives after a sign-out cannot bring the signed-out user's data back.
//
// A request fails with a Failure when the backend cannot be reached, stays silent for longer
// than the time-out, answers with a status outside 200..299 or with a body that is not JSON.
// The client has to outlive its requests: one still running when it is destroyed never ends.
class BackendClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackendClient)

public:
    using json = nlohmann::ordered_json;

    static constexpr std::chrono::milliseconds defaultTimeout{10000};
    static inline const QString tokenKey = QStringLiteral("auth_token");
    // The origin ("https://host:port") the stored token was issued for.
    static inline const QString tokenOriginKey = QStringLiteral("auth_token_origin");

    // Scheme, host and port, the port always written out.
    static QString originOf(const QUrl &url);
    // Empty when requests may go to this base URL; otherwise why not. Plain http is refused
    // except on the loopback interface, where nothing leaves the machine.
    static QString refusalOf(const QUrl &baseUrl);

    // Defined in backend_response.h, which holds the whole JSON library.
    using Response = BackendResponse;

    // The time-out bounds both the connection set-up and every wait for the next bytes of
    // the answer.
    BackendClient(SecureStore &secureStore,
                  QUrl baseUrl,
                  std::chrono::milliseconds timeout = defaultTimeout,
                  QObject *parent = nullptr);
    ~BackendClient() override;

    const QUrl &baseUrl() const { return m_baseUrl; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    QCoro::Task<Response> get(QString path);
    QCoro::Task<Response> post(QString path, json body);
    QCoro::Task<Response> deleteResource(QString path);

    // Stores the session token bound to this client's origin; the origin goes first so that a
    // token is never readable without it.
    QCoro::Task<> storeToken(QString token);
    // Forgets the token and its origin.
    QCoro::Task<> forgetToken();

    quint64 sessionGeneration() const { return m_generation; }
    // Answers to requests started before this call are dropped from now on.
    void endSession() { ++m_generation; }

private:
    enum class Method { Get, Post, Delete };

    QCoro::Task<Response> send(Method method, QString path, QByteArray body);
    QCoro::Task<QNetworkRequest> buildRequest(const QString &path);
    QNetworkReply *start(Method method, const QNetworkRequest &request, const QByteArray &body);

    SecureStore &m_secureStore;
    QUrl m_baseUrl;
    std::chrono::milliseconds m_timeout;
    QNetworkAccessManager *m_network;
    quint64 m_generation = 0;
};

} // namespace corvane::core
