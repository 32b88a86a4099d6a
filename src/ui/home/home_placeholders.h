#pragma once

class QWidget;

namespace corvane::core {
class AuthController;
class Navigator;
} // namespace corvane::core

namespace corvane::ui {

// The Settings and Profile pages of the home screen until they have screens of their own.
class HomePlaceholders final
{
public:
    HomePlaceholders() = delete;

    // Leads to the settings route.
    static QWidget *settingsPage(core::Navigator &navigator, QWidget *parent);
    // Says whether the user is signed in; without an account controller, that they are not.
    static QWidget *profilePage(const core::AuthController *auth, QWidget *parent);
};

} // namespace corvane::ui
