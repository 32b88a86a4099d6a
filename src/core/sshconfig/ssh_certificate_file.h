#pragma once

#include <QString>

#include <optional>

namespace corvane::core {

// An OpenSSH certificate read from the file a CertificateFile line names, or the
// "<key>-cert.pub" beside a key: its text, or why it cannot serve.
struct SshCertificateFile
{
    // Far above any real certificate; a bigger file is not one.
    static constexpr qint64 largestCertificate = 64 * 1024;

    QString text;
    std::optional<QString> problem;

    bool isUsable() const { return !problem && !text.isEmpty(); }

    // Blocks on the disk: call it off the UI thread.
    static SshCertificateFile load(const QString &path);
    // The certificate file OpenSSH looks for beside a private key.
    static QString besideKey(const QString &keyPath);
};

} // namespace corvane::core
