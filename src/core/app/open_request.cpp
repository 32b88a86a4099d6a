/*
 * Maps page names from the command line to OpenRequest pages and lists them back, both from one
 * table, so lookup and help stay in step.
 */
#include "core/app/open_request.h"

namespace corvane::core {

namespace {

struct PageName
{
    OpenRequest::Page page;
    const char *name;
};

constexpr PageName pageTable[] = {
    {OpenRequest::Page::terminal, "terminal"},
    {OpenRequest::Page::files, "files"},
    {OpenRequest::Page::monitoring, "monitoring"},
    {OpenRequest::Page::database, "database"},
};

} // namespace

std::optional<OpenRequest::Page> OpenRequest::pageNamed(const QString &name)
{
    for (const PageName &entry : pageTable) {
        // Case is ignored: "Files" and "FILES" both give Page::files.
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.page;
    }
    return std::nullopt;
}

QStringList OpenRequest::pageNames()
{
    QStringList names;
    for (const PageName &entry : pageTable)
        names << QLatin1String(entry.name);
    return names;
}

} // namespace corvane::core
