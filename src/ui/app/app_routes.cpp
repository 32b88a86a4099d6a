/*
 * Holds the app's routes in a vector, in the order of the constructor's table, and lets callers
 * replace a route's screen factory, binding and session flag by path. Lookups are linear searches
 * on the path: entry throws core::Failure for an unknown path, while find returns null.
 */
#include "ui/app/app_routes.h"

#include "core/app/failure.h"
#include "core/app/route_names.h"
#include "ui/app/placeholder_screen.h"

#include <algorithm>

namespace corvane::ui {

AppRoutes::AppRoutes()
{
    namespace r = core::routes;
    const QString table[] = {r::login,
                             r::splash,
                             r::home,
                             r::addServer,
                             r::editServer,
                             r::terminal,
                             r::fileManager,
                             r::database,
                             r::monitoring,
                             r::shortcuts,
                             r::history,
                             r::scripts,
                             r::settings};
    // Each of the 13 paths starts with a factory that builds a placeholder screen from the
    // context's route, an empty binding and session set to false.
    for (const QString &path : table) {
        m_routes.push_back({path,
                            [](const RouteContext &context) -> QWidget * {
                                return new PlaceholderScreen(context.route);
                            },
                            {}});
    }
}

void AppRoutes::setScreen(const QString &path, ScreenFactory screen, Binding binding)
{
    Route &route = entry(path);
    route.screen = std::move(screen);
    route.binding = std::move(binding);
}

void AppRoutes::setSession(const QString &path, bool session)
{
    entry(path).session = session;
}

AppRoutes::Route &AppRoutes::entry(const QString &path)
{
    // find_if returns the first route whose path matches, so a setter changes that one entry in
    // place.
    const auto it = std::find_if(
        m_routes.begin(), m_routes.end(), [&](const Route &route) { return route.path == path; });
    if (it == m_routes.end())
        throw core::Failure(QStringLiteral("Unknown route %1").arg(path));
    return *it;
}

const AppRoutes::Route *AppRoutes::find(const QString &path) const
{
    const auto it = std::find_if(
        m_routes.begin(), m_routes.end(), [&](const Route &route) { return route.path == path; });
    return it == m_routes.end() ? nullptr : &*it;
}

QStringList AppRoutes::paths() const
{
    QStringList paths;
    for (const Route &route : m_routes)
        paths << route.path;
    return paths;
}

} // namespace corvane::ui
