#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;

namespace corvane::test {

// A chat-completions endpoint on loopback. In the Http mode it records every request (method,
// path, headers and the raw body) and answers each with the scripted status, headers and body.
// The other modes speak no HTTP at all, for the faults a real network produces: a server that
// accepts the connection and never answers, one that answers with bytes that are not HTTP, and
// one that closes the connection half-way through a promised body.
class FakeChatEndpoint final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeChatEndpoint)

public:
    enum class Mode { Http, Hang, Garbage, CloseMidBody };

    struct Request
    {
        QString method;
        QString path;
        QList<std::pair<QByteArray, QByteArray>> headers; // as sent, in order, names in lower case
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
        int headerCount(const QByteArray &name) const;
    };

    // Listens on 127.0.0.1 at a free port; throws core::Failure when it cannot.
    explicit FakeChatEndpoint(Mode mode = Mode::Http, QObject *parent = nullptr);
    ~FakeChatEndpoint() override;

    // The endpoint's address, path "/v1/chat/completions".
    QUrl url() const;

    // The answer of the Http mode.
    int status = 200;
    QByteArray body = replyWithContent(QStringLiteral("Run uptime to see the load."));
    QByteArray contentType = QByteArrayLiteral("application/json");
    QList<std::pair<QByteArray, QByteArray>> extraHeaders;

    // A chat-completions body whose first choice holds this content.
    static QByteArray replyWithContent(const QString &content);

    QList<Request> requests;
    // Connections accepted in the raw modes, and the bytes they sent.
    int connections = 0;
    QByteArray rawReceived;

private:
    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void acceptRaw();
    void answerRaw(QTcpSocket *socket);

    Mode m_mode;
    QHttpServer m_http;
    QTcpServer m_raw;
    quint16 m_port = 0;
    std::vector<QTcpSocket *> m_held;
};

} // namespace corvane::test
