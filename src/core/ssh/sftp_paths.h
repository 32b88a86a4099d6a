#pragma once

#include <QString>

namespace corvane::core {

// Paths on the server that replacing a file in one step needs.
class SftpPaths final
{
public:
    SftpPaths() = delete;

    static QString join(const QString &folder, const QString &name);
    // The folder holding path; "/" for anything directly under the root.
    static QString folderOf(const QString &path);
    // Where a link at linkPath leads when it holds target (relative targets start in the
    // link's own folder).
    static QString linkDestination(const QString &linkPath, const QString &target);
    // A hidden name in path's folder, unique to one write, under which the new content is
    // written before it takes path's place: ".name.1a2b3c4d.part".
    static QString temporaryBeside(const QString &path);
};

} // namespace corvane::core
