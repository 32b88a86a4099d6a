#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::core {

// A page of one server that a launcher or script asked for: `corvane --open files web-1`.
struct OpenRequest
{
    enum class Page { terminal, files, monitoring, database };

    Page page = Page::terminal;
    // A server's id or its name, as given.
    QString server;

    // The page named on the command line, or nothing for a name that is not one.
    static std::optional<Page> pageNamed(const QString &name);
    // The names pageNamed() accepts, in the order the help lists them.
    static QStringList pageNames();
};

} // namespace corvane::core
