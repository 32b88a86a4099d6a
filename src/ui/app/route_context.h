#pragma once

#include <QString>
#include <QVariant>

namespace corvane::core {
class Dialogs;
class Navigator;
class ServiceRegistry;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

// What a screen is given when its route is entered. The references outlive the screen.
struct RouteContext
{
    QString route;
    QVariant argument;
    core::ServiceRegistry &registry;
    core::Navigator &navigator;
    core::Toaster &toaster;
    core::Dialogs &dialogs;
};

} // namespace corvane::ui
