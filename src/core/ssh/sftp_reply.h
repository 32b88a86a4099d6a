#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane::core::ssh {

// One packet from an SFTP server, decoded. Only the fields of its type are set.
struct SftpReply
{
    quint8 type = 0;
    quint32 id = 0;                     // every type but VERSION
    quint32 version = 0;                // VERSION
    quint32 status = 0;                 // STATUS
    QString message;                    // STATUS
    QByteArray handle;                  // HANDLE
    QByteArray data;                    // DATA
    std::optional<quint64> size;        // ATTRS
    std::optional<quint32> permissions; // ATTRS
};

} // namespace corvane::core::ssh
