#pragma once

#include <QTcpServer>

#include <mutex>
#include <thread>
#include <vector>

namespace corvane::test {

class NetworkNamespace;

// Makes one port inside a network namespace reachable from this machine's loopback: every
// connection to port() is joined to a new connection to the inner port. Each joined pair is
// served by a thread of its own, so the test's event loop is not needed for the bytes to flow.
class NamespaceRelay final : public QTcpServer
{
public:
    NamespaceRelay(const NetworkNamespace &inside, quint16 innerPort);
    ~NamespaceRelay() override;

    quint16 port() const { return serverPort(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    const NetworkNamespace &m_inside;
    quint16 m_innerPort;
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
};

} // namespace corvane::test
