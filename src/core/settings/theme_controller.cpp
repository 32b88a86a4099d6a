/*
 * Mirrors SettingsController's dark-mode flag as a ThemeMode. onInit connects to isDarkModeChanged
 * and then applies the current flag, so from then on the mode is light or dark, never system.
 * toggleTheme flips the flag through the settings and saves them.
 */
#include "core/settings/theme_controller.h"

#include "core/app/published.h"
#include "core/settings/settings_controller.h"

namespace corvane::core {

ThemeController::ThemeController(SettingsController &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{}

void ThemeController::onInit()
{
    connect(&m_settings, &SettingsController::isDarkModeChanged, this, &ThemeController::apply);
    apply(m_settings.isDarkMode());
}

QCoro::Task<bool> ThemeController::toggleTheme()
{
    // The new flag reaches apply through the isDarkModeChanged connection. The theme therefore
    // changes before the save is awaited, and it stays changed even if the save fails.
    m_settings.setDarkMode(!m_settings.isDarkMode());
    auto saving = m_settings.saveSettings();
    const bool saved = co_await saving;
    co_return saved;
}

void ThemeController::apply(bool darkMode)
{
    publish(this,
            m_themeMode,
            darkMode ? ThemeMode::dark : ThemeMode::light,
            &ThemeController::themeModeChanged);
}

} // namespace corvane::core
