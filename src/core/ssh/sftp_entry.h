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

    static constexpr quint32 typeMask = 0170000;
    static constexpr quint32 fifoType = 0010000;
    static constexpr quint32 characterDeviceType = 0020000;
    static constexpr quint32 directoryType = 0040000;
    static constexpr quint32 blockDeviceType = 0060000;
    static constexpr quint32 regularType = 0100000;
    static constexpr quint32 linkType = 0120000;
    static constexpr quint32 socketType = 0140000;

    bool hasType(quint32 type) const { return mode && (*mode & typeMask) == type; }

    friend bool operator==(const SftpAttributes &, const SftpAttributes &) = default;
};

// One directory entry as the server listed it ("." and ".." included). The attributes are
// those of the entry itself: a symbolic link is listed as a link.
struct SftpEntry
{
    QString name;
    SftpAttributes attributes;
    // For a symbolic link only: where it points, as the server reads the link, and what is
    // there once every link is followed; nothing when the target cannot be reached.
    QString linkTarget;
    std::optional<SftpAttributes> linked;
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
// With create: fails when the file exists already.
inline constexpr int exclusive = 0x20;
} // namespace SftpOpen

} // namespace corvane::core
