#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace corvane::core {

// What SFTP (version 3) tells about a file; each field only when the server sent it.
struct SftpAttributes
{
    std::optional<quint64> size;
    // File type in bits 12-15 (1 FIFO, 2 character device, 4 directory, 6 block device,
    // 8 regular file, 10 symbolic link, 12 socket, 14 whiteout), permission bits below.
    std::optional<quint32> mode;
    std::optional<qint64> accessTime;       // seconds since the epoch
    std::optional<qint64> modificationTime; // seconds since the epoch

    friend bool operator==(const SftpAttributes &, const SftpAttributes &) = default;
};

// One directory entry as the server listed it ("." and ".." included).
struct SftpEntry
{
    QString name;
    SftpAttributes attributes;
};

// A file opened through an SftpClient; valid until closed or until its client goes.
struct SftpFile
{
    quint64 id = 0;
};

// SFTP open flags, combined with bitwise or.
namespace SftpOpen {
inline constexpr int read = 0x01;
inline constexpr int write = 0x02;
inline constexpr int create = 0x08;
inline constexpr int truncate = 0x10;
} // namespace SftpOpen

} // namespace corvane::core
