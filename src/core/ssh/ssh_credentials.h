#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane::core::ssh {

// What one login needs, as handed to the worker thread. The secret bytes are wiped when the
// value goes away so they do not linger in freed memory.
struct SshCredentials
{
    QString username;
    std::optional<QByteArray> password;
    std::optional<QByteArray> privateKey;
    std::optional<QByteArray> passphrase;
    // The OpenSSH certificate of the private key, offered before the bare key.
    std::optional<QByteArray> certificate;
    // The SSH agent's socket (what SSH_AUTH_SOCK named when the login began), or empty when
    // no agent runs. Taken on the caller's thread: the worker must not read the environment
    // while something else may change it.
    QByteArray agentSocket;

    SshCredentials() = default;
    SshCredentials(const SshCredentials &) = delete;
    SshCredentials &operator=(const SshCredentials &) = delete;
    SshCredentials(SshCredentials &&) = default;
    SshCredentials &operator=(SshCredentials &&) = default;
    ~SshCredentials();
};

} // namespace corvane::core::ssh
