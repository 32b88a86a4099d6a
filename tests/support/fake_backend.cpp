/*
 * Serves a fake account backend from a QHttpServer that has no routes: every request lands in
 * handle(). handle() records the request, then decides its answer in a fixed order: an injected
 * fault for its request line, then sign-in, then the bearer-token check, then serve(). serve()
 * dispatches on method and path over the in-memory `items` list. The public fields (tokens, user,
 * items, requests) are read and changed by tests between requests.
 */
#include "support/fake_backend.h"
#include "http_exchange.h"

#include "core/app/failure.h"
#include "core/sync/backend_client.h"
#include "support/memory_secure_store.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace corvane::test {

namespace {

using json = nlohmann::ordered_json;
using Status = QHttpServerResponder::StatusCode;

const QString itemsPath = QStringLiteral("/api/user-data");
const QString deleteAllPath = QStringLiteral("/api/user-data/delete-all-by-user");
const QString googleLoginPath = QStringLiteral("/auth/google-login");
const QString mePath = QStringLiteral("/auth/me");

// Gives "" when the key is missing or its value is not a string, so such items compare equal to an
// empty identifier or type.
std::string text(const json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

FakeBackend::json FakeBackend::Request::bodyJson() const
{
    // Parsing without exceptions: malformed JSON comes back as a discarded value, which the
    // callers' is_object() checks reject.
    return json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

FakeBackend::FakeBackend(QObject *parent)
    : QObject(parent)
    , user(json{{"id", 42},
                {"firstName", "Zoz"},
                {"lastName", "Dozorovu"},
                {"email", "zoz@example.com"},
                {"phone", nullptr},
                {"role", "ADMIN"},
                {"avatarUrl", nullptr}})
{
    // No routes are registered, so this handler receives every request.
    m_server.setMissingHandler(
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            handle(request, std::move(responder));
        });
    // listen() returns the bound port, or 0 when it cannot listen.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw core::Failure(QStringLiteral("The fake backend could not listen on 127.0.0.1"));
}

FakeBackend::~FakeBackend() = default;

QUrl FakeBackend::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

// Binds the token to this server's origin, so a client that checks the origin will send it here.
void FakeBackend::grantSession(MemorySecureStore &secrets) const
{
    secrets.entries.insert(core::BackendClient::tokenOriginKey,
                           core::BackendClient::originOf(baseUrl()));
    secrets.entries.insert(core::BackendClient::tokenKey, acceptedToken);
}

void FakeBackend::failWithStatus(const QString &line, int status)
{
    // QHash::insert replaces any earlier fault for the same line, so the last call for a line
    // wins.
    m_faults.insert(line, {FaultKind::Status, status});
}

void FakeBackend::answerNotJson(const QString &line)
{
    m_faults.insert(line, {FaultKind::NotJson});
}

void FakeBackend::neverAnswer(const QString &line)
{
    m_faults.insert(line, {FaultKind::Silent});
}

void FakeBackend::script(const QString &line,
                         int status,
                         QByteArray body,
                         QList<std::pair<QByteArray, QByteArray>> headers)
{
    m_faults.insert(line, {FaultKind::Scripted, status, std::move(body), std::move(headers)});
}

QList<QByteArray> FakeBackend::authorizationHeaders() const
{
    QList<QByteArray> headers;
    for (const Request &request : requests) {
        if (request.hasHeader("Authorization"))
            headers << request.header("Authorization");
    }
    return headers;
}

QStringList FakeBackend::requestLines() const
{
    QStringList lines;
    for (const Request &request : requests)
        lines << request.line();
    return lines;
}

void FakeBackend::handle(const QHttpServerRequest &httpRequest, QHttpServerResponder &&responder)
{
    Request request;
    request.method = methodName(httpRequest.method());
    const QUrl url = httpRequest.url();
    // The path and query stay percent-encoded, so fault lines must be written as sent, e.g. "GET
    // /api/user-data?type=server".
    request.target = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        request.target += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    // Header names are lowercased so the case-insensitive lookups in Request match.
    for (const auto &[name, value] : httpRequest.headers())
        request.headers.insert(name.toLower(), value);
    request.body = httpRequest.body();
    requests.append(request);

    // Faults come first, so they apply even to sign-in and to requests without a token.
    const auto fault = m_faults.constFind(request.line());
    if (fault != m_faults.constEnd()) {
        switch (fault->kind) {
        case FaultKind::Status:
            reply(responder, fault->status, json{{"error", "injected failure"}});
            return;
        case FaultKind::NotJson:
            // The body is JSON cut off partway, sent under a JSON content type.
            responder.write(QByteArrayLiteral("[{\"type\": \"server\", \"data\": {"),
                            QByteArrayLiteral("application/json"));
            return;
        case FaultKind::Silent:
            // Keeping the responder alive leaves the request unanswered and the connection open
            // until the backend is destroyed.
            m_silent.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        case FaultKind::Scripted:
            responder.writeStatusLine(static_cast<Status>(fault->status));
            for (const auto &[name, value] : fault->headers)
                responder.writeHeader(name, value);
            // Content-Length is always computed from the scripted body, after any scripted
            // headers.
            responder.writeHeader(QByteArrayLiteral("Content-Length"),
                                  QByteArray::number(fault->body.size()));
            responder.writeBody(fault->body);
            return;
        }
    }
    // Sign-in is the one endpoint reached without the session token.
    if (request.method == QLatin1String("POST") && request.target == googleLoginPath) {
        signIn(request, responder);
        return;
    }
    if (!authorized(request)) {
        reply(responder, 401, json{{"error", "unauthorized"}});
        return;
    }
    serve(request, responder);
}

bool FakeBackend::authorized(const Request &request) const
{
    // A missing header reads as empty and never matches the "Bearer " prefix.
    return request.header("Authorization") == "Bearer " + acceptedToken.toUtf8();
}

void FakeBackend::serve(const Request &request, QHttpServerResponder &responder)
{
    const QUrl url(request.target);
    const QString path = url.path();
    if (request.method == QLatin1String("GET") && path == mePath) {
        reply(responder, 200, user);
    } else if (request.method == QLatin1String("GET") && path == itemsPath) {
        // A missing "type" gives "", which matches only items without a string "type".
        const QString type
            = QUrlQuery(url).queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
        reply(responder, 200, itemsOfType(type));
    } else if (request.method == QLatin1String("POST") && path == itemsPath) {
        const json item = request.bodyJson();
        // An item needs a "data" key and a non-empty string "localId"; anything else gets 400.
        if (!item.is_object() || !item.contains("data") || text(item, "localId").empty())
            reply(responder, 400, json{{"error", "not a user-data item"}});
        else
            reply(responder, store(item), json{{"success", true}});
    } else if (request.method == QLatin1String("DELETE") && path == deleteAllPath) {
        // This branch must stay before the prefix check below: "/api/user-data/delete-all-by-user"
        // also starts with "/api/user-data/" and would otherwise delete a single item named
        // "delete-all-by-user".
        items.clear();
        reply(responder, 200, json{{"success", true}});
    } else if (request.method == QLatin1String("DELETE") && path.startsWith(itemsPath + u'/')) {
        // The identifier is cut from the encoded path and then decoded, so "/api/user-data/a%2Fb"
        // removes localId "a/b".
        const QString encodedId = url.path(QUrl::FullyEncoded).mid(itemsPath.size() + 1);
        removeByLocalId(QUrl::fromPercentEncoding(encodedId.toUtf8()));
        reply(responder, 200, json{{"success", true}});
    } else {
        reply(responder, 404, json{{"error", "no such endpoint"}});
    }
}

void FakeBackend::signIn(const Request &request, QHttpServerResponder &responder)
{
    const json body = request.bodyJson();
    // A rejected provider token still gets status 200, with success false and a message.
    if (!body.is_object() || text(body, "idToken") != acceptedProviderToken.toStdString()) {
        reply(responder, 200, json{{"success", false}, {"message", "Invalid Google token"}});
        return;
    }
    // The session token goes into a copy, so `user` itself never holds it.
    json data = user;
    data["accessToken"] = acceptedToken.toStdString();
    reply(responder, 200, json{{"success", true}, {"data", std::move(data)}});
}

FakeBackend::json FakeBackend::itemsOfType(const QString &type) const
{
    json list = json::array();
    for (const json &item : items) {
        if (text(item, "type") == type.toStdString())
            list.push_back(item);
    }
    return list;
}

int FakeBackend::store(const json &item)
{
    for (json &held : items) {
        // An item is identified by localId and name together; the same localId with another name
        // is stored as a new item.
        if (text(held, "localId") == text(item, "localId")
            && text(held, "name") == text(item, "name")) {
            held = item;
            return 200;
        }
    }
    items.append(item);
    // 201 for a new item and 200 for a replaced one; serve() sends this back as the status.
    return 201;
}

void FakeBackend::removeByLocalId(const QString &localId)
{
    const std::string wanted = localId.toStdString();
    // Removes every held item with this localId, whatever its name.
    items.removeIf([&](const json &item) { return text(item, "localId") == wanted; });
}

} // namespace corvane::test
