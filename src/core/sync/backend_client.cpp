#include "core/sync/backend_client.h"

#include "core/app/failure.h"
#include "core/storage/secure_store.h"
#include "core/sync/backend_failure.h"
#include "core/sync/backend_response.h"

#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

namespace corvane::core {

namespace {

using json = nlohmann::ordered_json;

// The failure of a request names the method and the path only: the base URL is configuration
// and the headers carry the token.
BackendClient::Response
readReply(QNetworkReply &reply, const QString &what, std::chrono::milliseconds timeout)
{
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) {
        // Nothing here aborts a request except the transfer time-out.
        if (reply.error() == QNetworkReply::OperationCanceledError)
            throw BackendFailure(
                QStringLiteral("%1: no answer within %2 ms").arg(what).arg(timeout.count()), 0);
        throw BackendFailure(QStringLiteral("%1 failed: %2").arg(what, reply.errorString()), 0);
    }
    const int status = statusAttribute.toInt();
    if (status < 200 || status > 299)
        throw BackendFailure(QStringLiteral("%1 was answered with status %2").arg(what).arg(status),
                             status);
    // The status line arrived but the body did not, e.g. a time-out half-way.
    if (reply.error() != QNetworkReply::NoError)
        throw BackendFailure(QStringLiteral("%1 failed: %2").arg(what, reply.errorString()),
                             status);

    BackendClient::Response response{status, json()};
    const QByteArray bytes = reply.readAll();
    if (bytes.trimmed().isEmpty())
        return response;
    response.body
        = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (response.body.is_discarded())
        throw BackendFailure(
            QStringLiteral("%1 was answered with a body that is not JSON").arg(what), status);
    return response;
}

} // namespace

BackendClient::BackendClient(SecureStore &secureStore,
                             QUrl baseUrl,
                             std::chrono::milliseconds timeout,
                             QObject *parent)
    : QObject(parent)
    , m_secureStore(secureStore)
    , m_baseUrl(std::move(baseUrl))
    , m_timeout(timeout)
    , m_network(new QNetworkAccessManager(this))
{
    // A redirect would carry the bearer token to wherever the answer points; none is expected,
    // so a 3xx answer simply fails the request.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

BackendClient::~BackendClient() = default;

QString BackendClient::originOf(const QUrl &url)
{
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(defaultPort));
}

QString BackendClient::refusalOf(const QUrl &baseUrl)
{
    if (!baseUrl.isValid() || baseUrl.host().isEmpty())
        return QStringLiteral("The backend address \"%1\" is not a valid URL")
            .arg(baseUrl.toString());
    const QString scheme = baseUrl.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http")) {
        // Only the loopback interface keeps a plain-text token on this machine.
        const QHostAddress address(baseUrl.host());
        if (baseUrl.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || (!address.isNull() && address.isLoopback()))
            return {};
        return QStringLiteral("The backend address %1 uses plain http; only https is accepted")
            .arg(baseUrl.toString());
    }
    return QStringLiteral("The backend address %1 is neither https nor http")
        .arg(baseUrl.toString());
}

QCoro::Task<> BackendClient::storeToken(QString token)
{
    auto bindingOrigin = m_secureStore.write(tokenOriginKey, originOf(m_baseUrl));
    co_await bindingOrigin;
    auto writing = m_secureStore.write(tokenKey, std::move(token));
    co_await writing;
}

QCoro::Task<> BackendClient::forgetToken()
{
    auto removingToken = m_secureStore.remove(tokenKey);
    co_await removingToken;
    auto removingOrigin = m_secureStore.remove(tokenOriginKey);
    co_await removingOrigin;
}

QCoro::Task<BackendClient::Response> BackendClient::get(QString path)
{
    auto sending = send(Method::Get, std::move(path), {});
    co_return co_await sending;
}

QCoro::Task<BackendClient::Response> BackendClient::post(QString path, json body)
{
    auto sending = send(Method::Post, std::move(path), QByteArray::fromStdString(body.dump()));
    co_return co_await sending;
}

QCoro::Task<BackendClient::Response> BackendClient::deleteResource(QString path)
{
    auto sending = send(Method::Delete, std::move(path), {});
    co_return co_await sending;
}

QCoro::Task<QNetworkRequest> BackendClient::buildRequest(const QString &path)
{
    QNetworkRequest request(QUrl(m_baseUrl.toString(QUrl::StripTrailingSlash) + path));
    // Restarted by every byte that moves, so it bounds the connect and each silence of the
    // server alike, however long a large answer takes as a whole.
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    auto readingOrigin = m_secureStore.read(tokenOriginKey);
    const std::optional<QString> origin = co_await readingOrigin;
    // A token issued for another origin (the base URL changed since) stays at home.
    if (!origin || *origin != originOf(m_baseUrl))
        co_return request;
    auto reading = m_secureStore.read(tokenKey);
    const std::optional<QString> token = co_await reading;
    if (token && !token->isEmpty())
        request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + token->toUtf8());
    co_return request;
}

QNetworkReply *
BackendClient::start(Method method, const QNetworkRequest &request, const QByteArray &body)
{
    switch (method) {
    case Method::Get:
        return m_network->get(request);
    case Method::Post:
        return m_network->post(request, body);
    case Method::Delete:
        return m_network->deleteResource(request);
    }
    Q_UNREACHABLE();
    return nullptr;
}

QCoro::Task<BackendClient::Response>
BackendClient::send(Method method, QString path, QByteArray body)
{
    static constexpr const char *names[] = {"GET", "POST", "DELETE"};
    const QString what
        = QString::fromLatin1(names[static_cast<int>(method)]) + QLatin1Char(' ') + path;
    const std::chrono::milliseconds timeout = m_timeout;
    QPointer<BackendClient> self(this);
    const QString refusal = refusalOf(m_baseUrl);
    if (!refusal.isEmpty())
        throw BackendFailure(refusal, 0);
    const quint64 generation = m_generation;

    auto building = buildRequest(path);
    QNetworkRequest request = co_await building;
    if (!self)
        throw BackendFailure(QStringLiteral("%1 was abandoned").arg(what), 0);
    // The reply belongs to the network manager: held weakly, and freed only once the signal
    // that resumed us has returned.
    QPointer<QNetworkReply> reply = start(method, request, body);
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    QNetworkReply *pending = reply.get();
    co_await pending; // resumes when the reply has finished
    if (!reply || !self)
        throw BackendFailure(QStringLiteral("%1 was abandoned").arg(what), 0);
    if (self->m_generation != generation)
        throw BackendFailure(QStringLiteral("%1 belongs to a session that has ended").arg(what), 0);
    co_return readReply(*reply, what, timeout);
}

} // namespace corvane::core
