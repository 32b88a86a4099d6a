#pragma once

#include "core/ssh/keepalive_settings.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane::core {

// Where one SSH login goes and what it offers: the key (with its passphrase) when one is
// given, else the password. With neither, the login goes through the user's SSH agent.
struct ConnectionParams
{
    QString host;
    int port = 22;
    QString username;
    std::optional<QString> password;
    std::optional<QString> privateKey;
    std::optional<QString> passphrase;
    // The OpenSSH certificate ("*-cert.pub" text) offered with the private key.
    std::optional<QString> certificate;
    KeepaliveSettings keepalive;
    // The jump servers the connection passes through, the first one reached directly; each
    // hop's host key is checked and each logs in with its own credentials.
    std::vector<ConnectionParams> jumpHosts;
    // How messages name this server when it serves as a jump host.
    QString name;
};

} // namespace corvane::core
