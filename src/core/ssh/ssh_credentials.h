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

    SshCredentials() = default;
    SshCredentials(const SshCredentials &) = delete;
    SshCredentials &operator=(const SshCredentials &) = delete;
    SshCredentials(SshCredentials &&) = default;
    SshCredentials &operator=(SshCredentials &&) = default;
    ~SshCredentials();
};

} // namespace corvane::core::ssh
