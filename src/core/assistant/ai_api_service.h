#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

namespace corvane::core {

// The client of the chat-completions endpoint: its address, its bearer token and an HTTP
// client of its own. The conversation itself arrives with the assistant panel.
class AiApiService final
{
public:
    AiApiService(QUrl endpointUrl, QString token);

    const QUrl &endpointUrl() const { return m_endpointUrl; }
    bool hasToken() const { return !m_token.isEmpty(); }

private:
    QUrl m_endpointUrl;
    QString m_token;
    QNetworkAccessManager m_http;
};

} // namespace corvane::core
