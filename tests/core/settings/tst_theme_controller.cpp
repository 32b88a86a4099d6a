/*
 * Checks how the theme controller takes its mode from the stored "dark_mode" preference, which it
 * reads through the settings controller. Each test builds the same chain over a fresh temporary
 * store: preference store, storage service, settings controller, then theme controller. The
 * settings controller's onInit runs before the theme controller is built, and the theme
 * controller's own onInit is what applies the setting. The toggle test then reopens the same file
 * after the first chain is destroyed, to show the change reached disk and not only memory.
 */
#include "core/records/storage_service.h"
#include "core/settings/settings_controller.h"
#include "core/settings/theme_controller.h"
#include "core/storage/preference_store.h"
#include "support/await_task.h"
#include "support/recording_ports.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane::core;
using corvane::test::awaitTask;
using Mode = ThemeController::ThemeMode;

class TestThemeController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshInstallIsLight();
    void storedDarkModeIsApplied();
    void toggleSwitchesAtOnceAndPersists();
};

void TestThemeController::freshInstallIsLight()
{
    QTemporaryDir dir;
    auto store = awaitTask(PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
    StorageService storage(*store, dir.path());
    corvane::test::RecordingToaster toaster;
    SettingsController settings(storage, toaster);
    settings.onInit();
    ThemeController theme(settings);
    // Before onInit the controller reports system mode; only onInit replaces it with the stored
    // choice, which is light on an empty store.
    QCOMPARE(theme.themeMode(), Mode::system);
    theme.onInit();
    QCOMPARE(theme.themeMode(), Mode::light);
}

void TestThemeController::storedDarkModeIsApplied()
{
    QTemporaryDir dir;
    auto store = awaitTask(PreferenceStore::open(dir.filePath(QStringLiteral("store.json"))));
    StorageService storage(*store, dir.path());
    // The preference is written before the settings controller exists, so its onInit reads dark
    // mode straight from storage.
    awaitTask(storage.savePreference(QStringLiteral("dark_mode"), true));
    corvane::test::RecordingToaster toaster;
    SettingsController settings(storage, toaster);
    settings.onInit();
    ThemeController theme(settings);
    theme.onInit();
    QCOMPARE(theme.themeMode(), Mode::dark);
}

void TestThemeController::toggleSwitchesAtOnceAndPersists()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.json"));
    {
        auto store = awaitTask(PreferenceStore::open(path));
        StorageService storage(*store, dir.path());
        corvane::test::RecordingToaster toaster;
        SettingsController settings(storage, toaster);
        settings.onInit();
        ThemeController theme(settings);
        theme.onInit();
        QSignalSpy changes(&theme, &ThemeController::themeModeChanged);
        // The task is kept, not awaited, so the checks below run while the write may still be
        // pending.
        auto toggling = theme.toggleTheme();
        // The theme changes before the write completes, not after it.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(theme.themeMode(), Mode::dark);
        QVERIFY(awaitTask(std::move(toggling)));
        // Read only after the toggle task is awaited, once the write and its success toast are
        // done.
        QCOMPARE(storage.getAllPreferences().value("dark_mode", false), true);
        QCOMPARE(toaster.last(), QStringLiteral("Success|Settings saved successfully"));
    }
    // Reopened after the inner scope closed, so this reads what the first store left in the file.
    auto store = awaitTask(PreferenceStore::open(path));
    StorageService storage(*store, dir.path());
    QCOMPARE(storage.getAllPreferences().value("dark_mode", false), true);
}

CORVANE_TEST_MAIN(TestThemeController)
#include "tst_theme_controller.moc"
