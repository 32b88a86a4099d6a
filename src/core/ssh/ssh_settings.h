#pragma once

#include <QDir>
#include <QString>

#include <chrono>

namespace corvane::core {

// How an SSHService reaches servers: where host keys are remembered and how long it waits.
struct SshSettings
{
    // The application's own OpenSSH-format known-hosts file; accepted keys are written here.
    QString knownHostsFile;
    // The user's file, honoured for lookups but never written.
    QString userKnownHostsFile = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");

    // Bounds the TCP connect, the key exchange and every single wait for a server reply.
    std::chrono::seconds connectTimeout{15};
    // An idle connection sends an SSH_MSG_IGNORE this often, so that a peer that vanished
    // without closing the socket is noticed by the kernel's retransmission limit below.
    std::chrono::seconds keepaliveInterval{15};
    // Unacknowledged data older than this, or this long without any TCP keep-alive answer,
    // ends the connection.
    std::chrono::seconds deadPeerTimeout{45};
};

} // namespace corvane::core
