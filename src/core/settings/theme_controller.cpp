#include "core/settings/theme_controller.h"

#include "core/settings/settings_controller.h"

namespace corvane::core {

ThemeController::ThemeController(SettingsController &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{}

void ThemeController::onInit()
{
    connect(&m_settings, &SettingsController::darkModeChanged, this, &ThemeController::apply);
    apply(m_settings.darkMode());
}

void ThemeController::toggleTheme()
{
    m_settings.setDarkMode(!m_settings.darkMode());
    m_settings.saveSettings();
}

void ThemeController::apply(bool darkMode)
{
    const ThemeMode mode = darkMode ? ThemeMode::dark : ThemeMode::light;
    if (mode == m_themeMode)
        return;
    m_themeMode = mode;
    Q_EMIT themeModeChanged(mode);
}

} // namespace corvane::core
