#pragma once

#include <QString>

#include <optional>

namespace corvane::core {

// A private key read from the file an IdentityFile line names: its text, or why it cannot
// serve, and whether it opens only with a passphrase.
struct SshKeyFile
{
    // Far above any real private key; a bigger file is not one.
    static constexpr qint64 largestKey = 64 * 1024;

    QString text;
    std::optional<QString> problem;
    bool needsPassphrase = false;

    bool isUsable() const { return !problem && !text.isEmpty(); }

    // Blocks on the disk: call it off the UI thread.
    static SshKeyFile load(const QString &path);
    // Whether the PEM or OpenSSH key text is encrypted.
    static bool isEncrypted(const QString &keyText);
};

} // namespace corvane::core
