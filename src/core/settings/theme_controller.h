#pragma once

#include "core/app/lifecycle.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace corvane::core {

class SettingsController;

// Turns the dark-mode preference into the application's theme mode.
class ThemeController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeController)
    Q_PROPERTY(ThemeMode themeMode READ themeMode NOTIFY themeModeChanged)

public:
    enum class ThemeMode { system, light, dark };
    Q_ENUM(ThemeMode)

    explicit ThemeController(SettingsController &settings, QObject *parent = nullptr);

    void onInit() override;

    ThemeMode themeMode() const { return m_themeMode; }
    bool isDark() const { return m_themeMode == ThemeMode::dark; }

    // Flips dark mode and saves the settings; the new theme stays for the session even when
    // they cannot be saved. Returns whether they were.
    QCoro::Task<bool> toggleTheme();

Q_SIGNALS:
    void themeModeChanged(corvane::core::ThemeController::ThemeMode mode);

private:
    void apply(bool darkMode);

    SettingsController &m_settings;
    ThemeMode m_themeMode = ThemeMode::system;
};

} // namespace corvane::core
