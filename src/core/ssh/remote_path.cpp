/*
 * Works on server paths as plain strings, and returns "/" wherever a result would otherwise be
 * empty.
 */
#include "core/ssh/remote_path.h"

#include <QRandomGenerator>

namespace corvane::core {

namespace {
const QString root = QStringLiteral("/");
}

QString RemotePath::join(const QString &directory, const QString &name)
{
    // A directory that already ends in "/" takes the name directly, so join("/", "etc") gives
    // "/etc" rather than "//etc".
    return directory.endsWith(root) ? directory + name : directory + root + name;
}

QString RemotePath::parent(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    // A path without any slash also gets "/": parent("a") is "/".
    const QString above = cut < 0 ? QString() : path.left(cut);
    return above.isEmpty() ? root : above;
}

QStringList RemotePath::breadcrumbs(const QString &path)
{
    QStringList trail{root};
    if (path == root)
        return trail;
    QString current;
    // Empty pieces are skipped, so "/var//log/" still gives "/", "/var", "/var/log".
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

QString RemotePath::linkDestination(const QString &linkPath, const QString &target)
{
    if (target.startsWith(root))
        return target;
    return join(parent(linkPath), target);
}

QString RemotePath::temporaryBeside(const QString &path)
{
    // The random part is a 32-bit number written as eight hex digits padded with zeros.
    return join(parent(path),
                QStringLiteral(".%1.%2.part")
                    .arg(lastSegment(path))
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

} // namespace corvane::core
