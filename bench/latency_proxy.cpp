#include "latency_proxy.h"

#include "delayed_stream.h"

#include <QTcpServer>
#include <QTcpSocket>

LatencyProxy::LatencyProxy(quint16 targetPort, std::chrono::milliseconds oneWay)
    : m_targetPort(targetPort)
    , m_oneWay(oneWay)
{}

quint16 LatencyProxy::listen()
{
    m_server = new QTcpServer(this);
    QObject::connect(m_server, &QTcpServer::newConnection, this, &LatencyProxy::accept);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return 0;
    return m_server->serverPort();
}

void LatencyProxy::accept()
{
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        auto *server = new QTcpSocket(client);
        // Small replies go out at once, as they would on the direct connection.
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(server, &QTcpSocket::connected, server, [server] {
            server->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        });
        // Bytes the client sends while this side still connects wait in the socket's buffer.
        server->connectToHost(QHostAddress::LocalHost, m_targetPort);
        new DelayedStream(client, server, m_oneWay, client);
        new DelayedStream(server, client, m_oneWay, client);
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}
