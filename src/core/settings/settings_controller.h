#pragma once

#include "core/app/lifecycle.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace corvane::core {

class StorageService;

// The user's preferences, loaded from and saved to the "preferences" map of the store.
class SettingsController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsController)
    Q_PROPERTY(bool darkMode READ darkMode WRITE setDarkMode NOTIFY darkModeChanged)

public:
    explicit SettingsController(StorageService &storage, QObject *parent = nullptr);

    void onInit() override;

    bool darkMode() const { return m_darkMode; }
    void setDarkMode(bool enabled);

    // Writes every preference this controller holds.
    QCoro::Task<> saveSettings();

Q_SIGNALS:
    void darkModeChanged(bool enabled);

private:
    void loadSettings();

    StorageService &m_storage;
    bool m_darkMode = false;
};

} // namespace corvane::core
