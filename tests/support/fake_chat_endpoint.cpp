/*
 * Fakes a chat-completions server in one of two ways, chosen at construction. In Http mode a
 * QHttpServer with no routes sends every request to handle(), which records it and writes back the
 * public status, content type, extra headers and body as they stand at that moment. In the raw
 * modes a QTcpServer accepts connections, gathers their bytes, and answerRaw() misbehaves
 * according to the mode once a request head has arrived.
 */
#include "support/fake_chat_endpoint.h"
#include "http_exchange.h"

#include "core/app/failure.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

namespace corvane::test {

namespace {

const QString endpointPath = QStringLiteral("/v1/chat/completions");

} // namespace

// Returns the first header with this name, compared in lower case; "" when there is none.
QByteArray FakeChatEndpoint::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key == name.toLower())
            return value;
    }
    return {};
}

// Counts repeats, e.g. 2 for a header sent twice.
int FakeChatEndpoint::Request::headerCount(const QByteArray &name) const
{
    int count = 0;
    for (const auto &header : headers)
        count += header.first == name.toLower() ? 1 : 0;
    return count;
}

FakeChatEndpoint::FakeChatEndpoint(Mode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
{
    // Only one of the two servers ever listens; the other stays idle.
    if (mode == Mode::Http) {
        m_http.setMissingHandler(
            [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                handle(request, std::move(responder));
            });
        m_port = m_http.listen(QHostAddress::LocalHost, 0);
    } else {
        connect(&m_raw, &QTcpServer::newConnection, this, &FakeChatEndpoint::acceptRaw);
        if (m_raw.listen(QHostAddress::LocalHost, 0))
            m_port = m_raw.serverPort();
    }
    if (m_port == 0)
        throw core::Failure(QStringLiteral("The fake chat endpoint could not listen on 127.0.0.1"));
}

FakeChatEndpoint::~FakeChatEndpoint() = default;

QUrl FakeChatEndpoint::url() const
{
    // The port goes into the URL at the time of the call, with the path appended.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port) + endpointPath);
}

QByteArray FakeChatEndpoint::replyWithContent(const QString &content)
{
    const nlohmann::ordered_json reply{
        {"id", "chatcmpl-test"},
        {"object", "chat.completion"},
        {"choices",
         nlohmann::ordered_json::array(
             {{{"index", 0},
               {"message", {{"role", "assistant"}, {"content", content.toStdString()}}},
               {"finish_reason", "stop"}}})},
    };
    return QByteArray::fromStdString(reply.dump());
}

void FakeChatEndpoint::handle(const QHttpServerRequest &httpRequest,
                              QHttpServerResponder &&responder)
{
    Request request;
    request.method = methodName(httpRequest.method());
    request.path = httpRequest.url().path();
    for (const auto &[name, value] : httpRequest.headers())
        request.headers.append({name.toLower(), value});
    request.body = httpRequest.body();
    requests.append(request);

    // The status is cast to Qt's enum, so the Http mode can send any number.
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(status));
    responder.writeHeader(QByteArrayLiteral("Content-Type"), contentType);
    // Content-Length always matches the body; extra headers come after it and are not
    // deduplicated.
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(body.size()));
    for (const auto &[name, value] : std::as_const(extraHeaders))
        responder.writeHeader(name, value);
    responder.writeBody(body);
}

void FakeChatEndpoint::acceptRaw()
{
    // One buffer and one counter serve all connections. Once any head has been received, every
    // later read on any socket answers at once.
    while (QTcpSocket *socket = m_raw.nextPendingConnection()) {
        ++connections;
        // Sockets are kept so that, in Hang mode, nothing closes them.
        m_held.push_back(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            rawReceived += socket->readAll();
            // Answer once the request's head is in; the body is not waited for.
            if (rawReceived.contains("\r\n\r\n"))
                answerRaw(socket);
        });
    }
}

void FakeChatEndpoint::answerRaw(QTcpSocket *socket)
{
    switch (m_mode) {
    case Mode::Http:
    // Hang reads and counts, but never writes.
    case Mode::Hang:
        return;
    case Mode::Garbage:
        socket->write("SSH-2.0-OpenSSH_9.2 this is not an HTTP answer\r\n\x01\x02\x03\r\n\r\n");
        socket->disconnectFromHost();
        return;
    case Mode::CloseMidBody:
        // Promises a 4000-byte body, sends only a few bytes of it, then hangs up.
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
            "Content-Length: 4000\r\n\r\n{\"choices\": [{\"message\": {\"content\": \"Run");
        // Flushed first so that the partial body reaches the client before the disconnect.
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
}

} // namespace corvane::test
