/*
 * Turns an open request into navigation. Before setReady(true), open stores the request in
 * m_pending, replacing any earlier one; afterwards it runs the request at once, and setReady(true)
 * runs whatever is stored. run asks the server source for the current list and resolves the
 * request's text to exactly one server through matching. It reports a source failure, no match or
 * several matches as a toast instead of navigating.
 */
#include "core/servers/page_opener.h"

#include "core/app/navigator.h"
#include "core/app/route_names.h"
#include "core/app/toaster.h"
#include "core/records/server_model.h"

#include <QVariantMap>

namespace corvane::core {

namespace {

QString routeOf(OpenRequest::Page page)
{
    switch (page) {
    case OpenRequest::Page::terminal:
        return routes::terminal;
    case OpenRequest::Page::files:
        return routes::fileManager;
    case OpenRequest::Page::monitoring:
        return routes::monitoring;
    case OpenRequest::Page::database:
        return routes::database;
    }
    // Reached only for a value outside the listed enumerators; it falls back to the terminal page.
    return routes::terminal;
}

// The servers the text names: the one with that id, else those with that name, matched
// exactly and then regardless of case.
QList<ServerModel> matching(const QList<ServerModel> &servers, const QString &text)
{
    for (const ServerModel &server : servers) {
        if (server.id == text)
            return {server};
    }
    // Example: servers named "Web" and "web" with text "web" give only the second, on the exact
    // pass. With text "WEB" the exact pass finds nothing, the case-blind pass returns both, and
    // run reports them as several servers.
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        QList<ServerModel> named;
        for (const ServerModel &server : servers) {
            if (server.name.compare(text, sensitivity) == 0)
                named << server;
        }
        if (!named.isEmpty())
            return named;
    }
    return {};
}

} // namespace

PageOpener::PageOpener(ServerSource servers, Navigator &navigator, Toaster &toaster)
    : m_servers(std::move(servers))
    , m_navigator(navigator)
    , m_toaster(toaster)
{}

void PageOpener::open(OpenRequest request)
{
    if (!m_ready) {
        // A second request before the program is ready replaces the first, which is dropped
        // without a toast.
        m_pending = std::move(request);
        return;
    }
    run(request);
}

void PageOpener::setReady(bool ready)
{
    m_ready = ready;
    if (!m_ready || !m_pending)
        return;
    // exchange empties m_pending before run starts, so hasPending is false afterwards even when
    // run returns early on an error.
    const OpenRequest request = *std::exchange(m_pending, std::nullopt);
    run(request);
}

void PageOpener::run(const OpenRequest &request)
{
    QList<ServerModel> servers;
    try {
        servers = m_servers();
    } catch (const std::exception &error) {
        m_toaster.showFailure(QStringLiteral("open %1").arg(request.server), error);
        return;
    }
    const QList<ServerModel> found = matching(servers, request.server);
    if (found.isEmpty()) {
        m_toaster.showError(QStringLiteral("No server is named \"%1\"").arg(request.server),
                            Toast::Role::Error);
        return;
    }
    if (found.size() > 1) {
        m_toaster.showError(QStringLiteral("Several servers are named \"%1\": open it by its id")
                                .arg(request.server),
                            Toast::Role::Error);
        return;
    }
    const ServerModel &server = found.first();
    // Only the database page gets a map carrying the host as well as the id.
    if (request.page == OpenRequest::Page::database) {
        // The database page shows the host while it connects.
        m_navigator.toNamed(routes::database,
                            QVariantMap{{QStringLiteral("host"), server.host},
                                        {QStringLiteral("serverId"), server.id}});
        return;
    }
    // Every other page gets the bare server id as its argument.
    m_navigator.toNamed(routeOf(request.page), server.id);
}

} // namespace corvane::core
