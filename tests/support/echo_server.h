#pragma once

#include <QHostAddress>
#include <QThread>

namespace corvane::test {

// A TCP server that sends back whatever it receives, on a thread of its own so that a test
// may block on its clients. A connection that sends the line "close\n" is closed by the server
// at once, as a target that hangs up. Listens on a free port of the given loopback address.
class EchoServer final
{
public:
    explicit EchoServer(const QHostAddress &address = QHostAddress::LocalHost);
    ~EchoServer();
    EchoServer(const EchoServer &) = delete;
    EchoServer &operator=(const EchoServer &) = delete;

    quint16 port() const { return m_port; }

private:
    QThread m_thread;
    quint16 m_port = 0;
};

} // namespace corvane::test
