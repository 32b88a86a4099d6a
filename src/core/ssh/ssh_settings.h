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
};

} // namespace corvane::core
