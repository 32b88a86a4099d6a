#pragma once

#include "support/read_file.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace corvane::test {

// Makes an ed25519 key pair without a passphrase at the path and returns its public half as
// known_hosts and authorized_keys write it: "<type> <base64>".
inline QByteArray freshPublicKey(const QString &path)
{
    QProcess::execute(QStringLiteral("ssh-keygen"),
                      {QStringLiteral("-q"),
                       QStringLiteral("-t"),
                       QStringLiteral("ed25519"),
                       QStringLiteral("-N"),
                       QString(),
                       QStringLiteral("-f"),
                       path});
    const QList<QByteArray> fields = readFile(path + QStringLiteral(".pub")).split(' ');
    return fields.value(0) + ' ' + fields.value(1);
}

} // namespace corvane::test
