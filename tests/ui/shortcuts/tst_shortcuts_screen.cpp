// The shortcuts screens with the real widgets: both layouts, the list by category, search,
// the add/edit form, duplicate, delete, the options, export and import, the run dialogs, and
// pages and dialogs that close only through their own buttons.
#include "core/app/route_names.h"
#include "shortcut_screens_fixture.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/shortcuts/accent_button.h"
#include "ui/shortcuts/add_shortcut_screen.h"
#include "ui/shortcuts/category_header.h"
#include "ui/shortcuts/command_result_dialog.h"
#include "ui/shortcuts/export_shortcuts_dialog.h"
#include "ui/shortcuts/import_shortcuts_dialog.h"
#include "ui/shortcuts/running_dialog.h"
#include "ui/shortcuts/shortcut_card.h"
#include "ui/shortcuts/shortcut_options.h"
#include "ui/shortcuts/shortcut_search_dialog.h"
#include "ui/widgets/destructive_prompt.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/output_text_view.h"
#include "ui/widgets/pressable_card.h"
#include "ui/widgets/server_chooser.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace corvane;
using namespace corvane::test;
using Option = ui::ShortcutOptions::Option;

namespace {

// "Category(count)" per header and "name" per card, in screen order.
QStringList shownList(const ui::ShortcutsScreen &screen)
{
    // The parent of the first card is taken as the list widget. Its children are read in creation
    // order as screen order, e.g. "Git(2)", "pull", "log". With no cards it returns an empty list,
    // even if headers exist.
    QStringList shown;
    QWidget *list = screen.cards().isEmpty() ? nullptr : screen.cards().first()->parentWidget();
    if (!list)
        return shown;
    for (QObject *child : list->children()) {
        if (auto *header = qobject_cast<ui::CategoryHeader *>(child))
            shown << QStringLiteral("%1(%2)").arg(header->category()).arg(header->count());
        else if (auto *card = qobject_cast<ui::ShortcutCard *>(child))
            shown << card->shortcut().name;
    }
    return shown;
}

// Returns the first card with that name. With no match it logs a warning and returns nullptr.
ui::ShortcutCard *cardNamed(const ui::ShortcutsScreen &screen, const QString &name)
{
    for (ui::ShortcutCard *card : screen.cards()) {
        if (card->shortcut().name == name)
            return card;
    }
    qWarning("No card named %s", qPrintable(name));
    return nullptr;
}

// Fills the open form and presses its button.
void fillAndSave(ui::AddShortcutScreen &form,
                 const QString &name,
                 const QString &command,
                 const QString &category = {},
                 const QString &description = {})
{
    // The category is set only when one is given, so the form's default stays otherwise. The
    // description is always set, so an empty one clears the field.
    form.nameField()->setText(name);
    form.commandField()->setPlainText(command);
    if (!category.isEmpty())
        form.categoryField()->setCurrentText(category);
    form.descriptionField()->setPlainText(description);
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
}

// How a dialog ended, readable after the dialog itself is gone.
class Ending final
{
public:
    // The spy records from construction on, so an Ending must be built before the action that
    // closes the dialog.
    explicit Ending(QDialog *dialog)
        : m_finished(dialog, &QDialog::finished)
    {}

    bool ended() const { return !m_finished.isEmpty(); }
    // Reads the first finished emission only, and gives -1 while the dialog has not finished.
    int result() const { return ended() ? m_finished.first().first().toInt() : -1; }

private:
    QSignalSpy m_finished;
};

void tap(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

} // namespace

class TestShortcutsScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutFollowsWidth_data();
    void layoutFollowsWidth();
    void listFollowsTheCoreGrouping();
    void emptyStateAndRefresh();
    void emptyListIsReadAgainAfterEachBuild();
    void search_data();
    void search();
    void searchResultButtonsCloseTheSearchFirst();
    void addAndEditThroughTheForm();
    void formChecksRequiredFields_data();
    void formChecksRequiredFields();
    void failedSaveKeepsTheFormOpen();
    void duplicateAddsACopyLastInItsCategory();
    void deleteAsksFirst();
    void optionsCloseBeforeTheirAction_data();
    void optionsCloseBeforeTheirAction();
    void runWithoutServersOffersToAddOne();
    void runAsksForAServer();
    void exportOfNothingIsAnEmptyArray();
    void exportImportRoundTrip();
    void badImportIsReported();
    void resultDialogTellsHowTheRunEnded_data();
    void resultDialogTellsHowTheRunEnded();
    void copyOutputClosesThenConfirms();
    void runningDialogEndsOnlyThroughCancel();
    void formClosesItselfNotTheToast();
    void secondPressSavesNoDuplicate();
    void slowSaveClosesNothingLater();
    void everyControlHasAName();
};

// 799 and 800 lie on either side of the breakpoint where the layout switches.
void TestShortcutsScreen::layoutFollowsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("desktop");
    QTest::newRow("799 is mobile") << 799 << false;
    QTest::newRow("800 is desktop") << 800 << true;
}

void TestShortcutsScreen::layoutFollowsWidth()
{
    QFETCH(int, width);
    QFETCH(bool, desktop);
    ShortcutScreens f;
    const auto backup = f.addStored(QStringLiteral("Backup"), QStringLiteral("System"));
    ui::ShortcutsScreen &screen = f.open(width);
    QCOMPARE(screen.isDesktop(), desktop);
    QCOMPARE(screen.moreButton()->isVisible(), desktop);
    ui::ShortcutCard *card = cardNamed(screen, backup.name);
    QVERIFY(card);
    QCOMPARE(card->duplicateButton() != nullptr, desktop);

    // The press is held until the options dialog appears, which makes it a long press. Only then
    // is the mouse released.
    QTest::mousePress(card, Qt::LeftButton);
    // A typed null pointer, so that QTRY_VERIFY can assign to it.
    auto *options = static_cast<ui::ShortcutOptions *>(nullptr);
    QTRY_VERIFY((options = f.shown<ui::ShortcutOptions>()) != nullptr);
    QTest::mouseRelease(card, Qt::LeftButton);
    QCOMPARE(options->placement(),
             desktop ? ui::OverlayDialog::Placement::centered
                     : ui::OverlayDialog::Placement::bottomSheet);
    // A long press is not a tap as well: no run was started.
    QVERIFY(!f.shown<ui::DestructivePrompt>());
    options->reject();

    // The layout is chosen again when the window changes width.
    f.window->resize(desktop ? 799 : 800, 800);
    QTRY_COMPARE(screen.isDesktop(), !desktop);
    QCOMPARE(cardNamed(screen, backup.name)->duplicateButton() != nullptr, !desktop);
    QCOMPARE(screen.moreButton()->isVisible(), !desktop);
}

void TestShortcutsScreen::listFollowsTheCoreGrouping()
{
    ShortcutScreens f;
    // Categories appear in order of their first shortcut: Git, Docker, Zeta. Within a category the
    // stored order is kept, so "pull" comes before "log".
    f.addStored(QStringLiteral("pull"), QStringLiteral("Git"));
    f.addStored(QStringLiteral("ps"), QStringLiteral("Docker"));
    f.addStored(QStringLiteral("log"), QStringLiteral("Git"));
    f.addStored(QStringLiteral("mine"), QStringLiteral("Zeta"));
    ui::ShortcutsScreen &screen = f.open(900);
    QCOMPARE(screen.body(), ui::ShortcutsScreen::Body::list);
    QCOMPARE(shownList(screen),
             (QStringList{"Git(2)", "pull", "log", "Docker(1)", "ps", "Zeta(1)", "mine"}));
    ui::ShortcutCard *card = cardNamed(screen, QStringLiteral("pull"));
    // addStored without a command gives "echo <name>".
    QCOMPARE(card->commandText(), QStringLiteral("echo pull"));
}

void TestShortcutsScreen::emptyStateAndRefresh()
{
    ShortcutScreens f;
    ui::ShortcutsScreen &screen = f.open(900);
    QCOMPARE(screen.body(), ui::ShortcutsScreen::Body::empty);
    QCOMPARE(screen.emptyState()->title(), QStringLiteral("No Quick Commands"));
    QCOMPARE(screen.emptyState()->message(),
             QStringLiteral("Tap the + button to add your first quick command"));

    // Saved behind the screen's back: Refresh reads the store again.
    f.clock->advance(1);
    // Writes straight to storage, so the screen stays empty until Refresh reads the store again.
    awaitTask(f.storage->saveShortcut(core::ShortcutModel::create(QStringLiteral("uptime"),
                                                                  QStringLiteral("uptime"),
                                                                  QStringLiteral("System"),
                                                                  {},
                                                                  *f.clock)));
    QCOMPARE(screen.body(), ui::ShortcutsScreen::Body::empty);
    tap(screen.refreshButton());
    QCOMPARE(screen.body(), ui::ShortcutsScreen::Body::list);
    QCOMPARE(shownList(screen), (QStringList{"System(1)", "uptime"}));
}

// While the list is empty and nothing is loading, every build reads the store again: here a
// store whose entry cannot be read, so each read says so. An empty list that stays empty
// causes no further build, so the reading never runs on by itself.
void TestShortcutsScreen::emptyListIsReadAgainAfterEachBuild()
{
    using json = nlohmann::ordered_json;
    ShortcutScreens f;
    // A stored entry that has only a name cannot be read, so opening the screen gives one
    // load-failure toast.
    awaitTask(f.store->write("shortcuts", json::array({json{{"name", "half a record"}}})));
    QSignalSpy changes(f.controller.get(), &core::ShortcutController::shortcutsChanged);
    ui::ShortcutsScreen &screen = f.open(900);
    QCOMPARE(screen.body(), ui::ShortcutsScreen::Body::empty);
    QCOMPARE(f.toaster.toasts.size(), 1);
    // The first 24 characters are exactly "Failed to load shortcuts"; any detail after them is not
    // compared.
    QCOMPARE(f.toaster.toasts.last().message.left(24), QStringLiteral("Failed to load shortcuts"));

    // A load shows the loading state and then, with the list still empty, the empty state once
    // more: the store is read after that build as well as by the load itself.
    awaitTask(f.controller->loadShortcutsSynced());
    QCOMPARE(screen.body(), ui::ShortcutsScreen::Body::empty);
    // One toast from opening, then two from the load (its own read and the read after its build)
    // makes 3. The 50 ms wait shows that no further read follows by itself.
    QCOMPARE(f.toaster.toasts.size(), 3);
    QTest::qWait(50);
    QCOMPARE(f.toaster.toasts.size(), 3);
    // shortcutsChanged is never emitted while the store stays unreadable.
    QCOMPARE(changes.size(), 0);

    // Mended behind the screen's back; the next build that shows the empty list finds it.
    f.clock->advance(1);
    awaitTask(f.store->write("shortcuts",
                             json::array({core::ShortcutModel::create(QStringLiteral("uptime"),
                                                                      QStringLiteral("uptime"),
                                                                      QStringLiteral("System"),
                                                                      {},
                                                                      *f.clock)
                                              .toJson()})));
    awaitTask(f.controller->loadShortcutsSynced());
    QCOMPARE(screen.body(), ui::ShortcutsScreen::Body::list);
    QCOMPARE(shownList(screen), (QStringList{"System(1)", "uptime"}));
}

void TestShortcutsScreen::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<bool>("nothingFound");
    // "dock" matches Restart web through its Docker category and its docker command. The restart
    // db shortcut has neither.
    QTest::newRow("category only") << QStringLiteral("dock") << QStringList{"Restart web"} << false;
    QTest::newRow("name, any case")
        << QStringLiteral("RESTART") << QStringList{"Restart web", "restart db"} << false;
    QTest::newRow("command") << QStringLiteral("systemctl") << QStringList{"restart db"} << false;
    QTest::newRow("description is not searched")
        << QStringLiteral("nightly") << QStringList{} << true;
    // An empty text gives no results and also keeps the not-found line hidden.
    QTest::newRow("empty text lists nothing and says nothing")
        << QString() << QStringList{} << false;
}

void TestShortcutsScreen::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QFETCH(bool, nothingFound);
    ShortcutScreens f;
    f.addStored(QStringLiteral("Restart web"),
                QStringLiteral("Docker"),
                QStringLiteral("docker compose restart web"));
    f.addStored(QStringLiteral("restart db"),
                QStringLiteral("Database"),
                QStringLiteral("sudo systemctl restart mariadb"),
                QStringLiteral("nightly fix"));
    ui::ShortcutsScreen &screen = f.open(900);
    tap(screen.searchButton());
    auto *search = f.shown<ui::ShortcutSearchDialog>();
    QVERIFY(search);
    QVERIFY(search->results().isEmpty());
    QCOMPARE(search->field()->placeholderText(), QStringLiteral("Search shortcuts..."));
    // Typing "x" before setText means the empty row checks going back to empty text, not only a
    // field that was never touched.
    QTest::keyClicks(search->field(), QStringLiteral("x"));
    search->field()->setText(text);
    QStringList names;
    // Results come in stored order, which is why "Restart web" precedes "restart db".
    for (const core::ShortcutModel &shortcut : search->results())
        names << shortcut.name;
    QCOMPARE(names, found);
    QCOMPARE(search->nothingFound()->isVisible(), nothingFound);
    QCOMPARE(search->nothingFound()->text(), QStringLiteral("No shortcuts found"));
}

void TestShortcutsScreen::searchResultButtonsCloseTheSearchFirst()
{
    ShortcutScreens f;
    f.addStored(QStringLiteral("Restart web"), QStringLiteral("Docker"));
    ui::ShortcutsScreen &screen = f.open(900);

    tap(screen.searchButton());
    auto *search = f.shown<ui::ShortcutSearchDialog>();
    search->field()->setText(QStringLiteral("web"));
    // "web" matches only Restart web, so this is the edit button of its single result row.
    tap(search->findChild<QToolButton *>(QStringLiteral("editButton")));
    QVERIFY(!search->isVisible());
    auto *form = f.shown<ui::AddShortcutScreen>();
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Edit Shortcut"));
    form->reject();

    tap(screen.searchButton());
    search = f.shown<ui::ShortcutSearchDialog>();
    search->field()->setText(QStringLiteral("web"));
    tap(search->findChild<QToolButton *>(QStringLiteral("runButton")));
    QVERIFY(!f.shown<ui::ShortcutSearchDialog>());
    // No server stored: the run flow says so.
    auto *prompt = f.shown<ui::DestructivePrompt>();
    QVERIFY(prompt);
    QCOMPARE(prompt->objectName(), QStringLiteral("noServersPrompt"));
}

void TestShortcutsScreen::addAndEditThroughTheForm()
{
    ShortcutScreens f;
    ui::ShortcutsScreen &screen = f.open(900);
    tap(screen.addButton());
    auto *form = f.shown<ui::AddShortcutScreen>();
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Add Shortcut"));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Add Shortcut"));
    // A new form starts on General. The eight offered categories follow, in a fixed order.
    QCOMPARE(form->categoryField()->currentText(), QStringLiteral("General"));
    QStringList offered;
    for (int i = 0; i < form->categoryField()->count(); ++i)
        offered << form->categoryField()->itemText(i);
    QCOMPARE(
        offered,
        (QStringList{"General", "Docker", "Nginx", "Git", "System", "PM2", "Database", "Custom"}));
    for (const char *label :
         {"nameFieldLabel", "commandFieldLabel", "categoryFieldLabel", "descriptionFieldLabel"})
        QVERIFY(form->findChild<QLabel *>(QString::fromLatin1(label)));
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("descriptionFieldLabel"))->text(),
             QStringLiteral("Description (Optional)"));

    Ending addForm(form);
    fillAndSave(*form,
                QStringLiteral("Reload nginx"),
                QStringLiteral("sudo nginx -t &&\nsudo systemctl reload nginx"),
                QStringLiteral("Nginx"));
    QTRY_VERIFY(addForm.ended());
    QCOMPARE(addForm.result(), int(QDialog::Accepted));
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|Shortcut added successfully"));
    QCOMPARE(shownList(screen), (QStringList{"Nginx(1)", "Reload nginx"}));
    const core::ShortcutModel added = f.controller->shortcuts().first();
    // The description field was left empty, so nothing is stored for it.
    QCOMPARE(added.description, std::nullopt); // empty is kept as none
    QCOMPARE(cardNamed(screen, added.name)->commandText(),
             QStringLiteral("sudo nginx -t &&\nsudo systemctl reload nginx"));

    tap(cardNamed(screen, added.name)->editButton());
    form = f.shown<ui::AddShortcutScreen>();
    QCOMPARE(form->title(), QStringLiteral("Edit Shortcut"));
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Update Shortcut"));
    QCOMPARE(form->nameField()->text(), added.name);
    QCOMPARE(form->commandField()->toPlainText(), added.command);
    QCOMPARE(form->categoryField()->currentText(), QStringLiteral("Nginx"));
    Ending updatedForm(form);
    fillAndSave(*form,
                QStringLiteral("Reload web"),
                added.command,
                QStringLiteral("System"),
                QStringLiteral("after a config change"));
    QTRY_VERIFY(updatedForm.ended());
    QCOMPARE(updatedForm.result(), int(QDialog::Accepted));
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|Shortcut updated successfully"));
    QCOMPARE(f.controller->shortcuts().size(), 1);
    const core::ShortcutModel updated = f.controller->shortcuts().first();
    // An update keeps the id and createdAt. The category change moves the card under a System
    // header.
    QCOMPARE(updated.id, added.id);
    QCOMPARE(updated.createdAt, added.createdAt);
    QCOMPARE(updated.description, std::optional<QString>(QStringLiteral("after a config change")));
    QCOMPARE(shownList(screen), (QStringList{"System(1)", "Reload web"}));
}

void TestShortcutsScreen::formChecksRequiredFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("no name") << QString() << QStringLiteral("ls") << false;
    QTest::newRow("no command") << QStringLiteral("list") << QString() << false;
    // The name is not trimmed before the check, so three spaces count as filled.
    QTest::newRow("a name of spaces is a name")
        << QStringLiteral("   ") << QStringLiteral("ls") << true;
}

void TestShortcutsScreen::formChecksRequiredFields()
{
    QFETCH(QString, name);
    QFETCH(QString, command);
    QFETCH(bool, accepted);
    ShortcutScreens f;
    ui::ShortcutsScreen &screen = f.open(900);
    tap(screen.addButton());
    auto *form = f.shown<ui::AddShortcutScreen>();
    Ending ending(form);
    fillAndSave(*form, name, command);
    if (accepted) {
        QTRY_VERIFY(ending.ended());
        QCOMPARE(f.storedNames(), QStringList{name});
    } else {
        // The rejection is reported at once; the form stays open and nothing is saved.
        QCOMPARE(f.toaster.last(), QStringLiteral("Error|Please fill all required fields"));
        QVERIFY(form->isVisible());
        // The 50 ms wait gives any stray asynchronous save time to land before the store is
        // checked.
        QTest::qWait(50);
        QVERIFY(f.storedNames().isEmpty());
    }
}

void TestShortcutsScreen::failedSaveKeepsTheFormOpen()
{
    ShortcutScreens f;
    ui::ShortcutsScreen &screen = f.open(900);
    tap(screen.addButton());
    auto *form = f.shown<ui::AddShortcutScreen>();
    // The store's file can no longer be written: a folder stands where it goes.
    QFile::remove(f.dir.filePath(QStringLiteral("store.json")));
    QDir(f.dir.path()).mkdir(QStringLiteral("store.json"));
    fillAndSave(*form, QStringLiteral("disk"), QStringLiteral("df -h"));
    QTRY_VERIFY(f.toaster.last().startsWith(QStringLiteral("Error|Failed to add shortcut: ")));
    // After the failed save the form keeps its text, and its button can be pressed again.
    QVERIFY(form->isVisible());
    QVERIFY(form->saveButton()->isEnabled());
    QCOMPARE(form->nameField()->text(), QStringLiteral("disk"));
}

void TestShortcutsScreen::duplicateAddsACopyLastInItsCategory()
{
    ShortcutScreens f;
    const auto backup = f.addStored(QStringLiteral("Backup"),
                                    QStringLiteral("System"),
                                    QStringLiteral("tar czf /tmp/b.tgz /etc"),
                                    QStringLiteral("weekly"));
    f.addStored(QStringLiteral("Disk"), QStringLiteral("System"));
    f.addStored(QStringLiteral("pull"), QStringLiteral("Git"));
    ui::ShortcutsScreen &screen = f.open(900);
    // The clock moves 1000 ms before the duplicate is made.
    f.clock->advance(1000);
    tap(cardNamed(screen, backup.name)->duplicateButton());
    // A duplicate raises two toasts. The first one names the copy; the last one comes from the add
    // it performs.
    QCOMPARE(f.toaster.toasts.first().title, QStringLiteral("Shortcut Duplicated"));
    QCOMPARE(f.toaster.toasts.first().message, QStringLiteral("Backup (Copy) has been added"));
    QCOMPARE(f.toaster.toasts.first().position, core::Toast::Position::Bottom);
    QCOMPARE(f.toaster.toasts.first().role, core::Toast::Role::Success);
    QTRY_COMPARE(f.toaster.last(), QStringLiteral("Success|Shortcut added successfully"));
    // The copy goes last in System, after Disk. Its description is dropped, it gets a new id, and
    // its order is 0.
    QCOMPARE(shownList(screen),
             (QStringList{"System(3)", "Backup", "Disk", "Backup (Copy)", "Git(1)", "pull"}));
    const core::ShortcutModel copy = f.controller->shortcuts().last();
    QCOMPARE(copy.command, backup.command);
    QCOMPARE(copy.category, backup.category);
    QCOMPARE(copy.description, std::nullopt);
    QVERIFY(copy.id != backup.id);
    QCOMPARE(copy.order, 0);
}

void TestShortcutsScreen::deleteAsksFirst()
{
    ShortcutScreens f;
    const auto gone = f.addStored(QStringLiteral("Prune"), QStringLiteral("Docker"));
    f.addStored(QStringLiteral("ps"), QStringLiteral("Docker"));
    ui::ShortcutsScreen &screen = f.open(900);

    tap(cardNamed(screen, gone.name)->deleteButton());
    auto *prompt = f.shown<ui::DestructivePrompt>();
    QVERIFY(prompt);
    QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
             QStringLiteral("Delete Shortcut?"));
    QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(),
             QStringLiteral("Are you sure you want to delete \"Prune\"? This action cannot be "
                            "undone."));
    // Cancel closes the prompt, leaves both shortcuts stored and raises no toast.
    tap(prompt->cancelButton());
    QVERIFY(!prompt->isVisible());
    QCOMPARE(f.storedNames(), (QStringList{"Prune", "ps"}));
    QVERIFY(f.toaster.toasts.isEmpty());

    tap(cardNamed(screen, gone.name)->deleteButton());
    prompt = f.shown<ui::DestructivePrompt>();
    tap(prompt->confirmButton());
    QVERIFY(!f.shown<ui::DestructivePrompt>());
    // The deletion toast uses the Error role at the bottom. The store and the list update
    // asynchronously, hence the QTRY checks.
    QCOMPARE(f.toaster.last(), QStringLiteral("Deleted|Prune has been deleted"));
    QCOMPARE(f.toaster.toasts.last().role, core::Toast::Role::Error);
    QCOMPARE(f.toaster.toasts.last().position, core::Toast::Position::Bottom);
    QTRY_COMPARE(f.storedNames(), QStringList{"ps"});
    QTRY_COMPARE(shownList(screen), (QStringList{"Docker(1)", "ps"}));
}

void TestShortcutsScreen::optionsCloseBeforeTheirAction_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<Option>("option");
    QTest::addColumn<QString>("opened"); // object name of what opens next
    // Rows cover both layouts. Duplicate is left out because it opens no dialog after the options
    // close.
    for (const int width : {799, 800}) {
        const QByteArray layout = width < 800 ? "mobile " : "desktop ";
        QTest::newRow(layout + "execute")
            << width << Option::execute << QStringLiteral("serverChooser");
        QTest::newRow(layout + "edit")
            << width << Option::edit << QStringLiteral("addShortcutScreen");
        QTest::newRow(layout + "delete")
            << width << Option::remove << QStringLiteral("deletePrompt");
    }
}

void TestShortcutsScreen::optionsCloseBeforeTheirAction()
{
    QFETCH(int, width);
    QFETCH(Option, option);
    QFETCH(QString, opened);
    ShortcutScreens f;
    // A stored server makes Execute open the chooser rather than the no-servers prompt.
    f.addServer(QStringLiteral("s1"), QStringLiteral("web-01"), QStringLiteral("10.0.0.4"));
    const auto shortcut = f.addStored(QStringLiteral("Uptime"), QStringLiteral("System"));
    ui::ShortcutsScreen &screen = f.open(width);
    screen.openOptions(shortcut);
    auto *options = f.shown<ui::ShortcutOptions>();
    QVERIFY(options);
    const QStringList titles{"Execute", "Edit", "Duplicate", "Delete"};
    const QStringList subtitles{"Run this command on a server",
                                "Modify command or name",
                                "Create a copy of this command",
                                "Remove this command permanently"};
    const QList<Option> all{Option::execute, Option::edit, Option::duplicate, Option::remove};
    // The four tiles keep a fixed order, each with its own title and subtitle.
    for (int i = 0; i < all.size(); ++i) {
        ui::PressableCard *tile = options->tile(all[i]);
        QCOMPARE(tile->findChild<QLabel *>(QStringLiteral("optionTitle"))->text(), titles[i]);
        QCOMPARE(tile->findChild<QLabel *>(QStringLiteral("optionSubtitle"))->text(), subtitles[i]);
    }
    tap(options->tile(option));
    QVERIFY(!options->isVisible());
    QDialog *next = nullptr;
    // The last visible dialog is taken as the one opened after the options closed.
    for (QDialog *dialog : f.window->findChildren<QDialog *>()) {
        if (dialog->isVisible())
            next = dialog;
    }
    QVERIFY(next);
    QCOMPARE(next->objectName(), opened);
    if (auto *chooser = qobject_cast<ui::ServerChooser *>(next))
        QCOMPARE(chooser->placement(),
                 width < 800 ? ui::OverlayDialog::Placement::bottomSheet
                             : ui::OverlayDialog::Placement::centered);
}

void TestShortcutsScreen::runWithoutServersOffersToAddOne()
{
    ShortcutScreens f;
    const auto shortcut = f.addStored(QStringLiteral("Uptime"), QStringLiteral("System"));
    ui::ShortcutsScreen &screen = f.open(900);
    // The first pass cancels and the second adds. Only the Add Server press navigates, which gives
    // exactly one "to" step.
    for (const bool add : {false, true}) {
        tap(cardNamed(screen, shortcut.name)->runButton());
        auto *prompt = f.shown<ui::DestructivePrompt>();
        QVERIFY(prompt);
        QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("No Servers Available"));
        QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(),
                 QStringLiteral("Please add a server before executing commands."));
        QCOMPARE(prompt->confirmButton()->text(), QStringLiteral("Add Server"));
        tap(add ? prompt->confirmButton() : prompt->cancelButton());
        QVERIFY(!prompt->isVisible());
    }
    QCOMPARE(f.navigator.steps.size(), 1);
    QCOMPARE(f.navigator.steps.first().kind, QStringLiteral("to"));
    QCOMPARE(f.navigator.steps.first().route, core::routes::addServer);
    QVERIFY(!f.shown<ui::RunningDialog>());
}

void TestShortcutsScreen::runAsksForAServer()
{
    ShortcutScreens f;
    f.addServer(QStringLiteral("s1"), QStringLiteral("web-01"), QStringLiteral("10.0.0.4"));
    f.addServer(QStringLiteral("s2"), QStringLiteral("db"), QStringLiteral("db.example.com"));
    const auto shortcut = f.addStored(QStringLiteral("Uptime"), QStringLiteral("System"));
    ui::ShortcutsScreen &screen = f.open(900);
    tap(cardNamed(screen, shortcut.name)); // a tap on the card runs it too
    auto *chooser = f.shown<ui::ServerChooser>();
    QVERIFY(chooser);
    QCOMPARE(chooser->title(), QStringLiteral("Execute: Uptime"));
    // Both servers are listed in the order they were stored. The address reads user@host, with the
    // fixture's user.
    QCOMPARE(chooser->entries().size(), 2);
    QCOMPARE(chooser->entries()[1]->findChild<QLabel *>(QStringLiteral("serverAddress"))->text(),
             QStringLiteral("admin@db.example.com"));
    // Leaving the chooser runs nothing.
    chooser->reject();
    // The 20 ms wait would let a queued run open its running dialog if rejecting the chooser had
    // started one.
    QTest::qWait(20);
    QVERIFY(!f.shown<ui::RunningDialog>());
}

void TestShortcutsScreen::exportOfNothingIsAnEmptyArray()
{
    ShortcutScreens f;
    ui::ShortcutsScreen &screen = f.open(900);
    screen.exportAction()->trigger();
    auto *dialog = f.shown<ui::ExportShortcutsDialog>();
    QVERIFY(dialog);
    // With nothing stored the export is "[]". Copying closes the dialog, fills the clipboard and
    // confirms with a toast.
    QCOMPARE(dialog->text(), QStringLiteral("[]"));
    tap(dialog->copyButton());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.clipboard.content, QStringLiteral("[]"));
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|JSON copied to clipboard"));
}

void TestShortcutsScreen::exportImportRoundTrip()
{
    ShortcutScreens from;
    from.addStored(QStringLiteral("pull"), QStringLiteral("Git"), QStringLiteral("git pull"));
    from.addStored(QStringLiteral("ps"),
                   QStringLiteral("Docker"),
                   QStringLiteral("docker ps\n--all"),
                   QStringLiteral("every container"));
    ui::ShortcutsScreen &source = from.open(900);
    source.exportAction()->trigger();
    auto *exported = from.shown<ui::ExportShortcutsDialog>();
    tap(exported->copyButton());
    const QString text = from.clipboard.content;
    // The copied text is exactly the controller's export.
    QCOMPARE(text, from.controller->exportShortcuts());

    ShortcutScreens to;
    // The target's clock is an hour ahead of the source's.
    to.clock->advance(3600 * 1000);
    to.addStored(QStringLiteral("mine"), QStringLiteral("Git"));
    ui::ShortcutsScreen &target = to.open(900);
    target.importAction()->trigger();
    auto *import = to.shown<ui::ImportShortcutsDialog>();
    QVERIFY(import);
    import->editor()->setPlainText(text);
    tap(import->importButton());
    QVERIFY(!import->isVisible());
    QTRY_COMPARE(to.toaster.last(), QStringLiteral("Success|Shortcuts imported successfully"));
    // Imports go after the existing shortcuts, so "pull" follows "mine" under Git.
    QCOMPARE(shownList(target), (QStringList{"Git(2)", "mine", "pull", "Docker(1)", "ps"}));
    // mid(1) skips "mine". The rest must equal the source list field for field.
    QCOMPARE(to.controller->shortcuts().mid(1), from.controller->shortcuts());

    // Cancel leaves everything as it was.
    target.importAction()->trigger();
    import = to.shown<ui::ImportShortcutsDialog>();
    import->editor()->setPlainText(text);
    const int toasts = int(to.toaster.toasts.size());
    tap(import->cancelButton());
    QVERIFY(!import->isVisible());
    QTest::qWait(20);
    // Cancel adds no toast, and the 20 ms wait lets any late import show up.
    QCOMPARE(to.toaster.toasts.size(), toasts);
}

void TestShortcutsScreen::badImportIsReported()
{
    ShortcutScreens f;
    ui::ShortcutsScreen &screen = f.open(900);
    screen.importAction()->trigger();
    auto *import = f.shown<ui::ImportShortcutsDialog>();
    import->editor()->setPlainText(QStringLiteral("[{\"name\": \"half a record\"}]"));
    tap(import->importButton());
    QTRY_VERIFY(!f.toaster.toasts.isEmpty());
    QCOMPARE(f.toaster.toasts.last().title, QStringLiteral("Error"));
    QVERIFY(f.storedNames().isEmpty());
    QCOMPARE(screen.body(), ui::ShortcutsScreen::Body::empty);
}

void TestShortcutsScreen::resultDialogTellsHowTheRunEnded_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<bool>("truncated");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("status");
    QTest::newRow("output") << true << QStringLiteral("OK\n") << 0 << false << false
                            << QStringLiteral("Command Executed") << QStringLiteral("OK\n")
                            << QStringLiteral("Exit status: 0");
    QTest::newRow("no output") << true << QString() << 0 << false << false
                               << QStringLiteral("Command Executed")
                               << QStringLiteral("✓ Command completed successfully")
                               << QStringLiteral("Exit status: 0");
    QTest::newRow("failing exit status keeps its output")
        << false << QStringLiteral("Job for nginx.service failed.\n") << 1 << false << false
        << QStringLiteral("Execution Failed") << QStringLiteral("Job for nginx.service failed.\n")
        << QStringLiteral("Exit status: 1");
    // An exit status of -1 gives an empty status line. The same -1 with cancelled set gives
    // "Cancelled" instead.
    QTest::newRow("not run at all")
        << false << QString() << -1 << false << false << QStringLiteral("Execution Failed")
        << QStringLiteral("✗ Command failed") << QString();
    QTest::newRow("cancelled") << false << QString() << -1 << false << true
                               << QStringLiteral("Execution Failed")
                               << QStringLiteral("✗ Command failed") << QStringLiteral("Cancelled");
    // Truncated output is shown as given, plus the cut note.
    QTest::newRow("cut output") << true << QStringLiteral("y\ny\n") << 0 << true << false
                                << QStringLiteral("Command Executed") << QStringLiteral("y\ny\n")
                                << QStringLiteral("Exit status: 0");
}

void TestShortcutsScreen::resultDialogTellsHowTheRunEnded()
{
    QFETCH(bool, success);
    QFETCH(QString, output);
    QFETCH(int, exitStatus);
    QFETCH(bool, truncated);
    QFETCH(bool, cancelled);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QFETCH(QString, status);
    ShortcutScreens f;
    f.open(900);
    core::ShortcutController::CommandResult result;
    result.success = success;
    result.output = output;
    result.exitStatus = exitStatus;
    result.truncated = truncated;
    result.cancelled = cancelled;
    // The result is built by hand and the dialog uses the desktop layout, so no real run is
    // involved.
    ui::CommandResultDialog dialog(
        *f.screen, QStringLiteral("Restart"), result, true, f.clipboard, f.toaster);
    dialog.present();
    QCOMPARE(dialog.title(), title);
    QCOMPARE(dialog.shownText(), shown);
    // What is shown is read over the accessibility bus as well: the output as text, the line
    // shown in its place by its name.
    if (output.isEmpty()) {
        // Empty output has no output view at all. Its replacement line carries the shown text as
        // its accessible name.
        QVERIFY(!dialog.outputView());
        auto *line = dialog.findChild<QLabel *>(QStringLiteral("emptyOutput"));
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name), shown);
    } else {
        QAccessibleInterface *accessible
            = QAccessible::queryAccessibleInterface(dialog.outputView());
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Output"));
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        // Line breaks may come as paragraph separators, as a text cursor gives them.
        QCOMPARE(text->text(0, text->characterCount()).replace(QChar::ParagraphSeparator, u'\n'),
                 output);
    }
    QCOMPARE(dialog.statusText(), status);
    // A note appears exactly when the output was truncated.
    QCOMPARE(dialog.noteText().isEmpty(), !truncated);
    if (truncated)
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("cutNote"))->isVisible());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("outputLabel")) != nullptr,
             !output.isEmpty());
    // A failure is never painted in the success colour.
    const QString copyStyle = dialog.copyButton()->styleSheet();
    const ui::ThemeColors colors = ui::ThemeColors::of(dialog);
    // The copy button's style holds the green accent on success and the red accent on failure,
    // never both.
    QCOMPARE(copyStyle.contains(ui::accentColor(ui::Accent::green, colors).name()), success);
    QCOMPARE(copyStyle.contains(ui::accentColor(ui::Accent::red, colors).name()), !success);
}

void TestShortcutsScreen::copyOutputClosesThenConfirms()
{
    ShortcutScreens f;
    f.open(900);
    core::ShortcutController::CommandResult result;
    result.success = true;
    result.output = QStringLiteral("42 files\n");
    result.exitStatus = 0;
    // The dialog uses the mobile layout here.
    ui::CommandResultDialog dialog(
        *f.screen, QStringLiteral("Count"), result, false, f.clipboard, f.toaster);
    dialog.present();
    QVERIFY(dialog.isVisible());
    tap(dialog.copyButton());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(f.clipboard.content, QStringLiteral("42 files\n"));
    QCOMPARE(f.toaster.last(), QStringLiteral("Copied|Output copied to clipboard"));

    // Presenting the same dialog again and closing it raises no second toast.
    dialog.present();
    tap(dialog.closeButton());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(f.toaster.toasts.size(), 1);
}

void TestShortcutsScreen::runningDialogEndsOnlyThroughCancel()
{
    ShortcutScreens f;
    f.open(900);
    ui::RunningDialog dialog(*f.screen, QStringLiteral("Tail log"));
    QSignalSpy cancels(&dialog, &ui::RunningDialog::cancelRequested);
    dialog.present();
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("runningTitle"))->text(),
             QStringLiteral("Running \"Tail log\""));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("runningLine"))->text(),
             QStringLiteral("Executing command on server..."));
    // A click at (3,3) lands on the scrim and is ignored.
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(3, 3)); // on the scrim
    QVERIFY(dialog.isVisible());
    QCOMPARE(cancels.size(), 0);
    // Escape asks for a cancel once but keeps the dialog open until finish().
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(cancels.size(), 1);
    tap(dialog.cancelButton()); // asked already: once is enough
    QCOMPARE(cancels.size(), 1);
    dialog.finish();
    QVERIFY(!dialog.isVisible());
}

void TestShortcutsScreen::formClosesItselfNotTheToast()
{
    ShortcutScreens f;
    ui::ShortcutsScreen &screen = f.open(900);
    tap(screen.addButton());
    auto *form = f.shown<ui::AddShortcutScreen>();
    // A toast is still up from before, as after a duplicate.
    f.toaster.showing = true;
    Ending saved(form);
    fillAndSave(*form, QStringLiteral("who"), QStringLiteral("whoami"));
    QTRY_VERIFY(saved.ended());
    QCOMPARE(saved.result(), int(QDialog::Accepted));
    // No dismissal and no navigation step: the form ended only through its own finished signal.
    QCOMPARE(f.toaster.dismissals, 0);
    QVERIFY(f.navigator.steps.isEmpty());
    QCOMPARE(f.storedNames(), QStringList{"who"});

    // Its back button closes the form and nothing else either.
    tap(screen.addButton());
    form = f.shown<ui::AddShortcutScreen>();
    Ending left(form);
    tap(form->backButton());
    QVERIFY(left.ended());
    QCOMPARE(left.result(), int(QDialog::Rejected));
    QCOMPARE(f.toaster.dismissals, 0);
    QVERIFY(f.navigator.steps.isEmpty());
}

void TestShortcutsScreen::secondPressSavesNoDuplicate()
{
    ShortcutScreens f;
    ui::ShortcutsScreen &screen = f.open(900);
    tap(screen.addButton());
    auto *form = f.shown<ui::AddShortcutScreen>();
    form->nameField()->setText(QStringLiteral("who"));
    form->commandField()->setPlainText(QStringLiteral("whoami"));
    Ending ending(form);
    // Return in the name field starts the save, and isSaving is already true when keyClick
    // returns.
    QTest::keyClick(form->nameField(), Qt::Key_Return);
    QVERIFY(form->isSaving());
    // The tap and the direct save() both happen while the first save runs. The task from save() is
    // awaited too, and only one record may result.
    tap(form->saveButton());
    auto again = form->save();
    QTRY_VERIFY(ending.ended());
    awaitTask(std::move(again));
    QTest::qWait(50);
    QCOMPARE(f.storedNames(), QStringList{"who"});
    QCOMPARE(f.controller->shortcuts().size(), 1);
}

void TestShortcutsScreen::slowSaveClosesNothingLater()
{
    FakeBackend backend;
    // The backend never answers this request, so the save waits until its timeout.
    backend.neverAnswer(QStringLiteral("POST /api/user-data"));
    ShortcutScreens f(&backend);
    // Home and shortcuts are on the navigator stack, so a late navigation back would show up in
    // steps or in the stack size.
    f.navigator.stack = {{core::routes::home, {}}, {core::routes::shortcuts, {}}};
    ui::ShortcutsScreen &screen = f.open(900);
    tap(screen.addButton());
    auto *form = f.shown<ui::AddShortcutScreen>();
    Ending ending(form);
    fillAndSave(*form, QStringLiteral("who"), QStringLiteral("whoami"));
    QTRY_VERIFY(form->isSaving());
    // The user gives up waiting and goes on with something else.
    tap(form->backButton());
    // Leaving mid-save finishes the form as Rejected at once.
    QCOMPARE(ending.result(), int(QDialog::Rejected));
    tap(screen.searchButton());
    auto *search = f.shown<ui::ShortcutSearchDialog>();
    QVERIFY(search);

    // The backend times out; the record was kept locally all along.
    QTRY_VERIFY_WITH_TIMEOUT(!f.controller->isLoading(), 10000);
    QCOMPARE(f.toaster.last(), QStringLiteral("Success|Shortcut added successfully"));
    QVERIFY(search->isVisible());
    QCOMPARE(ending.result(), int(QDialog::Rejected));
    QVERIFY(f.navigator.steps.isEmpty());
    QCOMPARE(f.navigator.stack.size(), 2);
    QCOMPARE(shownList(screen), (QStringList{"General(1)", "who"}));
}

void TestShortcutsScreen::everyControlHasAName()
{
    ShortcutScreens f;
    f.addServer(QStringLiteral("s1"), QStringLiteral("web-01"), QStringLiteral("10.0.0.4"));
    const auto shortcut = f.addStored(QStringLiteral("Uptime"), QStringLiteral("System"));
    ui::ShortcutsScreen &screen = f.open(900);
    QCOMPARE(unnamedButtons(screen), QStringList{});
    // Each visible dialog is checked and then rejected, so the next open starts with none showing.
    // A QVERIFY failure is recorded, but it returns only from the lambda, so the later checks
    // still run.
    const auto check = [&f](const char *what) {
        for (QDialog *dialog : f.window->findChildren<QDialog *>()) {
            if (!dialog->isVisible())
                continue;
            const QStringList unnamed = unnamedButtons(*dialog);
            if (!unnamed.isEmpty())
                qWarning() << what << unnamed;
            QVERIFY(unnamed.isEmpty());
            dialog->reject();
        }
    };
    screen.openOptions(shortcut);
    check("options");
    screen.run(shortcut);
    check("chooser");
    screen.openSearch();
    f.shown<ui::ShortcutSearchDialog>()->field()->setText(QStringLiteral("up"));
    check("search");
    screen.openEdit(shortcut);
    check("form");
    screen.openExport();
    check("export");
    screen.openImport();
    check("import");
    screen.askDelete(shortcut);
    check("delete");
    core::ShortcutController::CommandResult result;
    // A default-constructed result is enough to build the dialog's buttons.
    ui::CommandResultDialog resultDialog(
        *f.screen, shortcut.name, result, true, f.clipboard, f.toaster);
    resultDialog.present();
    check("result");
    // Form fields are announced by their labels.
    screen.openAdd();
    auto *form = f.shown<ui::AddShortcutScreen>();
    // Each field's accessible name equals its label text.
    QCOMPARE(form->nameField()->accessibleName(), QStringLiteral("Shortcut Name"));
    QCOMPARE(form->commandField()->accessibleName(), QStringLiteral("Command"));
    QCOMPARE(form->categoryField()->accessibleName(), QStringLiteral("Category"));
    QCOMPARE(form->descriptionField()->accessibleName(), QStringLiteral("Description (Optional)"));
}

CORVANE_TEST_MAIN(TestShortcutsScreen)
#include "tst_shortcuts_screen.moc"
