/*
 * Builds and splits slash-separated remote paths as plain strings, without asking the server; the
 * root is a single slash.
 */
#include "core/files/remote_path.h"

namespace corvane::core {

namespace {
const QString root = QStringLiteral("/");
}

QString RemotePath::join(const QString &directory, const QString &name)
{
    // Avoids a double slash at the root: join("/", "etc") is "/etc" and join("/etc", "ssh") is
    // "/etc/ssh".
    return directory == root ? root + name : directory + root + name;
}

QString RemotePath::parent(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    const QString above = cut < 0 ? QString() : path.left(cut);
    // A path with no slash, or whose only slash is the first character, yields the root:
    // parent("/etc") is "/".
    return above.isEmpty() ? root : above;
}

QStringList RemotePath::breadcrumbs(const QString &path)
{
    QStringList trail{root};
    if (path == root)
        return trail;
    QString current;
    // Empty pieces are skipped, so "/a//b/" gives "/", "/a", "/a/b".
    for (const QString &piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += root + piece;
        trail.append(current);
    }
    return trail;
}

QString RemotePath::lastSegment(const QString &path)
{
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? root : pieces.constLast();
}

} // namespace corvane::core
