#pragma once

#include <QString>
#include <QStringList>

namespace corvane::core::secretkeys {

// The secure store's entry names of a server's secrets. The names are shared with the records
// that other clients sync, so they never change.
inline QString password(const QString &serverId)
{
    return QStringLiteral("password_") + serverId;
}

inline QString privateKey(const QString &serverId)
{
    return QStringLiteral("private_key_") + serverId;
}

inline QString passphrase(const QString &serverId)
{
    return QStringLiteral("passphrase_") + serverId;
}

// The OpenSSH certificate of the private key, kept as the key is; an entry of our own.
inline QString certificate(const QString &serverId)
{
    return QStringLiteral("certificate_") + serverId;
}

inline QString mysqlPassword(const QString &serverId)
{
    return QStringLiteral("mysql_%1_password").arg(serverId);
}

// The login secrets first, then the database password the database page saves.
inline QStringList ofServer(const QString &serverId)
{
    return {password(serverId),
            privateKey(serverId),
            passphrase(serverId),
            certificate(serverId),
            mysqlPassword(serverId)};
}

} // namespace corvane::core::secretkeys
