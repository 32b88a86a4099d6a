/*
 * Stands in for a route with no screen of its own: an empty-state view titled with the route's
 * name and a short note, filling the page with no margins.
 */
#include "ui/app/placeholder_screen.h"

#include "ui/widgets/empty_state.h"

#include <QVBoxLayout>

namespace corvane::ui {

PlaceholderScreen::PlaceholderScreen(const QString &route, QWidget *parent)
    : QWidget(parent)
    , m_route(route)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyState(MaterialIcon::construction,
                                     route,
                                     QStringLiteral("This page is not available yet."),
                                     this));
}

} // namespace corvane::ui
