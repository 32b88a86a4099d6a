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
    // Opens as a folder: a folder, or a link to one.
    bool isDirectory = false;
    // A regular file, or a link to one: the only entries that can be edited.
    bool isRegularFile = false;
    // The entry itself is a symbolic link.
    bool isSymlink = false;
    // Where the link points (as readlink gives it); empty for other entries.
    QString linkTarget;
    // A link whose target does not exist.
    bool isBrokenLink = false;
    qint64 size = 0;     // 0 when the server gave none; a followed link's is its target's
    QDateTime modified;  // local time; the time of listing when the server gave none
    QString permissions; // permission bits in octal, at least three digits

    QString sizeFormatted() const { return formatSize(size); }

    // Bytes up to 1023, then KB, MB and GB with one decimal (binary multiples).
    static QString formatSize(qint64 bytes);

    // Throws Failure for an entry without permission bits: its kind cannot be told. A link that
    // can be followed takes its target's kind, size, time and permissions.
    static FileItem
    fromEntry(const QString &directory, const SftpEntry &entry, const QDateTime &now);

    // Whether a name the server listed names an entry of that folder and nothing else: not
    // empty, ".", "..", nor with a "/" (a path elsewhere) or a NUL character.
    static bool isEntryName(const QString &name);
    // The name to offer when an entry is saved locally: only what follows its last "/", with
    // no NUL character; "download" when that leaves nothing usable.
    static QString saveName(const QString &name);

    // Every entry of a listing whose name is an entry name (the others are logged and left
    // out), in display order: directories (and links to them) first, then by lower-cased name.
    static QList<FileItem>
    listing(const QString &directory, const QList<SftpEntry> &entries, const QDateTime &now);
    static void sort(QList<FileItem> &items);

    friend bool operator==(const FileItem &, const FileItem &) = default;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::FileItem)
