#pragma once

#include "core/app/lifecycle.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace corvane::core {

class StorageService;
class Toaster;

// The user's preferences, loaded once from the "preferences" map of the store and written back
// by saveSettings (all but the PIN) and setPin (the PIN's verifier and its flag). Keys of the
// map this controller does not know, such as the SQL editor's "query_history", are kept.
class SettingsController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsController)
    Q_PROPERTY(bool isDarkMode READ isDarkMode WRITE setDarkMode NOTIFY isDarkModeChanged)
    Q_PROPERTY(bool biometricEnabled READ biometricEnabled WRITE setBiometricEnabled NOTIFY
                   biometricEnabledChanged)
    Q_PROPERTY(bool pinEnabled READ pinEnabled NOTIFY pinEnabledChanged)
    Q_PROPERTY(int autoLockTimeout READ autoLockTimeout WRITE setAutoLockTimeout NOTIFY
                   autoLockTimeoutChanged)
    Q_PROPERTY(
        bool terminalSound READ terminalSound WRITE setTerminalSound NOTIFY terminalSoundChanged)
    Q_PROPERTY(int terminalFontSize READ terminalFontSize WRITE setTerminalFontSize NOTIFY
                   terminalFontSizeChanged)
    Q_PROPERTY(bool autoRefreshMonitoring READ autoRefreshMonitoring WRITE setAutoRefreshMonitoring
                   NOTIFY autoRefreshMonitoringChanged)
    Q_PROPERTY(bool reopenSessions READ reopenSessions WRITE setReopenSessions NOTIFY
                   reopenSessionsChanged)
    Q_PROPERTY(int monitoringRefreshInterval READ monitoringRefreshInterval WRITE
                   setMonitoringRefreshInterval NOTIFY monitoringRefreshIntervalChanged)

public:
    SettingsController(StorageService &storage, Toaster &toaster, QObject *parent = nullptr);

    void onInit() override;

    // Sets every value from its key, or to its default when the key is absent or holds a value
    // of the wrong type (which is logged: one bad entry must not keep the program from
    // starting). Integer keys take any integral number, 14.0 included.
    void loadSettings();

    bool isDarkMode() const { return m_isDarkMode; }
    bool biometricEnabled() const { return m_biometricEnabled; }
    bool pinEnabled() const { return m_pinEnabled; }
    int autoLockTimeout() const { return m_autoLockTimeout; }
    bool terminalSound() const { return m_terminalSound; }
    int terminalFontSize() const { return m_terminalFontSize; }
    bool autoRefreshMonitoring() const { return m_autoRefreshMonitoring; }
    int monitoringRefreshInterval() const { return m_monitoringRefreshInterval; }
    // Whether the last run's tabs and panes open again at start.
    bool reopenSessions() const { return m_reopenSessions; }
    // The PIN's verifier as stored; never the PIN.
    const QString &storedPin() const { return m_storedPin; }

    void setDarkMode(bool enabled);
    void setBiometricEnabled(bool enabled);
    void setAutoLockTimeout(int minutes);
    void setTerminalSound(bool enabled);
    void setTerminalFontSize(int size);
    void setAutoRefreshMonitoring(bool enabled);
    void setMonitoringRefreshInterval(int seconds);
    void setReopenSessions(bool enabled);

    // Writes the nine preferences in one store write and says how it went in a toast.
    // Returns whether they were written.
    QCoro::Task<bool> saveSettings();

    // What is wrong with a PIN and its confirmation as typed in the PIN dialog, or an empty
    // text when it may be stored.
    static QString pinProblem(const QString &pin, const QString &confirmation);
    // Stores a verifier of the PIN and turns the PIN lock on, both in one write, then shows one
    // toast. Returns whether the PIN was stored.
    QCoro::Task<bool> setPin(QString pin);
    // Whether the PIN is the one set.
    QCoro::Task<bool> checkPin(QString pin) const;

Q_SIGNALS:
    void isDarkModeChanged(bool isDarkMode);
    void biometricEnabledChanged(bool enabled);
    void pinEnabledChanged(bool enabled);
    void autoLockTimeoutChanged(int minutes);
    void terminalSoundChanged(bool enabled);
    void reopenSessionsChanged(bool enabled);
    void terminalFontSizeChanged(int size);
    void autoRefreshMonitoringChanged(bool enabled);
    void monitoringRefreshIntervalChanged(int seconds);
    void storedPinChanged();

private:
    void setPinEnabled(bool enabled);

    StorageService &m_storage;
    Toaster &m_toaster;
    bool m_isDarkMode = false;
    bool m_biometricEnabled = false;
    bool m_pinEnabled = false;
    int m_autoLockTimeout = 5;
    bool m_terminalSound = true;
    bool m_reopenSessions = false;
    int m_terminalFontSize = 14;
    bool m_autoRefreshMonitoring = true;
    int m_monitoringRefreshInterval = 5;
    QString m_storedPin;
};

} // namespace corvane::core
