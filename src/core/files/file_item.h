#pragma once

#include "core/ssh/sftp_entry.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

namespace corvane::core {

// One directory entry as the file manager shows it, made once per listing.
struct FileItem
{
    QString name;
    QString path; // absolute: the directory joined with the name
    bool isDirectory = false;
    qint64 size = 0;     // 0 when the server gave none
    QDateTime modified;  // local time; the time of listing when the server gave none
    QString permissions; // permission bits in octal, at least three digits
    bool isRegularFile
        = false;            // a regular file, or a link to one: the only entries that can be edited
    bool isSymlink = false; // the entry itself is a symbolic link
    QString linkTarget;     // where the link points (as readlink gives it); empty for other entries
    bool isBrokenLink = false; // a link whose target does not exist

    QString sizeFormatted() const { return formatSize(size); }

    // Bytes up to 1023, then KB, MB and GB with one decimal (binary multiples).
    static QString formatSize(qint64 bytes);

    // Throws Failure for an entry without permission bits: its kind cannot be told.
    static FileItem
    fromEntry(const QString &directory, const SftpEntry &entry, const QDateTime &now);

    // Every entry of a listing except "." and "..", in display order: directories first, then
    // by lower-cased name. Symbolic links count as files, even those pointing at directories.
    static QList<FileItem>
    listing(const QString &directory, const QList<SftpEntry> &entries, const QDateTime &now);
    static void sort(QList<FileItem> &items);

    friend bool operator==(const FileItem &, const FileItem &) = default;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::FileItem)
