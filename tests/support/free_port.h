#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace corvane::test {

// A loopback port nobody listens on at the moment.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace corvane::test
