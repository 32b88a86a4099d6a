#include "core/settings/settings_controller.h"

#include "core/app/published.h"
#include "core/storage/storage_service.h"

#include <nlohmann/json.hpp>

namespace corvane::core {

namespace {
constexpr const char *darkModeKey = "dark_mode";
}

SettingsController::SettingsController(StorageService &storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{}

void SettingsController::onInit()
{
    loadSettings();
}

void SettingsController::loadSettings()
{
    const auto preferences = m_storage.getAllPreferences();
    const auto it = preferences.find(darkModeKey);
    setDarkMode(it != preferences.end() && it->is_boolean() && it->get<bool>());
}

void SettingsController::setDarkMode(bool enabled)
{
    publish(this, m_darkMode, enabled, &SettingsController::darkModeChanged);
}

QCoro::Task<> SettingsController::saveSettings()
{
    auto saving = m_storage.savePreference(QString::fromLatin1(darkModeKey), m_darkMode);
    co_await saving;
}

} // namespace corvane::core
