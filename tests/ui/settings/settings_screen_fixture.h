/*
 * Builds the settings screen over a throw-away installation made of local data, a recording
 * toaster and navigator, scripted dialogs and a secure-store chooser whose marker sits beside the
 * vault file. The constructor wires the settings controller, the theme controller, the theme
 * applier on the running QApplication, the data reset and the screen in that order, each using
 * what came before. Destruction drops the screen first and then returns the application to the
 * light theme, because the applier acts on the process-wide application that later tests share.
 */
#pragma once

#include "core/app/service_registry.h"
#include "core/settings/data_reset.h"
#include "core/settings/settings_controller.h"
#include "core/settings/theme_controller.h"
#include "core/storage/secure_store_chooser.h"
#include "support/local_data.h"
#include "support/recording_ports.h"
#include "ui/settings/settings_screen.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>

#include <memory>
#include <optional>

namespace corvane::test {

// The settings screen as the application builds it, over a throw-away installation, with the
// theme following the dark-mode preference.
struct SettingsScreenFixture
{
    // `secretsIn` is where the installation keeps its secrets; none remembered without it.
    explicit SettingsScreenFixture(bool withBackButton = true,
                                   std::optional<core::SecureStoreChooser::Choice> secretsIn
                                   = std::nullopt)
        : chooser(data.dir.filePath(QStringLiteral("vault.bin")))
    {
        // The choice is remembered before any controller exists, so the screen sees it when it is
        // built; with nullopt nothing is written.
        if (secretsIn)
            chooser.remember(*secretsIn);
        settings = std::make_unique<core::SettingsController>(*data.storage, toaster);
        settings->onInit();
        theme = std::make_unique<core::ThemeController>(*settings);
        theme->onInit();
        applier = std::make_unique<ui::ThemeApplier>(
            *qobject_cast<QApplication *>(QCoreApplication::instance()));
        applier->follow(*theme);
        auto reset = std::make_shared<core::DataReset>(
            *data.storage, *data.vault, toaster, [] { return core::DataReset::Lists{}; });
        screen = std::make_unique<ui::SettingsScreen>(
            *settings,
            *theme,
            std::move(reset),
            ui::SettingsScreen::Ports{navigator, toaster},
            ui::SettingsScreen::Options{
                withBackButton, [this] { ++scriptsOpened; }, &chooser, &dialogs});
        screen->resize(900, 900);
    }

    ~SettingsScreenFixture()
    {
        screen.reset();
        // The next test starts from the light theme again.
        applier->apply(core::ThemeController::ThemeMode::light);
    }

    LocalData data;
    RecordingToaster toaster;
    RecordingNavigator navigator;
    ScriptedDialogs dialogs;
    // The initializer list builds chooser from data.dir, so data must stay declared before
    // chooser.
    core::SecureStoreChooser chooser;
    std::unique_ptr<core::SettingsController> settings;
    std::unique_ptr<core::ThemeController> theme;
    std::unique_ptr<ui::ThemeApplier> applier;
    std::unique_ptr<ui::SettingsScreen> screen;
    int scriptsOpened = 0;
};

} // namespace corvane::test
