/*
 * Drives the settings screen through a fresh SettingsScreenFixture in each test, covering its tile
 * texts, accessible names, navigation, the dark-mode and reopen-sessions switches, the PIN dialog,
 * the clear-all prompt, the vault-move tile and the backup and about dialogs. Each test acts by
 * mouse clicks, key clicks or the accessibility action interface. It then checks what the
 * recording toaster, navigator and scripted dialogs caught and what preferences the storage holds.
 * Dialogs are found by the openDialog helper, which returns only a visible child of the requested
 * type, so dialogs that have been closed do not count.
 */
#include "core/settings/pin_verifier.h"
#include "settings_screen_fixture.h"
#include "support/accessible_action.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/settings/about_dialog.h"
#include "ui/settings/backup_dialog.h"
#include "ui/settings/clear_data_prompt.h"
#include "ui/settings/pin_dialog.h"
#include "ui/settings/settings_tile.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/overlay_dialog.h"
#include "ui/widgets/toggle_switch.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace corvane;
using namespace corvane::test;

namespace {

// Returns the first visible child of that type, or null when none is visible; without the
// visibility check, a prompt that was cancelled could still be found and the waits for it to go
// would never end.
template<class Dialog>
Dialog *openDialog(const QWidget &screen)
{
    for (Dialog *dialog : screen.findChildren<Dialog *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Collects the non-empty text of every QLabel under root, so tests can check headings and prompt
// texts without knowing which label holds them.
QStringList labelTexts(const QWidget &root)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

} // namespace

class TestSettingsScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tilesCarryTheirTexts_data();
    void tilesCarryTheirTexts();
    void everyControlHasAName();
    void linksLeadToTheirScreens();
    void darkModeSwitchRestylesAndSaves();
    void reopenSessionsSwitchSaves();
    void everyTileAndSwitchWorksThroughAssistiveTechnology_data();
    void everyTileAndSwitchWorksThroughAssistiveTechnology();
    void pinDialogRefusesWhatCannotBeStored_data();
    void pinDialogRefusesWhatCannotBeStored();
    void pinDialogStoresAVerifierAndCloses();
    void clearAllAsksFirst();
    void vaultMoveTileShowsOnlyForTheKeyring_data();
    void vaultMoveTileShowsOnlyForTheKeyring();
    void vaultMoveIsAskedThenRemembered_data();
    void vaultMoveIsAskedThenRemembered();
    void backupAndAboutShowTheirTexts();
};

// Each row stands for one tile; the row name is only a tag, and the title is what tile() looks up.
void TestSettingsScreen::tilesCarryTheirTexts_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("dark") << "Dark Mode"
                          << "Toggle between light and dark themes";
    QTest::newRow("pin") << "PIN Lock"
                         << "Set PIN for extra security";
    QTest::newRow("history") << "Command History"
                             << "View and manage command history";
    QTest::newRow("shortcuts") << "Shortcuts"
                               << "Create quick command shortcuts";
    QTest::newRow("scripts") << "Scripts"
                             << "Create scripts";
    QTest::newRow("backup") << "Backup & Restore"
                            << "Backup your data to cloud or local";
    QTest::newRow("clear") << "Clear All Data"
                           << "Remove all servers, shortcuts, and history";
    QTest::newRow("about") << "About Corvane"
                           << "Version 1.0.0 (Build 101)";
    QTest::newRow("rate") << "Rate App"
                          << "Rate Corvane on App Store";
    QTest::newRow("share") << "Share App"
                           << "Share Corvane with friends";
}

void TestSettingsScreen::tilesCarryTheirTexts()
{
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    SettingsScreenFixture f;
    // The tile is looked up by its title, so a renamed title fails QVERIFY here rather than at the
    // comparisons below.
    ui::SettingsTile *tile = f.screen->tile(title);
    QVERIFY(tile);
    QCOMPARE(tile->subtitle(), subtitle);
    QCOMPARE(tile->accessibleName(), title);
    // The section headings are plain labels rather than tiles, and they are checked again in every
    // row.
    const QStringList texts = labelTexts(*f.screen);
    for (const char *heading :
         {"Settings", "Appearance", "Security & Privacy", "Data Management", "About"})
        QVERIFY2(texts.contains(QString::fromUtf8(heading)), heading);
}

void TestSettingsScreen::everyControlHasAName()
{
    SettingsScreenFixture f;
    f.screen->show();
    // The result is compared against an empty list, so any entry that unnamedButtons reports fails
    // the test and appears in the failure output.
    QCOMPARE(unnamedButtons(*f.screen), QStringList());
    f.screen->openPinDialog();
    // openPinDialog opens the dialog without a click, and the dialog must then be a visible child
    // of the screen to be found.
    auto *pin = openDialog<ui::PinDialog>(*f.screen);
    QVERIFY(pin);
    QCOMPARE(unnamedButtons(*pin), QStringList());
    QCOMPARE(pin->pinField()->accessibleName(), QStringLiteral("Enter PIN"));
    QCOMPARE(pin->confirmField()->accessibleName(), QStringLiteral("Confirm PIN"));
}

void TestSettingsScreen::linksLeadToTheirScreens()
{
    SettingsScreenFixture f;
    f.screen->show();
    QTest::mouseClick(f.screen->tile(QStringLiteral("Command History")), Qt::LeftButton);
    QTest::mouseClick(f.screen->tile(QStringLiteral("Shortcuts")), Qt::LeftButton);
    QTest::mouseClick(f.screen->tile(QStringLiteral("Scripts")), Qt::LeftButton);
    // Three clicks produce two navigator steps because Scripts goes through the options callback
    // that bumps scriptsOpened, not through the navigator.
    QCOMPARE(f.navigator.steps.size(), 2);
    QCOMPARE(f.navigator.steps[0].route, QStringLiteral("/history"));
    QCOMPARE(f.navigator.steps[1].route, QStringLiteral("/shortcuts"));
    QCOMPARE(f.scriptsOpened, 1);

    // Inside the home screen there is no way back.
    SettingsScreenFixture embedded(false);
    // The fixture built with withBackButton false must have no child named backButton, while the
    // default fixture checked next must have one, so the name itself is under test.
    QVERIFY(!embedded.screen->findChild<QWidget *>(QStringLiteral("backButton")));
    QVERIFY(f.screen->findChild<QWidget *>(QStringLiteral("backButton")));
}

void TestSettingsScreen::darkModeSwitchRestylesAndSaves()
{
    SettingsScreenFixture f;
    f.screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.screen.get()));
    // The light image is grabbed only after the window is exposed, so the later inequality
    // reflects a repaint in the dark theme.
    const QImage light = f.screen->grab().toImage();
    ui::ToggleSwitch *toggle = f.screen->darkModeSwitch();
    QVERIFY(!toggle->isChecked());

    QTest::mouseClick(toggle, Qt::LeftButton);

    QVERIFY(toggle->isChecked());
    QVERIFY(f.settings->isDarkMode());
    QVERIFY(ui::ThemeColors::of(*f.screen).dark);
    QVERIFY(f.screen->grab().toImage() != light);
    // QTRY_COMPARE waits because the save and its toast may finish after the click returns; last()
    // gives the kind and the message joined by a bar.
    QTRY_COMPARE(f.toaster.last(), QStringLiteral("Success|Settings saved successfully"));
    // With a default of false, a missing key fails the check, so the preference must really have
    // been written.
    QCOMPARE(f.data.storage->getAllPreferences().value("dark_mode", false), true);
    // The switch stays where the click put it once the save is done.
    QVERIFY(toggle->isChecked());

    // A tap anywhere on the row flips it back.
    QTest::mouseClick(f.screen->tile(QStringLiteral("Dark Mode")), Qt::LeftButton);
    QVERIFY(!toggle->isChecked());
    QVERIFY(!ui::ThemeColors::of(*f.screen).dark);
    // Here the default is true, so only a stored false passes.
    QTRY_COMPARE(f.data.storage->getAllPreferences().value("dark_mode", true), false);
}

void TestSettingsScreen::reopenSessionsSwitchSaves()
{
    SettingsScreenFixture f;
    f.screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.screen.get()));
    // The switch is found by its object name, and QVERIFY stops the test if that name changes.
    auto *toggle = f.screen->findChild<ui::ToggleSwitch *>(QStringLiteral("reopenSessionsSwitch"));
    QVERIFY(toggle);
    QCOMPARE(toggle->accessibleName(), QStringLiteral("Reopen sessions at start"));
    QVERIFY(!toggle->isChecked());

    // Toggled as assistive technology toggles it, then back by a tap on its row.
    QVERIFY(test::accessibleToggle(toggle));
    // The controller must report the new value as soon as the action returns, while the stored
    // preference is waited for.
    QVERIFY(f.settings->reopenSessions());
    QTRY_COMPARE(f.data.storage->getAllPreferences().value("reopen_sessions", false), true);
    // The row tile carries the same title as the switch's accessible name, and a tap on it flips
    // the switch back.
    QTest::mouseClick(f.screen->tile(QStringLiteral("Reopen sessions at start")), Qt::LeftButton);
    QVERIFY(!toggle->isChecked());
    QVERIFY(!f.settings->reopenSessions());
    QTRY_COMPARE(f.data.storage->getAllPreferences().value("reopen_sessions", true), false);
}

void TestSettingsScreen::everyTileAndSwitchWorksThroughAssistiveTechnology_data()
{
    QTest::addColumn<QString>("title");
    // onSwitch picks which control is driven, and effect picks the check to run afterwards; an
    // effect starting with a slash is a navigator route.
    QTest::addColumn<bool>("onSwitch"); // the switch's toggle action, else the tile's press
    QTest::addColumn<QString>("effect");
    QTest::newRow("Dark Mode switch") << "Dark Mode" << true << "dark";
    QTest::newRow("Dark Mode tile") << "Dark Mode" << false << "dark";
    QTest::newRow("PIN Lock") << "PIN Lock" << false << "pin dialog";
    QTest::newRow("Command History") << "Command History" << false << "/history";
    QTest::newRow("Shortcuts") << "Shortcuts" << false << "/shortcuts";
    QTest::newRow("Scripts") << "Scripts" << false << "scripts";
    QTest::newRow("Backup & Restore") << "Backup & Restore" << false << "backup dialog";
    QTest::newRow("Clear All Data") << "Clear All Data" << false << "clear prompt";
    QTest::newRow("About") << "About Corvane" << false << "about dialog";
}

// Driven as a screen reader or voice control drives it: through the action each control itself
// offers, with no click.
void TestSettingsScreen::everyTileAndSwitchWorksThroughAssistiveTechnology()
{
    QFETCH(QString, title);
    QFETCH(bool, onSwitch);
    QFETCH(QString, effect);
    SettingsScreenFixture f;
    f.screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.screen.get()));
    ui::SettingsTile *tile = f.screen->tile(title);
    QVERIFY(tile);
    // The static_cast gives both branches of the conditional operator the same type.
    QWidget *control = onSwitch ? static_cast<QWidget *>(f.screen->darkModeSwitch()) : tile;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible && accessible->actionInterface());
    QCOMPARE(accessible->text(QAccessible::Name), title);
    // Only tiles must report the Button role and a description equal to their subtitle; for the
    // switch only the name and the action are checked.
    if (!onSwitch) {
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Description), tile->subtitle());
    }
    const QString action = onSwitch ? QAccessibleActionInterface::toggleAction()
                                    : QAccessibleActionInterface::pressAction();
    // The action name is checked before doAction, so a missing action fails with its name printed
    // instead of as an unclear mismatch later.
    QVERIFY2(accessible->actionInterface()->actionNames().contains(action), qPrintable(action));
    accessible->actionInterface()->doAction(action);

    if (effect == QLatin1String("dark")) {
        QVERIFY(f.screen->darkModeSwitch()->isChecked());
        QVERIFY(f.settings->isDarkMode());
        QVERIFY(ui::ThemeColors::of(*f.screen).dark);
        QTRY_COMPARE(f.data.storage->getAllPreferences().value("dark_mode", false), true);
        QCOMPARE(f.toaster.last(), QStringLiteral("Success|Settings saved successfully"));
        // And back, the same way.
        accessible->actionInterface()->doAction(action);
        QVERIFY(!f.screen->darkModeSwitch()->isChecked());
        QVERIFY(!ui::ThemeColors::of(*f.screen).dark);
        QTRY_COMPARE(f.data.storage->getAllPreferences().value("dark_mode", true), false);
    } else if (effect.startsWith(u'/')) {
        // Exactly one step must be recorded, so a single press navigates once and only to that
        // route.
        QCOMPARE(f.navigator.steps.size(), 1);
        QCOMPARE(f.navigator.steps.first().route, effect);
    } else if (effect == QLatin1String("scripts")) {
        QCOMPARE(f.scriptsOpened, 1);
    } else if (effect == QLatin1String("pin dialog")) {
        QTRY_VERIFY(openDialog<ui::PinDialog>(*f.screen));
    } else if (effect == QLatin1String("backup dialog")) {
        QTRY_VERIFY(openDialog<ui::BackupDialog>(*f.screen));
    } else if (effect == QLatin1String("clear prompt")) {
        QTRY_VERIFY(openDialog<ui::ClearDataPrompt>(*f.screen));
        // The prompt is cancelled so that nothing gets cleared, and the test waits for it to hide
        // before the fixture is torn down.
        openDialog<ui::ClearDataPrompt>(*f.screen)->cancelButton()->click();
        QTRY_VERIFY(!openDialog<ui::ClearDataPrompt>(*f.screen));
    } else {
        // Any other effect, which in the data is only "about dialog", falls to this branch.
        QTRY_VERIFY(openDialog<ui::AboutDialog>(*f.screen));
    }
}

void TestSettingsScreen::pinDialogRefusesWhatCannotBeStored_data()
{
    QTest::addColumn<QString>("typedPin");
    QTest::addColumn<QString>("typedConfirmation");
    // Example: for "12a4" the field keeps "124", which is three digits and so gives the length
    // error. For "1234567" the field stops at "123456", which differs from "123457" and so gives
    // the mismatch error.
    QTest::addColumn<QString>("shownPin"); // what the field holds after typing
    QTest::addColumn<QString>("toast");
    QTest::newRow("three digits") << "123"
                                  << "123"
                                  << "123"
                                  << "Error|PIN must be at least 4 digits";
    QTest::newRow("letters are not taken") << "12a4"
                                           << "124"
                                           << "124"
                                           << "Error|PIN must be at least 4 digits";
    QTest::newRow("different") << "1234"
                               << "1235"
                               << "1234"
                               << "Error|PINs do not match";
    QTest::newRow("seventh digit is not taken") << "1234567"
                                                << "123457"
                                                << "123456"
                                                << "Error|PINs do not match";
}

void TestSettingsScreen::pinDialogRefusesWhatCannotBeStored()
{
    QFETCH(QString, typedPin);
    QFETCH(QString, typedConfirmation);
    QFETCH(QString, shownPin);
    QFETCH(QString, toast);

    SettingsScreenFixture f;
    f.screen->show();
    QTest::mouseClick(f.screen->tile(QStringLiteral("PIN Lock")), Qt::LeftButton);
    auto *dialog = openDialog<ui::PinDialog>(*f.screen);
    QVERIFY(dialog);
    // Password echo and the four-dot placeholder are part of the contract guarded here.
    QCOMPARE(dialog->pinField()->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog->pinField()->placeholderText(), QStringLiteral("••••"));
    QTest::keyClicks(dialog->pinField(), typedPin);
    QTest::keyClicks(dialog->confirmField(), typedConfirmation);
    QCOMPARE(dialog->pinField()->text(), shownPin);

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    // A refused save must leave the dialog open, PIN lock off and no stored_pin key in the
    // preferences, so nothing is written.
    QCOMPARE(f.toaster.last(), toast);
    QVERIFY(dialog->isVisible());
    QVERIFY(!f.settings->pinEnabled());
    QVERIFY(!f.data.storage->getAllPreferences().contains("stored_pin"));
}

void TestSettingsScreen::pinDialogStoresAVerifierAndCloses()
{
    SettingsScreenFixture f;
    f.screen->show();
    f.screen->openPinDialog();
    // QPointer becomes null if the dialog is deleted on close, so the wait below accepts either
    // deletion or hiding.
    QPointer<ui::PinDialog> dialog = openDialog<ui::PinDialog>(*f.screen);
    QVERIFY(dialog);
    QTest::keyClicks(dialog->pinField(), QStringLiteral("4711"));
    QTest::keyClicks(dialog->confirmField(), QStringLiteral("4711"));

    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // While the PIN is stored the dialog takes no second press.
    QVERIFY(!dialog->saveButton()->isEnabled());

    QTRY_VERIFY(!dialog || !dialog->isVisible());
    // Exactly one toast is expected, so the save reports its success once.
    QCOMPARE(f.toaster.toasts.size(), 1);
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|PIN set successfully"));
    const auto preferences = f.data.storage->getAllPreferences();
    QCOMPARE(preferences.value("pin_enabled", false), true);
    const QString stored = QString::fromStdString(preferences.value("stored_pin", std::string()));
    // The stored text must not contain the typed digits, yet PinVerifier::matches must accept
    // "4711" against it; awaitTask blocks until that check returns.
    QVERIFY(!stored.contains(QStringLiteral("4711")));
    QVERIFY(awaitTask(core::PinVerifier::matches(QStringLiteral("4711"), stored)));
}

void TestSettingsScreen::vaultMoveTileShowsOnlyForTheKeyring_data()
{
    using Choice = core::SecureStoreChooser::Choice;
    // The remembered place of the secrets, -1 for none.
    QTest::addColumn<int>("secretsIn");
    // The place is passed as an int so that -1 can stand for nothing remembered.
    QTest::addColumn<bool>("shown");
    QTest::newRow("keyring") << int(Choice::keychain) << true;
    QTest::newRow("vault file") << int(Choice::vaultFile) << false;
    QTest::newRow("nothing remembered") << -1 << false;
}

void TestSettingsScreen::vaultMoveTileShowsOnlyForTheKeyring()
{
    using Choice = core::SecureStoreChooser::Choice;
    QFETCH(int, secretsIn);
    QFETCH(bool, shown);
    // Negative values become nullopt and others are cast back to Choice; for example, the vault
    // file row builds the fixture with Choice::vaultFile remembered.
    const auto place = secretsIn < 0 ? std::nullopt : std::optional(Choice(secretsIn));
    SettingsScreenFixture f(true, place);
    f.screen->show();
    ui::SettingsTile *tile = f.screen->tile(QStringLiteral("Move secrets to a vault file"));
    // The test expects tile() to return null for a tile the screen did not build, so in the rows
    // where shown is false the tile must be absent rather than merely hidden.
    QCOMPARE(tile != nullptr, shown);
    if (!shown)
        return;
    QVERIFY(tile->isVisible());
    QCOMPARE(tile->subtitle(),
             QStringLiteral("Keep passwords in Corvane's own encrypted file instead of the "
                            "desktop keyring"));
    QCOMPARE(tile->accessibleName(), QStringLiteral("Move secrets to a vault file"));
}

void TestSettingsScreen::vaultMoveIsAskedThenRemembered_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

// Pressed as assistive technology presses it: asked first, and only a confirmed move is left
// for the next start, which the marker beside the vault file tells it.
void TestSettingsScreen::vaultMoveIsAskedThenRemembered()
{
    QFETCH(bool, confirmed);
    SettingsScreenFixture f(true, core::SecureStoreChooser::Choice::keychain);
    // confirmAnswers scripts the reply to the single confirm question, while asked and
    // confirmMessages record its title and its text.
    f.dialogs.confirmAnswers = {confirmed};
    f.screen->show();
    ui::SettingsTile *tile = f.screen->tile(QStringLiteral("Move secrets to a vault file"));
    QVERIFY(tile);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tile);
    QVERIFY(accessible && accessible->actionInterface());
    QVERIFY(accessible->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    // QTRY_COMPARE waits because the question may come up after doAction returns.
    QTRY_COMPARE(f.dialogs.asked, QStringList{QStringLiteral("Move secrets to a vault file?")});
    const QString message = f.dialogs.confirmMessages.value(0);
    QVERIFY2(message.contains(QStringLiteral("at the next start"))
                 && message.contains(QStringLiteral("master password"))
                 && message.contains(QStringLiteral("deletes its entry from the keyring")),
             qPrintable(message));
    // The marker exists in both rows because the fixture remembers the keyring. Only a confirmed
    // move adds the "move-to-vault" line, which vaultMovePending reports.
    QFile marker(f.chooser.markerPath());
    QVERIFY(marker.open(QIODevice::ReadOnly));
    if (confirmed) {
        QCOMPARE(marker.readAll(), QByteArray("keyring\nmove-to-vault\n"));
        QVERIFY(f.chooser.vaultMovePending());
        QCOMPARE(f.toaster.toasts.size(), 1);
        QCOMPARE(f.toaster.toasts.first().message,
                 QStringLiteral("Your secrets move to a vault file at the next start"));
    } else {
        QCOMPARE(marker.readAll(), QByteArray("keyring\n"));
        QVERIFY(!f.chooser.vaultMovePending());
        QVERIFY(f.toaster.toasts.isEmpty());
    }
}

void TestSettingsScreen::clearAllAsksFirst()
{
    SettingsScreenFixture f;
    core::ServerModel server;
    server.id = QStringLiteral("1700000000001");
    server.name = QStringLiteral("web");
    server.host = QStringLiteral("192.0.2.7");
    server.username = QStringLiteral("root");
    server.createdAt = *core::IsoDateTime::parse(QStringLiteral("2024-03-05T07:08:09.123"));
    // One stored server lets the cancel path show that nothing was removed and the confirm path
    // show that everything was.
    awaitTask(f.data.storage->saveServer(server));
    f.screen->show();

    QTest::mouseClick(f.screen->tile(QStringLiteral("Clear All Data")), Qt::LeftButton);
    auto *prompt = openDialog<ui::ClearDataPrompt>(*f.screen);
    QVERIFY(prompt);
    QVERIFY(labelTexts(*prompt).contains(QStringLiteral("Clear All Data")));
    // The message is matched exactly, including the space before the line break.
    QVERIFY(labelTexts(*prompt).contains(
        QStringLiteral("This action will permanently delete all your servers, shortcuts, "
                       "command history, and settings. \nThis cannot be undone.")));
    QVERIFY(prompt->findChild<QLabel *>(QStringLiteral("titleIcon")));
    QCOMPARE(prompt->confirmButton()->text(), QStringLiteral("Clear Everything"));
    QCOMPARE(prompt->cancelButton()->text(), QStringLiteral("Cancel"));

    QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!openDialog<ui::ClearDataPrompt>(*f.screen));
    // Cancelling must hide the prompt and keep the one server stored.
    QCOMPARE(f.data.storage->getAllServers().size(), 1);

    QTest::mouseClick(f.screen->tile(QStringLiteral("Clear All Data")), Qt::LeftButton);
    prompt = openDialog<ui::ClearDataPrompt>(*f.screen);
    QVERIFY(prompt);
    QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
    // The test waits for this toast after confirming, then expects the server list to be empty.
    QTRY_COMPARE(f.toaster.last(), QStringLiteral("Success|Command history cleared"));
    QVERIFY(f.data.storage->getAllServers().isEmpty());
}

void TestSettingsScreen::backupAndAboutShowTheirTexts()
{
    SettingsScreenFixture f;
    f.screen->show();
    QTest::mouseClick(f.screen->tile(QStringLiteral("Backup & Restore")), Qt::LeftButton);
    auto *backup = openDialog<ui::BackupDialog>(*f.screen);
    QVERIFY(backup);
    QStringList titles;
    for (const ui::SettingsTile *tile : backup->tiles())
        titles << tile->title() + QLatin1Char('|') + tile->subtitle();
    QCOMPARE(titles,
             QStringList({"Backup to Cloud|Save data to Google Drive/iCloud",
                          "Backup Locally|Save backup file to device",
                          "Restore from Backup|Restore your data from backup"}));
    auto *close = backup->findChild<QPushButton *>(QStringLiteral("closeButton"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(!openDialog<ui::BackupDialog>(*f.screen));

    QTest::mouseClick(f.screen->tile(QStringLiteral("About Corvane")), Qt::LeftButton);
    // Any AboutDialog child is taken here, whether visible or not, and accept() closes it at the
    // end of the test.
    auto *about = f.screen->findChild<ui::AboutDialog *>();
    QVERIFY(about);
    QVERIFY(about->text().contains(QStringLiteral("Corvane")));
    QVERIFY(about->text().contains(QStringLiteral("Version 1.0.0 (Build 101)")));
    for (const char *line : {"Features:",
                             "• SSH Server Management",
                             "• Dark Mode Support",
                             "Made with ❤️ for developers"})
        QVERIFY2(about->informativeText().contains(QString::fromUtf8(line)), line);
    // The dialog must carry an icon, so a null pixmap fails.
    QVERIFY(!about->iconPixmap().isNull());
    about->accept();
}

CORVANE_TEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
