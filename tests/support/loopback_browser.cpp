/*
 * Records each opened address. When a provider is set, it follows the provider's answer with a GET
 * and stores the status the callback returned.
 */
#include "support/loopback_browser.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace corvane::test {

void LoopbackBrowser::open(const QUrl &url)
{
    opened.append(url);
    if (!provider)
        return;
    const QUrl back = provider(url);
    if (back.isEmpty())
        return;
    QNetworkReply *reply = m_network.get(QNetworkRequest(back));
    // The reply is the connection's context, so the handler goes away with it. If the reply never
    // finishes, callbackStatus stays 0.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        callbackStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
    });
}

} // namespace corvane::test
