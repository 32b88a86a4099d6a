#pragma once

#include "support/test_servers.h"

#include <QStringList>

namespace corvane::bench {

// OpenSSH's client running a command on the test server, with its key and without questions.
inline QStringList
sshArguments(const test::TestServers &servers, const QString &knownHosts, const QString &command)
{
    return {QStringLiteral("-i"),
            servers.keyPath(QStringLiteral("id_ed25519")),
            QStringLiteral("-p"),
            QString::number(servers.sshPort()),
            QStringLiteral("-o"),
            QStringLiteral("BatchMode=yes"),
            QStringLiteral("-o"),
            QStringLiteral("UserKnownHostsFile=") + knownHosts,
            QStringLiteral("%1@%2").arg(servers.sshUser(), servers.sshHost()),
            command};
}

} // namespace corvane::bench
