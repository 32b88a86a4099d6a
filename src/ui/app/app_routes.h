#pragma once

#include "ui/app/route_context.h"

#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace corvane::ui {

// The route table: every named route in its fixed order, the screen it shows and what it
// registers on entry. Screens are plugged in from outside so that a feature never has to touch
// the router; until then a route shows a placeholder page.
class AppRoutes final
{
public:
    using ScreenFactory = std::function<QWidget *(const RouteContext &)>;
    // Registers in the context's registry how the page's controllers are built.
    using Binding = std::function<void(const RouteContext &)>;

    struct Route
    {
        QString path;
        ScreenFactory screen;
        Binding binding;
        // A session (a terminal, the files, the metrics or a database of one server) opens in a
        // tab of its own wherever the window has one to give; see Router::setTabOpener.
        bool session = false;
    };

    AppRoutes();

    // Fails for a path that is not in the table.
    void setScreen(const QString &path, ScreenFactory screen, Binding binding = {});
    // Fails for a path that is not in the table.
    void setSession(const QString &path, bool session = true);

    const Route *find(const QString &path) const;
    const std::vector<Route> &routes() const { return m_routes; }
    QStringList paths() const;

private:
    Route &entry(const QString &path);

    std::vector<Route> m_routes;
};

} // namespace corvane::ui
