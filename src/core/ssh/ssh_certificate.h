#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::core {

// What an OpenSSH user or host certificate ("*-cert.pub" text: type, Base64 blob, comment)
// says about itself, read from the blob as PROTOCOL.certkeys lays it out. The signature is
// not checked here: that is the server's part.
struct SshCertificate
{
    QString type;    // e.g. "ssh-ed25519-cert-v01@openssh.com"
    QByteArray blob; // the decoded certificate
    // The certified key in the wire form of a plain public key, as in its ".pub" file.
    QByteArray publicKey;
    QString keyId;
    QStringList principals;
    // The validity window; an unbounded end is left empty.
    std::optional<QDateTime> validAfter;
    std::optional<QDateTime> validBefore;

    // The type and Base64 text of the certificate line, without its comment.
    QByteArray base64() const { return blob.toBase64(); }

    bool isExpiredAt(const QDateTime &when) const { return validBefore && when >= *validBefore; }
    bool isNotYetValidAt(const QDateTime &when) const { return validAfter && when < *validAfter; }

    // Nothing when the text is no certificate of a known key type.
    static std::optional<SshCertificate> parse(const QString &text);
};

} // namespace corvane::core
