#pragma once

#include <QString>

namespace corvane::core {

// What one port forward is doing, as a forwarding service reports it.
struct ForwardStatus
{
    enum class State { stopped, starting, running, failed };

    State state = State::stopped;
    // The port it listens on while running (the one picked when port 0 was asked for).
    quint16 port = 0;
    int openConnections = 0;
    int totalConnections = 0;
    // From the listening side towards the target, and back.
    qint64 bytesSent = 0;
    qint64 bytesReceived = 0;
    // Why it failed, or what went wrong with its latest connection.
    QString message;

    qint64 bytesMoved() const { return bytesSent + bytesReceived; }
};

} // namespace corvane::core
