#pragma once

#include <QString>

#include <chrono>

namespace corvane::core::ssh {

class SocketGuard;

// Opens a non-blocking TCP connection to host:port within the time-out, without Nagle delay
// for SSH. Gives up early once the guard is aborted.
// Returns the descriptor; throws Failure.
int openTcpSocket(const QString &host,
                  int port,
                  std::chrono::milliseconds timeout,
                  const SocketGuard &guard);

} // namespace corvane::core::ssh
