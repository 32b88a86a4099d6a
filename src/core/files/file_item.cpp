/*
 * Builds the file manager's rows from SFTP listing entries. listing filters out names that are not
 * entry names and turns each remaining entry into an item through fromEntry, which follows a link
 * to its target's attributes when the server gave them. It then orders the result with sort.
 * formatSize and saveName format sizes and local file names.
 */
#include "core/files/file_item.h"

#include "core/app/failure.h"
#include "core/ssh/remote_path.h"

#include <QLoggingCategory>

#include <algorithm>

namespace corvane::core {

namespace {

Q_LOGGING_CATEGORY(lcListing, "corvane.files.listing")

constexpr quint32 permissionMask = 0xFFF;
constexpr qint64 kib = 1024;
constexpr qint64 mib = kib * 1024;
constexpr qint64 gib = mib * 1024;

// One decimal place: 1536 bytes with kib gives "1.5 KB".
QString scaled(qint64 bytes, qint64 unit, const QString &suffix)
{
    return QString::number(double(bytes) / double(unit), 'f', 1) + suffix;
}

} // namespace

QString FileItem::formatSize(qint64 bytes)
{
    if (bytes < kib)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < mib)
        return scaled(bytes, kib, QStringLiteral(" KB"));
    // Gigabytes are checked before falling back to megabytes: 5,242,880 bytes gives "5.0 MB".
    if (bytes >= gib)
        return scaled(bytes, gib, QStringLiteral(" GB"));
    return scaled(bytes, mib, QStringLiteral(" MB"));
}

FileItem FileItem::fromEntry(const QString &directory, const SftpEntry &entry, const QDateTime &now)
{
    if (!entry.attributes.mode)
        throw Failure(QStringLiteral("The server sent no permissions for %1").arg(entry.name));
    FileItem item;
    item.name = entry.name;
    item.path = RemotePath::join(directory, entry.name);
    item.isSymlink = entry.attributes.hasType(SftpAttributes::linkType);
    if (item.isSymlink) {
        item.linkTarget = entry.linkTarget;
        // Broken when the server gave no attributes for the target, or gave them without a mode.
        item.isBrokenLink = !entry.linked || !entry.linked->mode;
    }
    // A broken link keeps its own attributes, whose link type makes it neither a directory nor a
    // regular file.
    const SftpAttributes &attributes
        = item.isSymlink && !item.isBrokenLink ? *entry.linked : entry.attributes;
    const quint32 mode = *attributes.mode;
    item.isDirectory = attributes.hasType(SftpAttributes::directoryType);
    item.isRegularFile = attributes.hasType(SftpAttributes::regularType);
    item.size = attributes.size ? qint64(*attributes.size) : 0;
    // Every entry without a time shares the single listing time passed in.
    item.modified = attributes.modificationTime
                        ? QDateTime::fromSecsSinceEpoch(*attributes.modificationTime).toLocalTime()
                        : now;
    // Masking with 0xFFF keeps the setuid, setgid and sticky bits: mode 0100644 gives "644", and
    // 0104755 gives "4755".
    item.permissions = QStringLiteral("%1").arg(mode & permissionMask, 3, 8, QLatin1Char('0'));
    return item;
}

bool FileItem::isEntryName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString FileItem::saveName(const QString &name)
{
    // "a/b/c.txt" gives "c.txt"; "dir/" leaves an empty name and becomes "download".
    QString base = name.section(QLatin1Char('/'), -1);
    base.remove(QChar(0));
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return QStringLiteral("download");
    return base;
}

QList<FileItem>
FileItem::listing(const QString &directory, const QList<SftpEntry> &entries, const QDateTime &now)
{
    QList<FileItem> items;
    items.reserve(entries.size());
    for (const SftpEntry &entry : entries) {
        // The dot names are skipped silently; other bad names are logged.
        if (entry.name == QLatin1String(".") || entry.name == QLatin1String(".."))
            continue;
        if (!isEntryName(entry.name)) {
            // NUL characters are shown as "\0" so the log line stays readable.
            qCWarning(lcListing).noquote()
                << "Left out a listed name of" << directory << "that is no entry name:"
                << QString(entry.name).replace(QChar(0), QStringLiteral("\\0"));
            continue;
        }
        // A throw here ends the whole listing.
        items.append(fromEntry(directory, entry, now));
    }
    sort(items);
    return items;
}

void FileItem::sort(QList<FileItem> &items)
{
    // Stable, so names that are equal after lower-casing keep the server's order.
    std::stable_sort(items.begin(), items.end(), [](const FileItem &a, const FileItem &b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        return a.name.toLower() < b.name.toLower();
    });
}

} // namespace corvane::core
