/*
 * Builds server-side paths by plain string work on '/': joining, finding the parent folder,
 * resolving link targets and naming temporary files beside a target.
 */
#include "core/ssh/sftp_paths.h"

#include <QRandomGenerator>

namespace corvane::core {

namespace {

const QString root = QStringLiteral("/");

} // namespace

QString SftpPaths::join(const QString &folder, const QString &name)
{
    // join("/a/", "b") and join("/a", "b") both give "/a/b".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + root + name;
}

QString SftpPaths::folderOf(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    const QString above = cut < 0 ? QString() : path.left(cut);
    // folderOf("/a") cuts at index 0, leaving an empty string, so it returns "/". A path with no
    // slash also gives "/".
    return above.isEmpty() ? root : above;
}

QString SftpPaths::linkDestination(const QString &linkPath, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target;
    return join(folderOf(linkPath), target);
}

QString SftpPaths::temporaryBeside(const QString &path)
{
    // With no slash, lastIndexOf returns -1, so the whole path is the name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // A random 32-bit number written as eight zero-padded hex digits.
    return join(folderOf(path),
                QStringLiteral(".%1.%2.part")
                    .arg(name)
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

} // namespace corvane::core
