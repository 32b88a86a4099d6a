#pragma once

#include <QString>

#include <chrono>

namespace corvane::core::ssh {

class SocketGuard;

// Opens a non-blocking TCP connection to host:port within the time-out and tunes it for SSH:
// no Nagle delay, and kernel keep-alive and retransmission limits so that a dead peer turns
// into a socket error instead of a silent hang. Gives up early once the guard is aborted.
// Returns the descriptor; throws Failure.
int openTcpSocket(const QString &host,
                  int port,
                  std::chrono::milliseconds timeout,
                  std::chrono::seconds deadPeerTimeout,
                  const SocketGuard &guard);

} // namespace corvane::core::ssh
