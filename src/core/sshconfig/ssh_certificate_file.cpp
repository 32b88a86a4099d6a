/*
 * Loads a certificate file in stages. It must exist, be a regular file no bigger than
 * largestCertificate, and its trimmed UTF-8 text must parse as an OpenSSH certificate. Otherwise
 * `problem` says which check failed and `text` stays empty.
 */
#include "core/sshconfig/ssh_certificate_file.h"

#include "core/ssh/ssh_certificate.h"
#include "core/sshconfig/regular_file.h"

#include <QFileInfo>

namespace corvane::core {

SshCertificateFile SshCertificateFile::load(const QString &path)
{
    SshCertificateFile certificate;
    if (!QFileInfo::exists(path)) {
        certificate.problem = QStringLiteral("the certificate file %1 does not exist").arg(path);
        return certificate;
    }
    const RegularFile::Read file = RegularFile::read(path, largestCertificate);
    // An oversize file is not reported as unreadable; it falls through to the "not an OpenSSH
    // certificate" message, since nothing that large can be one.
    if (file.problem && !file.tooLarge) {
        certificate.problem
            = QStringLiteral("the certificate file %1 cannot be read: %2").arg(path, *file.problem);
        return certificate;
    }
    const QString text = QString::fromUtf8(file.bytes).trimmed();
    if (file.tooLarge || !SshCertificate::parse(text)) {
        certificate.problem = QStringLiteral("%1 is not an OpenSSH certificate").arg(path);
        return certificate;
    }
    certificate.text = text;
    return certificate;
}

QString SshCertificateFile::besideKey(const QString &keyPath)
{
    return keyPath + QStringLiteral("-cert.pub");
}

} // namespace corvane::core
