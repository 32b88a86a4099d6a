#pragma once

#include <QString>
#include <QStringList>

namespace corvane::core {

// Paths on the server, always absolute and separated by "/". Names are taken as typed: the
// server decides what it accepts.
class RemotePath final
{
public:
    RemotePath() = delete;

    static QString join(const QString &directory, const QString &name);
    // The directory above path; "/" for anything directly under the root and for the root.
    static QString parent(const QString &path);
    // The trail from "/" down to path: "/", "/var", "/var/log" for /var/log.
    static QStringList breadcrumbs(const QString &path);
    // The last segment of path, or "/" for the root.
    static QString lastSegment(const QString &path);
    // Where a link at linkPath leads when it holds target (relative targets start in the
    // link's own folder).
    static QString linkDestination(const QString &linkPath, const QString &target);
    // A hidden name in path's folder, unique to one write, under which new content is written
    // before it takes path's place in one step: ".name.1a2b3c4d.part".
    static QString temporaryBeside(const QString &path);
};

} // namespace corvane::core
