/*
 * Downloads a picture from an address the backend supplied and refuses non-web schemes. The
 * transfer is aborted once either the announced size or the received size passes the cap, so an
 * oversized picture fails without being read in full.
 */
#include "core/account/avatar_fetcher.h"

#include "core/app/failure.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

namespace corvane::core {

AvatarFetcher::AvatarFetcher(qint64 limit, QObject *parent)
    : QObject(parent)
    , m_limit(limit)
    , m_network(new QNetworkAccessManager(this))
{
    // Redirects are followed, except one from https to http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QCoro::Task<QByteArray> AvatarFetcher::fetch(QUrl url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        throw Failure(QStringLiteral("The picture's address is not a web address"));
    QNetworkRequest request(url);
    // Qt aborts the transfer after 10000 ms without data.
    request.setTransferTimeout(10000);
    const qint64 limit = m_limit;
    QPointer<QNetworkReply> reply = m_network->get(request);
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    bool tooLarge = false;
    // Stop as soon as the picture turns out larger than the cap, whatever its header said.
    connect(reply,
            &QNetworkReply::downloadProgress,
            reply,
            [reply, limit, &tooLarge](qint64 received, qint64 total) {
                // total is -1 when unknown, so only the received bytes count then. With the
                // default cap of 2 MiB, a header announcing 3 MB aborts at the first progress
                // report.
                if (received > limit || total > limit) {
                    tooLarge = true;
                    reply->abort();
                }
            });
    QNetworkReply *pending = reply.get();
    co_await pending;
    if (!reply)
        throw Failure(QStringLiteral("The picture could not be fetched"));
    // Checked before error(), because the abort also sets an error and the size message would
    // otherwise be lost.
    if (tooLarge)
        throw Failure(QStringLiteral("The picture is larger than %1 bytes").arg(limit));
    if (reply->error() != QNetworkReply::NoError)
        throw Failure(
            QStringLiteral("The picture could not be fetched: %1").arg(reply->errorString()));
    co_return reply->readAll();
}

} // namespace corvane::core
