#pragma once

#include <QObject>

#include <chrono>

class QTcpServer;

// A TCP proxy on loopback that delays each direction of every connection by the same time,
// so that a client sees a server far away without any limit on bandwidth. Lives on a thread
// of its own (move it there, then call listen() on that thread), so that a caller blocked on
// a child process does not hold the traffic up.
class LatencyProxy final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LatencyProxy)

public:
    LatencyProxy(quint16 targetPort, std::chrono::milliseconds oneWay);

    // Starts listening on 127.0.0.1 at a free port and returns it; 0 on failure.
    quint16 listen();

private:
    void accept();

    quint16 m_targetPort;
    std::chrono::milliseconds m_oneWay;
    QTcpServer *m_server = nullptr;
};
