/*
 * Holds the user's preferences as Qt properties, read from the store's preferences JSON and
 * written back to it. loadSettings reads each key through the tolerant readers below and passes
 * the values through the setters. saveSettings writes the nine plain preferences in one store
 * call. setPin hashes the PIN through PinVerifier and stores the verifier with the pin_enabled
 * flag, then updates memory. Each coroutine watches itself through a QPointer, because the
 * controller can be destroyed while a hash or a store write is awaited.
 */
#include "core/settings/settings_controller.h"

#include "core/app/published.h"
#include "core/app/toaster.h"
#include "core/records/storage_service.h"
#include "core/settings/pin_verifier.h"

#include <QLoggingCategory>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

// data_reset.cpp declares this same category and logs through it.
Q_LOGGING_CATEGORY(lcSettings, "corvane.settings")

namespace corvane::core {

namespace {

using json = nlohmann::ordered_json;

// Keys of the store's preferences map. stored_pin holds the verifier, not the PIN.
constexpr const char *darkModeKey = "dark_mode";
constexpr const char *biometricKey = "biometric_enabled";
constexpr const char *pinEnabledKey = "pin_enabled";
constexpr const char *autoLockKey = "auto_lock_timeout";
constexpr const char *terminalSoundKey = "terminal_sound";
constexpr const char *fontSizeKey = "terminal_font_size";
constexpr const char *autoRefreshKey = "auto_refresh_monitoring";
constexpr const char *refreshIntervalKey = "monitoring_refresh_interval";
constexpr const char *storedPinKey = "stored_pin";
constexpr const char *reopenSessionsKey = "reopen_sessions";

void logWrongType(const char *key, const json &value)
{
    qCWarning(lcSettings).noquote()
        << "The stored preference" << key << "holds" << QString::fromStdString(value.dump())
        << "of the wrong type; its default is used";
}

// An absent key falls back silently; a present key of another type is logged first.
bool readBool(const json &preferences, const char *key, bool fallback)
{
    const auto it = preferences.find(key);
    if (it == preferences.end())
        return fallback;
    if (it->is_boolean())
        return it->get<bool>();
    logWrongType(key, *it);
    return fallback;
}

int readInt(const json &preferences, const char *key, int fallback)
{
    const auto it = preferences.find(key);
    if (it == preferences.end())
        return fallback;
    // Any JSON number is accepted if it is integral and fits an int. Example: 14.0 gives 14, while
    // 14.5 or 1e10 give the fallback and a log line.
    if (it->is_number()) {
        const double number = it->get<double>();
        if (std::trunc(number) == number && number >= std::numeric_limits<int>::min()
            && number <= std::numeric_limits<int>::max())
            return it->is_number_integer() ? it->get<int>() : static_cast<int>(number);
    }
    logWrongType(key, *it);
    return fallback;
}

QString readText(const json &preferences, const char *key)
{
    const auto it = preferences.find(key);
    if (it == preferences.end())
        return {};
    // A non-string value, such as a number, yields an empty text, which checkPin's verifier treats
    // as matching nothing.
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    logWrongType(key, *it);
    return {};
}

} // namespace

SettingsController::SettingsController(StorageService &storage, Toaster &toaster, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_toaster(toaster)
{}

void SettingsController::onInit()
{
    loadSettings();
}

void SettingsController::loadSettings()
{
    const json preferences = m_storage.getAllPreferences();
    // These fallbacks repeat the member defaults in the header. Change both together.
    setDarkMode(readBool(preferences, darkModeKey, false));
    setBiometricEnabled(readBool(preferences, biometricKey, false));
    setPinEnabled(readBool(preferences, pinEnabledKey, false));
    setAutoLockTimeout(readInt(preferences, autoLockKey, 5));
    setTerminalSound(readBool(preferences, terminalSoundKey, true));
    setTerminalFontSize(readInt(preferences, fontSizeKey, 14));
    setAutoRefreshMonitoring(readBool(preferences, autoRefreshKey, true));
    setMonitoringRefreshInterval(readInt(preferences, refreshIntervalKey, 5));
    setReopenSessions(readBool(preferences, reopenSessionsKey, false));
    // The verifier has no setter, so it is compared here to signal only a real change.
    QString pin = readText(preferences, storedPinKey);
    if (m_storedPin != pin) {
        m_storedPin = std::move(pin);
        Q_EMIT storedPinChanged();
    }
}

void SettingsController::setDarkMode(bool enabled)
{
    publish(this, m_isDarkMode, enabled, &SettingsController::isDarkModeChanged);
}

void SettingsController::setBiometricEnabled(bool enabled)
{
    publish(this, m_biometricEnabled, enabled, &SettingsController::biometricEnabledChanged);
}

void SettingsController::setPinEnabled(bool enabled)
{
    publish(this, m_pinEnabled, enabled, &SettingsController::pinEnabledChanged);
}

void SettingsController::setAutoLockTimeout(int minutes)
{
    publish(this, m_autoLockTimeout, minutes, &SettingsController::autoLockTimeoutChanged);
}

void SettingsController::setTerminalSound(bool enabled)
{
    publish(this, m_terminalSound, enabled, &SettingsController::terminalSoundChanged);
}

void SettingsController::setTerminalFontSize(int size)
{
    publish(this, m_terminalFontSize, size, &SettingsController::terminalFontSizeChanged);
}

void SettingsController::setAutoRefreshMonitoring(bool enabled)
{
    publish(
        this, m_autoRefreshMonitoring, enabled, &SettingsController::autoRefreshMonitoringChanged);
}

void SettingsController::setMonitoringRefreshInterval(int seconds)
{
    publish(this,
            m_monitoringRefreshInterval,
            seconds,
            &SettingsController::monitoringRefreshIntervalChanged);
}

void SettingsController::setReopenSessions(bool enabled)
{
    publish(this, m_reopenSessions, enabled, &SettingsController::reopenSessionsChanged);
}

QCoro::Task<bool> SettingsController::saveSettings()
{
    // stored_pin is not among these keys; only setPin writes it.
    json values = json::object();
    values[darkModeKey] = m_isDarkMode;
    values[biometricKey] = m_biometricEnabled;
    values[pinEnabledKey] = m_pinEnabled;
    values[autoLockKey] = m_autoLockTimeout;
    values[terminalSoundKey] = m_terminalSound;
    values[fontSizeKey] = m_terminalFontSize;
    values[autoRefreshKey] = m_autoRefreshMonitoring;
    values[refreshIntervalKey] = m_monitoringRefreshInterval;
    values[reopenSessionsKey] = m_reopenSessions;
    // Lets the code after the await tell whether the controller was destroyed meanwhile.
    QPointer<SettingsController> self(this);
    try {
        auto saving = m_storage.savePreferences(std::move(values));
        co_await saving;
    } catch (const std::exception &failure) {
        // A controller destroyed during the write shows no toast.
        if (self)
            m_toaster.showFailure(QStringLiteral("save settings"), failure, Toast::Role::Error);
        co_return false;
    }
    if (self)
        m_toaster.showSuccess(QStringLiteral("Settings saved successfully"), Toast::Role::Success);
    co_return true;
}

// The order picks the message. Example: "123" gets the at-least-4 text; "1234567" or "12ab" get
// the 4-to-6 text. A mismatch is only reported for a PIN that is valid by itself.
QString SettingsController::pinProblem(const QString &pin, const QString &confirmation)
{
    if (pin.size() < 4)
        return QStringLiteral("PIN must be at least 4 digits");
    if (!PinVerifier::isValidPin(pin))
        return QStringLiteral("PIN must be 4 to 6 digits");
    if (pin != confirmation)
        return QStringLiteral("PINs do not match");
    return {};
}

QCoro::Task<bool> SettingsController::setPin(QString pin)
{
    // The PIN is passed as its own confirmation, so only the length and digit rules can fail here.
    if (const QString problem = pinProblem(pin, pin); !problem.isEmpty()) {
        m_toaster.showError(problem, Toast::Role::Error);
        co_return false;
    }
    QPointer<SettingsController> self(this);
    QString verifier;
    try {
        auto hashing = PinVerifier::makeVerifier(std::move(pin));
        verifier = co_await hashing;
        // If the controller is gone after hashing, nothing is written.
        if (!self)
            co_return false;
        json values = json::object();
        // The verifier and the flag go in one write, so the store does not get the flag without
        // its verifier from this call.
        values[storedPinKey] = verifier.toStdString();
        values[pinEnabledKey] = true;
        auto saving = m_storage.savePreferences(std::move(values));
        co_await saving;
    } catch (const std::exception &failure) {
        if (self)
            m_toaster.showFailure(QStringLiteral("set PIN"), failure, Toast::Role::Error);
        co_return false;
    }
    // The write succeeded but the controller is gone, so true is returned without touching
    // members.
    if (!self)
        co_return true;
    // Memory changes only after the store write succeeded.
    m_storedPin = verifier;
    Q_EMIT storedPinChanged();
    setPinEnabled(true);
    m_toaster.showSuccess(QStringLiteral("PIN set successfully"), Toast::Role::Success);
    co_return true;
}

QCoro::Task<bool> SettingsController::checkPin(QString pin) const
{
    // With the lock off or a malformed PIN, the answer is false without spending a hash.
    if (!m_pinEnabled || !PinVerifier::isValidPin(pin))
        co_return false;
    // matches takes the verifier by value, so it is copied now and later changes to m_storedPin do
    // not affect this check.
    auto checking = PinVerifier::matches(std::move(pin), m_storedPin);
    const bool ok = co_await checking;
    co_return ok;
}

} // namespace corvane::core
