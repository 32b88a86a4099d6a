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
    using Binding = std::function<void(core::ServiceRegistry &)>;

    struct Route
    {
        QString path;
        ScreenFactory screen;
        Binding binding;
    };

    AppRoutes();

    // Fails for a path that is not in the table.
    void setScreen(const QString &path, ScreenFactory screen, Binding binding = {});

    const Route *find(const QString &path) const;
    const std::vector<Route> &routes() const { return m_routes; }
    QStringList paths() const;

private:
    std::vector<Route> m_routes;
};

} // namespace corvane::ui
