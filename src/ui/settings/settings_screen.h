#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace corvane::core {
class DataReset;
class Dialogs;
class Navigator;
class SecureStoreChooser;
class SettingsController;
class ThemeController;
class Toaster;
} // namespace corvane::core

namespace corvane::ui {

class SettingsTile;
class ToggleSwitch;

// The settings: the dark-mode switch, the PIN lock, the ways to the history, the shortcuts and
// the scripts, backups, clearing all data, and about. Shown as a page of its own and as a page
// of the home screen (which has no back button).
class SettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    struct Ports
    {
        core::Navigator &navigator;
        core::Toaster &toaster;
    };
    struct Options
    {
        bool withBackButton = true;
        // Opens the scripts screen; the tile is hidden without it.
        std::function<void()> openScripts;
        // Where the secrets are kept, and how the move to a vault file is confirmed; the tile
        // that asks for the move is hidden without them and unless the keyring is in use.
        const core::SecureStoreChooser *secretsPlace = nullptr;
        core::Dialogs *dialogs = nullptr;
    };

    SettingsScreen(core::SettingsController &settings,
                   core::ThemeController &theme,
                   std::shared_ptr<core::DataReset> reset,
                   Ports ports,
                   Options options,
                   QWidget *parent = nullptr);
    ~SettingsScreen() override;

    ToggleSwitch *darkModeSwitch() const { return m_darkMode; }
    // The tile with this title, or null.
    SettingsTile *tile(const QString &title) const;

    void openPinDialog();
    void openBackupDialog();
    void openAboutDialog();
    // Asks first; clears everything only when confirmed.
    QCoro::Task<> askClearAll();
    // Asks first; when confirmed, the secrets move from the keyring to a vault file at the
    // next start.
    QCoro::Task<> askMoveToVault();

private:
    QWidget *buildAppBar(bool withBackButton);
    QWidget *buildSections(const Options &options);
    QVBoxLayout *addSection(QVBoxLayout *column, int glyph, const QString &heading);
    SettingsTile *addTile(QVBoxLayout *section, SettingsTile *tile);
    QCoro::Task<bool> storePin(QString pin, QString confirmation);

    core::SettingsController &m_settings;
    core::ThemeController &m_theme;
    // Shared with a clearing that is still running when the screen goes.
    std::shared_ptr<core::DataReset> m_reset;
    Ports m_ports;
    const core::SecureStoreChooser *m_secretsPlace = nullptr;
    core::Dialogs *m_dialogs = nullptr;
    ToggleSwitch *m_darkMode = nullptr;
    ToggleSwitch *m_reopenSessions = nullptr;
    QList<SettingsTile *> m_tiles;
    bool m_clearing = false;
    bool m_askingMove = false;
};

} // namespace corvane::ui
