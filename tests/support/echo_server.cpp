/*
 * Runs a TCP echo server on a thread of its own. The constructor starts the thread, then queues
 * the server's setup onto it through a QObject that lives there. It blocks on a promise until the
 * port is known, so port() is ready once construction returns. Each connection writes back what it
 * reads, unless that read ends with "close\n", in which case it aborts. The destructor ends the
 * thread's loop and waits for it.
 */
#include "support/echo_server.h"

#include "core/app/failure.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <future>

namespace corvane::test {

EchoServer::EchoServer(const QHostAddress &address)
{
    m_thread.setObjectName(QStringLiteral("echo-server"));
    m_thread.start();
    // Held by shared_ptr so the queued lambda's copy keeps the promise alive however the two
    // threads interleave.
    auto listening = std::make_shared<std::promise<quint16>>();
    std::future<quint16> port = listening->get_future();
    // Everything lives on the thread and goes when its loop ends.
    auto *home = new QObject();
    home->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, home, &QObject::deleteLater);
    QMetaObject::invokeMethod(
        home,
        [home, address, listening] {
            auto *server = new QTcpServer(home);
            QObject::connect(server, &QTcpServer::newConnection, server, [server] {
                while (QTcpSocket *socket = server->nextPendingConnection()) {
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                        const QByteArray data = socket->readAll();
                        if (data.endsWith("close\n")) {
                            socket->abort();
                            return;
                        }
                        socket->write(data);
                    });
                    QObject::connect(
                        socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
            // Port 0 asks the system for a free port; 0 is also sent back when listening fails,
            // which the constructor turns into a throw.
            listening->set_value(server->listen(address, 0) ? server->serverPort() : quint16(0));
        },
        Qt::QueuedConnection);
    // Blocks the test thread until the setup above has run on the server thread.
    m_port = port.get();
    if (m_port == 0)
        throw core::Failure(QStringLiteral("the echo server cannot listen on ")
                            + address.toString());
}

EchoServer::~EchoServer()
{
    m_thread.quit();
    m_thread.wait();
}

} // namespace corvane::test
