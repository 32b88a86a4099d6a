/*
 * Drives the scripts screen through the ScriptScreens fixture, covering the empty state, script
 * cards, the add and edit form, PM2 fields, the masked preview, the upload flow and accessible
 * names. Each test builds a fresh fixture, seeds scripts and servers through the controller or the
 * fixture helpers, opens the screen at a chosen width, and then clicks widgets or emits their
 * signals. Results are read back from the controller's script list, the recorded toasts,
 * clipboard, uploads and shortcuts, and from the dialogs that shown finds. QTRY checks poll while
 * events run, for changes such as closing dialogs or removed cards that land only later.
 */
#include "script_screens_fixture.h"
#include "support/accessible_action.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/scripts/add_script_screen.h"
#include "ui/scripts/script_card.h"
#include "ui/scripts/script_preview_dialog.h"
#include "ui/scripts/script_uploaded_dialog.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/destructive_prompt.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/pressable_card.h"
#include "ui/widgets/server_chooser.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace corvane;
using namespace corvane::test;
using core::ScriptTemplateModel;

// The slots are declared here and defined below.
class TestScriptsScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyListLeadsToTheForm_data();
    void emptyListLeadsToTheForm();
    void cardsSummariseAndExpand_data();
    void cardsSummariseAndExpand();
    void newFormDefaultsAndServerTypes_data();
    void newFormDefaultsAndServerTypes();
    void savingChecksTheRequiredFields_data();
    void savingChecksTheRequiredFields();
    void turningPm2OffDropsItsFields();
    void editingUpdatesInPlace();
    void previewShowsTheMaskedScript();
    void uploadWithoutServersSaysSo();
    void uploadAsksForAServer_data();
    void uploadAsksForAServer();
    void everyControlIsNamed();
};

// The same flow runs at a phone-like width and a wide one.
void TestScriptsScreen::emptyListLeadsToTheForm_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 390;
    QTest::newRow("wide") << 1280;
}

// The empty state's action and the toolbar's add button must both open the form in create mode.
void TestScriptsScreen::emptyListLeadsToTheForm()
{
    QFETCH(int, width);
    ScriptScreens f;
    ui::ScriptsScreen &screen = f.open(width);
    QCOMPARE(screen.body(), ui::ScriptsScreen::Body::empty);
    QCOMPARE(screen.emptyState()->title(), QStringLiteral("No deployment scripts"));
    QCOMPARE(screen.emptyState()->actionButton()->text(), QStringLiteral("Create First Script"));
    screen.emptyState()->actionButton()->click();
    auto *form = f.shown<ui::AddScriptScreen>();
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Create Script"));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Create"));
    // The form's panel must fit inside the window, even at 390 pixels.
    QVERIFY(form->panel()->width() <= width);
    // After reject the form is no longer visible, so shown can only find a newly opened one.
    form->reject();
    screen.addButton()->click();
    QVERIFY(f.shown<ui::AddScriptScreen>());
}

// Rows set out how the PM2 line is chosen: a process id that is present wins even when empty, as
// "PM2: " shows; the app name is used only when the id is absent; without PM2 there is no such
// line.
void TestScriptsScreen::cardsSummariseAndExpand_data()
{
    QTest::addColumn<bool>("pm2");
    QTest::addColumn<std::optional<QString>>("processId");
    QTest::addColumn<std::optional<QString>>("appName");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no PM2") << false << std::optional<QString>() << std::optional<QString>()
                            << QStringList{"Type: nodejs", "Branch: main"};
    QTest::newRow("process id first") << true << std::optional<QString>(QStringLiteral("3"))
                                      << std::optional<QString>(QStringLiteral("shop"))
                                      << QStringList{"Type: nodejs", "Branch: main", "PM2: 3"};
    QTest::newRow("empty process id shows nothing")
        << true << std::optional<QString>(QString())
        << std::optional<QString>(QStringLiteral("shop"))
        << QStringList{"Type: nodejs", "Branch: main", "PM2: "};
    QTest::newRow("app name without process id")
        << true << std::optional<QString>() << std::optional<QString>(QStringLiteral("shop"))
        << QStringList{"Type: nodejs", "Branch: main", "PM2: shop"};
}

// The first script goes straight through the controller so that the process id and app name can be
// set exactly. The second script makes sure the card under test sits in a list of two.
void TestScriptsScreen::cardsSummariseAndExpand()
{
    QFETCH(bool, pm2);
    QFETCH(std::optional<QString>, processId);
    QFETCH(std::optional<QString>, appName);
    QFETCH(QStringList, lines);
    ScriptScreens f;
    ScriptTemplateModel script;
    script.name = QStringLiteral("Shop");
    script.githubUrl = QStringLiteral("https://github.com/acme/shop.git");
    script.serverType = QStringLiteral("nodejs");
    script.deployPath = QStringLiteral("/var/www/shop");
    script.buildOutputPath = QStringLiteral("dist");
    script.outputFileName = QStringLiteral("bundle.js");
    script.usePm2 = pm2;
    script.pm2ProcessId = processId;
    script.pm2AppName = appName;
    QVERIFY(awaitTask(f.controller->addScript(script)));
    f.addStored(QStringLiteral("Second"));
    ui::ScriptsScreen &screen = f.open(800);

    QCOMPARE(screen.cards().size(), 2);
    ui::ScriptCard *card = screen.cards().first();
    QCOMPARE(card->summaryLines(), lines);
    QVERIFY(!card->isExpanded());
    // The upload button is hidden while the card is collapsed.
    QVERIFY(!card->uploadButton()->isVisible());
    card->expandButton()->click();
    QVERIFY(card->isExpanded());
    QVERIFY(card->uploadButton()->isVisible());
    QStringList values;
    // Detail values are found by object name and identified by accessible name, which also checks
    // their order.
    for (const QWidget *value : card->findChildren<QWidget *>(QStringLiteral("detailValue")))
        values << value->accessibleName();
    QCOMPARE(values, (QStringList{"GitHub", "Deploy Path", "Build Command", "Output"}));
    QVERIFY(card->findChild<QLabel *>() != nullptr);
    QCOMPARE(card->viewButton()->text(), QStringLiteral("View Script"));
    QCOMPARE(card->editButton()->text(), QStringLiteral("Edit"));
    QCOMPARE(card->deleteButton()->text(), QStringLiteral("Delete"));

    // Delete asks through the controller; a "Delete" answer removes the card at once.
    card->deleteButton()->click();
    auto *prompt = f.shown<ui::DestructivePrompt>();
    QVERIFY(prompt);
    QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
             QStringLiteral("Delete Script"));
    QCOMPARE(prompt->confirmButton()->text(), QStringLiteral("Delete"));
    // The confirm button is marked as dangerous through its kind property.
    QCOMPARE(prompt->confirmButton()->property("kind").toString(), QStringLiteral("danger"));
    prompt->confirmButton()->click();
    // The card disappears only after the asynchronous delete completes, so the count is polled.
    QTRY_COMPARE(screen.cards().size(), 1);
    // Toasts are read back as title and message joined by a bar.
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|Script deleted successfully"));
}

// Rows give the type's label in the combo and the build command, output path and output file it
// should fill in. PHP sets an empty output path.
void TestScriptsScreen::newFormDefaultsAndServerTypes_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::newRow("spring") << QStringLiteral("Spring Boot")
                            << QStringLiteral("mvn clean package -DskipTests")
                            << QStringLiteral("target/*.jar") << QStringLiteral("app.jar");
    QTest::newRow("php") << QStringLiteral("PHP") << QStringLiteral("composer install --no-dev")
                         << QString() << QStringLiteral("index.php");
    QTest::newRow("flutter") << QStringLiteral("Flutter Web")
                             << QStringLiteral("flutter build web --release")
                             << QStringLiteral("build/web") << QStringLiteral("index.html");
}

void TestScriptsScreen::newFormDefaultsAndServerTypes()
{
    QFETCH(QString, label);
    QFETCH(QString, build);
    QFETCH(QString, path);
    QFETCH(QString, file);
    ScriptScreens f;
    ui::ScriptsScreen &screen = f.open(390);
    screen.openAdd();
    auto *form = f.shown<ui::AddScriptScreen>();
    QVERIFY(form);
    QCOMPARE(form->branchField()->text(), QStringLiteral("main"));
    QCOMPARE(form->serverTypeField()->currentText(), QStringLiteral("Node.js"));
    // The combo offers ten server types.
    QCOMPARE(form->serverTypeField()->count(), 10);
    // Opening does not fill the build fields; only picking a type does.
    QVERIFY(form->buildCommandField()->text().isEmpty());
    QVERIFY(form->outputPathField()->text().isEmpty());
    QVERIFY(!form->pm2Switch()->isChecked());
    QVERIFY(!form->pm2Fields()->isVisible());
    QCOMPARE(form->tokenField()->echoMode(), QLineEdit::Password);

    // Typed text goes into the output path first, to show that picking a type overwrites it, even
    // with an empty value as for PHP.
    form->outputPathField()->setText(QStringLiteral("typed"));
    QComboBox *types = form->serverTypeField();
    const int index = types->findText(label);
    QVERIFY(index >= 0);
    types->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, so the signal is emitted here as a user's
    // pick would.
    Q_EMIT types->activated(index);
    QCOMPARE(form->buildCommandField()->text(), build);
    QCOMPARE(form->outputPathField()->text(), path);
    QCOMPARE(form->outputFileField()->text(), file);

    // The first click turns the switch on and shows the PM2 fields.
    form->pm2Switch()->click();
    QVERIFY(form->pm2Fields()->isVisible());
    // The switch's own toggle action, as assistive technology uses it, does the same.
    QVERIFY(accessibleToggle(form->pm2Switch()));
    QVERIFY(!form->pm2Switch()->isChecked());
    QVERIFY(!form->pm2Fields()->isVisible());
    QVERIFY(accessibleToggle(form->pm2Switch()));
    QVERIFY(form->pm2Fields()->isVisible());
}

// Only empty fields are rejected, so single spaces pass. A non-GitHub host warns but still saves,
// giving two toasts in order.
void TestScriptsScreen::savingChecksTheRequiredFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("deployPath");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<bool>("saved");
    const QString github = QStringLiteral("https://github.com/acme/shop.git");
    const QString error = QStringLiteral("Error|Please fill all required fields");
    const QString created = QStringLiteral("Success|Script created successfully");
    QTest::newRow("complete") << "Shop" << github << "/var/www" << QStringList{created} << true;
    QTest::newRow("no name") << "" << github << "/var/www" << QStringList{error} << false;
    QTest::newRow("no url") << "Shop"
                            << ""
                            << "/var/www" << QStringList{error} << false;
    QTest::newRow("no deploy path") << "Shop" << github << "" << QStringList{error} << false;
    QTest::newRow("blanks count as text") << " " << github << " " << QStringList{created} << true;
    QTest::newRow("another git host")
        << "Shop"
        << "https://gitlab.com/acme/shop.git"
        << "/var/www" << QStringList{"Warning|Please enter a valid GitHub URL", created} << true;
}

// Only the three required fields are filled, at the widest width.
void TestScriptsScreen::savingChecksTheRequiredFields()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, deployPath);
    QFETCH(QStringList, toasts);
    QFETCH(bool, saved);
    ScriptScreens f;
    ui::ScriptsScreen &screen = f.open(1280);
    screen.openAdd();
    auto *form = f.shown<ui::AddScriptScreen>();
    form->nameField()->setText(name);
    form->urlField()->setText(url);
    form->deployPathField()->setText(deployPath);
    // The build fields may stay empty.
    form->saveButton()->click();

    QStringList shown;
    // Every toast, whatever its role, must appear at the bottom.
    for (const core::Toast &toast : std::as_const(f.toaster.toasts)) {
        shown << toast.title + QLatin1Char('|') + toast.message;
        QCOMPARE(toast.position, core::Toast::Position::Bottom);
    }
    QCOMPARE(shown, toasts);
    // The first toast's role follows the row: Error for a rejected save, Warning when a warning
    // comes before the success toast, and Success otherwise.
    QCOMPARE(f.toaster.toasts.first().role,
             toasts.first().startsWith(QLatin1String("Error")) ? core::Toast::Role::Error
             : toasts.size() > 1                               ? core::Toast::Role::Warning
                                                               : core::Toast::Role::Success);
    QCOMPARE(f.controller->scripts().size(), saved ? 1 : 0);
    // The form closes only when the save went through; the check is polled because closing lands
    // later.
    QTRY_COMPARE(f.shown<ui::AddScriptScreen>() == nullptr, saved);
    if (saved) {
        const ScriptTemplateModel &script = f.controller->scripts().first();
        QCOMPARE(script.name, name);
        QCOMPARE(script.deployPath, deployPath);
        // An empty token field stores no token at all.
        QVERIFY(!script.githubToken);
        // The combo shows Node.js, but the stored type is nodejs.
        QCOMPARE(script.serverType, QStringLiteral("nodejs"));
        QCOMPARE(screen.cards().size(), 1);
    }
}

// PM2 values typed while the switch was on are dropped once it is turned off before saving, while
// the token is kept.
void TestScriptsScreen::turningPm2OffDropsItsFields()
{
    ScriptScreens f;
    ui::ScriptsScreen &screen = f.open(800);
    screen.openAdd();
    auto *form = f.shown<ui::AddScriptScreen>();
    form->nameField()->setText(QStringLiteral("Shop"));
    form->urlField()->setText(QStringLiteral("https://github.com/acme/shop.git"));
    form->tokenField()->setText(QStringLiteral("ghp_tok"));
    form->deployPathField()->setText(QStringLiteral("/var/www/shop"));
    form->pm2Switch()->click();
    form->processIdField()->setText(QStringLiteral("4"));
    form->appNameField()->setText(QStringLiteral("shop"));
    form->pm2Switch()->click();
    QVERIFY(!form->pm2Fields()->isVisible());
    form->saveButton()->click();
    QCOMPARE(f.controller->scripts().size(), 1);
    const ScriptTemplateModel &script = f.controller->scripts().first();
    QVERIFY(!script.usePm2);
    QVERIFY(!script.pm2ProcessId);
    QVERIFY(!script.pm2AppName);
    QCOMPARE(script.githubToken, std::optional<QString>(QStringLiteral("ghp_tok")));
}

// The first script is Spring Boot with PM2, an app name of shop and no process id, as addStored
// sets it up.
void TestScriptsScreen::editingUpdatesInPlace()
{
    ScriptScreens f;
    f.addStored(QStringLiteral("Shop"), QStringLiteral("springboot"), true);
    f.addStored(QStringLiteral("Blog"));
    ui::ScriptsScreen &screen = f.open(1280);
    ui::ScriptCard *card = screen.cards().first();
    card->setExpanded(true);
    card->editButton()->click();
    auto *form = f.shown<ui::AddScriptScreen>();
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Edit Script"));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Update"));
    QCOMPARE(form->serverTypeField()->currentText(), QStringLiteral("Spring Boot"));
    QVERIFY(form->pm2Switch()->isChecked());
    QCOMPARE(form->appNameField()->text(), QStringLiteral("shop"));
    // An absent process id shows as empty text.
    QCOMPARE(form->processIdField()->text(), QString());
    QCOMPARE(form->buildCommandField()->text(), QStringLiteral("npm install && npm run build"));

    // A copy is taken because the reference into the list may change when the script is updated.
    const ScriptTemplateModel before = f.controller->scripts().first();
    form->branchField()->setText(QStringLiteral("release"));
    form->saveButton()->click();
    QTRY_VERIFY(!f.shown<ui::AddScriptScreen>());
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|Script updated successfully"));
    QCOMPARE(f.controller->scripts().size(), 2);
    const ScriptTemplateModel &after = f.controller->scripts().first();
    // Updating keeps the id and creation time and changes only what was edited.
    QCOMPARE(after.id, before.id);
    QCOMPARE(after.createdAt, before.createdAt);
    QCOMPARE(after.branch, QStringLiteral("release"));
    // The empty process id field is saved back as an empty string, so an absent id becomes a
    // present empty one.
    QCOMPARE(after.pm2ProcessId, std::optional<QString>(QString()));
    QCOMPARE(screen.cards().first()->summaryLines().at(1), QStringLiteral("Branch: release"));
    // The card that was open stays open.
    QVERIFY(screen.cards().first()->isExpanded());
}

// The preview shows the token masked and cannot be edited. Copying puts the real token on the
// clipboard and closes the preview.
void TestScriptsScreen::previewShowsTheMaskedScript()
{
    ScriptScreens f;
    ScriptTemplateModel script = f.addStored(QStringLiteral("Shop"));
    script.githubToken = QStringLiteral("ghp_tok");
    QVERIFY(awaitTask(f.controller->updateScript(script)));
    ui::ScriptsScreen &screen = f.open(800);
    screen.cards().first()->setExpanded(true);
    screen.cards().first()->viewButton()->click();
    auto *preview = f.shown<ui::ScriptPreviewDialog>();
    QVERIFY(preview);
    const QString shown = preview->scriptView()->toPlainText();
    QVERIFY(shown.startsWith(QStringLiteral("#!/bin/bash\n")));
    QVERIFY(shown.contains(QStringLiteral("DEPLOY_TOKEN=\"•••••••\"")));
    QVERIFY(!shown.contains(QStringLiteral("ghp_tok")));
    QVERIFY(preview->scriptView()->isReadOnly());
    preview->copyButton()->click();
    QTRY_VERIFY(!f.shown<ui::ScriptPreviewDialog>());
    QVERIFY(f.clipboard.content.contains(QStringLiteral("DEPLOY_TOKEN=\"ghp_tok\"")));
    QCOMPARE(f.toaster.last(), QStringLiteral("Copied|Script copied to clipboard"));
}

// With no servers, the upload stops at a toast: no chooser opens and nothing is uploaded.
void TestScriptsScreen::uploadWithoutServersSaysSo()
{
    ScriptScreens f;
    f.addStored(QStringLiteral("Shop"));
    ui::ScriptsScreen &screen = f.open(800);
    screen.cards().first()->setExpanded(true);
    screen.cards().first()->uploadButton()->click();
    QCOMPARE(f.toaster.last(), QStringLiteral("No Servers|Please add a server first"));
    QVERIFY(!f.shown<ui::ServerChooser>());
    QVERIFY(f.uploads->isEmpty());
}

// pick is the chooser entry to tap, button is the object name to click in the result dialog, and
// clipboard is the text it should leave there.
void TestScriptsScreen::uploadAsksForAServer_data()
{
    QTest::addColumn<int>("pick"); // -1: Cancel
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("cancel") << -1 << QString() << QString();
    // Copy command copies the bash run line for the remote path.
    QTest::newRow("copy command") << 1 << QStringLiteral("copyCommandButton")
                                  << QStringLiteral("bash ~/.cache/corvane/deploy/shop_deploy.sh");
    QTest::newRow("create shortcut") << 0 << QStringLiteral("createShortcutButton") << QString();
    QTest::newRow("close") << 0 << QStringLiteral("closeButton") << QString();
}

// Two servers with fixed ids, at a narrow width.
void TestScriptsScreen::uploadAsksForAServer()
{
    QFETCH(int, pick);
    QFETCH(QString, button);
    QFETCH(QString, clipboard);
    ScriptScreens f;
    f.addStored(QStringLiteral("Shop"));
    f.addServer(
        QStringLiteral("1700000000101"), QStringLiteral("web-01"), QStringLiteral("10.0.0.4"));
    f.addServer(
        QStringLiteral("1700000000102"), QStringLiteral("Database"), QStringLiteral("db.lan"));
    ui::ScriptsScreen &screen = f.open(390);
    screen.cards().first()->setExpanded(true);
    screen.cards().first()->uploadButton()->click();
    auto *chooser = f.shown<ui::ServerChooser>();
    QVERIFY(chooser);
    QCOMPARE(chooser->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
             QStringLiteral("Select Server"));
    QCOMPARE(chooser->entries().size(), 2);
    // Each entry's description reads user@host:port; here that is admin, db.lan and 22.
    QCOMPARE(chooser->entries()[1]->accessibleDescription(), QStringLiteral("admin@db.lan:22"));
    if (pick < 0) {
        chooser->cancelButton()->click();
        QTRY_VERIFY(!f.shown<ui::ServerChooser>());
        QVERIFY(f.uploads->isEmpty());
        return;
    }
    // Emitting tapped stands for a press on the entry.
    Q_EMIT chooser->entries()[pick]->tapped();
    QTRY_VERIFY(f.shown<ui::ScriptUploadedDialog>());
    QCOMPARE(f.uploads->size(), 1);
    // The recorded server id tells which entry was picked, because addServer fixed the ids.
    QCOMPARE(f.uploads->first().serverId,
             pick == 0 ? QStringLiteral("1700000000101") : QStringLiteral("1700000000102"));
    // The remote path comes from the script name: Shop gives shop_deploy.sh under
    // ~/.cache/corvane/deploy.
    QCOMPARE(f.uploads->first().path, QStringLiteral("~/.cache/corvane/deploy/shop_deploy.sh"));
    // The progress dialog is gone once the upload has finished.
    QVERIFY(!f.scriptDialogs->progress());
    auto *result = f.shown<ui::ScriptUploadedDialog>();
    QCOMPARE(result->commandLabel()->text(),
             QStringLiteral("bash ~/.cache/corvane/deploy/shop_deploy.sh"));
    QCOMPARE(result->findChild<QLabel *>(QStringLiteral("locationText"))->text(),
             QStringLiteral("Script location: ~/.cache/corvane/deploy/shop_deploy.sh"));
    QCOMPARE(result->findChild<QLabel *>(QStringLiteral("serverText"))->text(),
             pick == 0 ? QStringLiteral("Server: web-01") : QStringLiteral("Server: Database"));
    // Each button closes the result dialog; only Copy command touches the clipboard and only
    // Create shortcut adds a shortcut.
    result->findChild<QPushButton *>(button)->click();
    QTRY_VERIFY(!f.shown<ui::ScriptUploadedDialog>());
    QCOMPARE(f.clipboard.content, clipboard);
    QCOMPARE(f.shortcuts.size(), button == QLatin1String("createShortcutButton") ? 1 : 0);
    // Nothing is left running after any of the choices.
    QVERIFY(!f.controller->isRunning());
}

// Every button on the screen, the edit form, the result dialog and the chooser must have a name,
// as collected by unnamedButtons. Every line edit and combo in the form needs an accessible name;
// a failure reports the field's object name.
void TestScriptsScreen::everyControlIsNamed()
{
    ScriptScreens f;
    f.addStored(QStringLiteral("Shop"), QStringLiteral("nodejs"), true);
    f.addServer(
        QStringLiteral("1700000000101"), QStringLiteral("web-01"), QStringLiteral("10.0.0.4"));
    ui::ScriptsScreen &screen = f.open(800);
    screen.cards().first()->setExpanded(true);
    QCOMPARE(unnamedButtons(screen), QStringList());
    screen.openEdit(f.controller->scripts().first());
    auto *form = f.shown<ui::AddScriptScreen>();
    QCOMPARE(unnamedButtons(*form), QStringList());
    for (QWidget *field : form->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(field) || qobject_cast<QComboBox *>(field))
            QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
    }
    // The name field's label is its buddy, so the label's shortcut moves focus to the field.
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("nameFieldLabel"))->buddy(),
             form->nameField());
    form->reject();
    // The result dialog and the chooser are built directly with fixed data and checked without
    // being shown.
    ui::ScriptUploadedDialog result(*f.window,
                                    {QStringLiteral("bash ~/.cache/corvane/deploy/x_deploy.sh"),
                                     QStringLiteral("~/.cache/corvane/deploy/x_deploy.sh"),
                                     QStringLiteral("web-01")});
    QCOMPARE(unnamedButtons(result), QStringList());
    ui::ServerChooser chooser(*f.window, f.servers->servers(), ui::ScriptsScreen::chooserLook());
    QCOMPARE(unnamedButtons(chooser), QStringList());
}

CORVANE_TEST_MAIN(TestScriptsScreen)
#include "tst_scripts_screen.moc"
