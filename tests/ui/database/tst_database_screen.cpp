// The database page offscreen, driven through its widgets against a controller on a fake
// server: which layout each width shows, the login form, the desktop tree, toolbar and status
// bar, the query page's slot, the dialogs and what assistive technology sees. The data grid
// and structure view are tested in tst_database_grid, the narrow layout's pages in
// tst_database_narrow.
#include "core/app/service_registry.h"
#include "core/database/app_tab_controller.h"
#include "database_screen_fixture.h"
#include "support/test_main.h"
#include "support/unnamed_buttons.h"
#include "ui/database/connection_form.h"
#include "ui/database/data_grid.h"
#include "ui/database/database_chip.h"
#include "ui/database/database_desktop_view.h"
#include "ui/database/database_narrow_view.h"
#include "ui/database/database_tree.h"
#include "ui/database/database_tree_row.h"
#include "ui/database/expandable_record_card.h"
#include "ui/database/filter_panel.h"
#include "ui/database/grid_action_bar.h"
#include "ui/database/main_toolbar.h"
#include "ui/database/narrow_data_page.h"
#include "ui/database/narrow_databases_page.h"
#include "ui/database/narrow_list_entry.h"
#include "ui/database/narrow_tables_page.h"
#include "ui/database/pagination_bar.h"
#include "ui/database/question_prompt.h"
#include "ui/database/sql_rows_model.h"
#include "ui/database/structure_view.h"
#include "ui/database/widget_database_dialogs.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/glyph_button.h"
#include "ui/widgets/name_dialog.h"
#include "ui/widgets/nav_item.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/search_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolTip>

using namespace corvane;
using core::AppTabController;
using core::DatabaseConnection;
using test::awaitTask;
using test::DatabaseStage;

namespace {

// The three layouts the screen can show. It serves as a data column in the width tests, which is
// why it is registered with Q_DECLARE_METATYPE below.
enum class Layout { form, desktop, narrow };

// Folds the screen's two booleans into one comparable value. Desktop is checked before narrow, and
// the form is whatever is left when neither is shown, so a test can compare a single Layout
// instead of two flags.
Layout shownLayout(const ui::DatabaseScreen &screen)
{
    if (screen.showsDesktop())
        return Layout::desktop;
    if (screen.showsNarrow())
        return Layout::narrow;
    return Layout::form;
}

// Flattens the tree into strings so one comparison pins both order and nesting. Each table row is
// prefixed with two spaces, so an expanded database reads as "shop" followed by "  orders", while
// database rows carry no prefix.
QStringList rowNames(const ui::DatabaseTree &tree)
{
    QStringList names;
    for (const ui::DatabaseTreeRow *row : tree.rows())
        names << (row->kind() == ui::DatabaseTreeRow::Kind::table ? QStringLiteral("  ")
                                                                  : QString())
                     + row->name();
    return names;
}

// Polls for up to 3000 ms until some child of type T is visible, because dialogs open after the
// click returns. If several are visible, the last one in findChildren order wins. On timeout it
// returns nullptr, which the callers check, so qWaitFor's result is discarded.
template<class T>
T *visibleDialog(QWidget &window)
{
    T *found = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (T *candidate : window.findChildren<T *>()) {
                if (candidate->isVisible())
                    found = candidate;
            }
            return found != nullptr;
        },
        3000));
    return found;
}

} // namespace

// Required so that QTest::addColumn<Layout> and QFETCH can carry the enum through the data table.
Q_DECLARE_METATYPE(Layout)

class TestDatabaseScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The theme is applied once, in light mode, for the whole test case. m_theme keeps the applier
    // alive so every test function runs styled.
    void initTestCase()
    {
        m_theme = std::make_unique<ui::ThemeApplier>(*qApp);
        m_theme->apply(core::ThemeController::ThemeMode::light);
    }

    // --- Which layout ---------------------------------------------------------------------

    void layoutFollowsWidth_data()
    {
        // The rows pin the threshold from both sides: 1024 is still narrow and 1025 is already
        // desktop. Without a login, the form is expected at any width.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<Layout>("layout");
        QTest::newRow("form on a phone") << 400 << false << Layout::form;
        QTest::newRow("form on a wide window") << 1600 << false << Layout::form;
        QTest::newRow("phone") << 400 << true << Layout::narrow;
        QTest::newRow("exactly 1024 is narrow") << 1024 << true << Layout::narrow;
        QTest::newRow("1025 is desktop") << 1025 << true << Layout::desktop;
        QTest::newRow("wide") << 1600 << true << Layout::desktop;
    }
    void layoutFollowsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, connected);
        QFETCH(Layout, layout);
        DatabaseStage stage(width);
        // Before login, every width shows the form, so only the post-login comparison depends on
        // the row.
        QCOMPARE(shownLayout(*stage.screen), Layout::form);
        if (connected)
            stage.login();
        // Confirms the screen really took the requested width, so the layout check is made at the
        // size the row names.
        QCOMPARE(stage.screen->width(), width);
        QCOMPARE(shownLayout(*stage.screen), layout);
    }

    void resizingAcrossTheThresholdKeepsTheBrowserState()
    {
        DatabaseStage stage(1025);
        stage.openTable();
        // Moving to the second page must survive the width changes. With 45 rows at 20 per page,
        // page 2 holds rows 21 to 40, hence "Page 2", 20 cards and later "21 - 40 of 45".
        awaitTask(stage.controller->nextPage());
        ui::DatabaseDesktopView *desktop = stage.screen->desktopView();
        // The filter lives in the controller, not the widget. Typing "sh" leaves only "shop", and
        // the same text must then appear in the narrow databases page's search field.
        desktop->tree()->filterField()->setText(QStringLiteral("sh"));
        QCOMPARE(stage.controller->filteredDatabases(), QStringList{"shop"});

        stage.setWidth(1024);
        QCOMPARE(shownLayout(*stage.screen), Layout::narrow);
        ui::DatabaseNarrowView *narrow = stage.screen->narrowView();
        QCOMPARE(narrow->title()->text(), QStringLiteral("shop"));
        QCOMPARE(narrow->databasesPage()->searchField()->text(), QStringLiteral("sh"));
        narrow->navItem(AppTabController::data)->click();
        QCOMPARE(narrow->currentPage(), narrow->dataPage());
        QCOMPARE(narrow->dataPage()->pageLabel()->text(), QStringLiteral("Page 2"));
        QCOMPARE(narrow->dataPage()->cards().size(), 20);

        // Clearing the filter in the narrow view must also empty the desktop tree's filter once
        // the desktop layout is back.
        narrow->databasesPage()->searchField()->setText(QString());
        stage.setWidth(1300);
        QCOMPARE(shownLayout(*stage.screen), Layout::desktop);
        // The desktop view is kept across the round trip rather than rebuilt, so the same pointer
        // comes back.
        QCOMPARE(stage.screen->desktopView(), desktop);
        QCOMPARE(desktop->tree()->filterField()->text(), QString());
        QCOMPARE(desktop->dataGrid()->paginationBar()->pageInfo()->text(),
                 QStringLiteral("21 - 40 of 45"));
        // The orders row may not be present in the tree at this point; if it is, it must be the
        // highlighted one.
        QVERIFY(desktop->tree()->tableRow(QStringLiteral("orders")) == nullptr
                || desktop->tree()->tableRow(QStringLiteral("orders"))->isHighlighted());
    }

    // --- Connection form ------------------------------------------------------------------

    void formSubmitsTheTypedConnection_data()
    {
        // Only a plain decimal number, after trimming spaces, is submitted; anything else falls
        // back to 3306. For example, "33a6" gives 3306, not 33, and "0xCEA" is not read as
        // hexadecimal.
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("submitted");
        QTest::newRow("default port") << "3306" << 3306;
        QTest::newRow("another port") << "3307" << 3307;
        QTest::newRow("spaces around") << " 3310 " << 3310;
        QTest::newRow("letters") << "33a6" << 3306;
        QTest::newRow("only letters") << "mysql" << 3306;
        QTest::newRow("empty") << "" << 3306;
        QTest::newRow("hexadecimal is not decimal") << "0xCEA" << 3306;
    }
    void formSubmitsTheTypedConnection()
    {
        QFETCH(QString, port);
        QFETCH(int, submitted);
        DatabaseStage stage(1100);
        ui::ConnectionForm *form = stage.screen->form();
        // The form opens prefilled with a host and the default port 3306.
        QCOMPARE(form->hostField()->text(), QStringLiteral("db.example.org"));
        QCOMPARE(form->portField()->text(), QStringLiteral("3306"));
        form->hostField()->setText(QStringLiteral("127.0.0.1"));
        form->portField()->setText(port);
        form->usernameField()->setText(QStringLiteral("app"));
        form->passwordField()->setText(QStringLiteral("s3cret"));
        // The database field's text is not part of the submitted DatabaseConnection, which the
        // comparison below builds from four values only.
        form->databaseField()->setText(QStringLiteral("ignored"));
        QTest::mouseClick(form->connectButton(), Qt::LeftButton);
        // Connecting is asynchronous, so the state is polled rather than checked right after the
        // click.
        QTRY_VERIFY(stage.controller->isConnected());
        QCOMPARE(*stage.controller->currentConnection(),
                 (DatabaseConnection{"127.0.0.1", submitted, "app", "s3cret"}));
        QTRY_COMPARE(shownLayout(*stage.screen), Layout::desktop);
    }

    void formTextsHintsAndNames()
    {
        DatabaseStage stage(400);
        ui::ConnectionForm *form = stage.screen->form();
        // Each entry pairs a field with its caption text and its placeholder hint; the caption
        // doubles as the accessible name.
        const QList<std::tuple<QLineEdit *, QString, QString>> fields{
            {form->hostField(), "Host", "localhost or IP address"},
            {form->portField(), "Port", "3306"},
            {form->usernameField(), "Username", "root"},
            {form->passwordField(), "Password", "••••••••"},
            {form->databaseField(), "Database", "Optional"}};
        for (const auto &[field, label, hint] : fields) {
            QCOMPARE(field->placeholderText(), hint);
            QCOMPARE(field->accessibleName(), label);
            // A field counts as labelled only if some QLabel both names it as its buddy and shows
            // exactly the caption text.
            bool labelled = false;
            for (QLabel *caption : form->findChildren<QLabel *>())
                labelled = labelled || (caption->buddy() == field && caption->text() == label);
            QVERIFY2(labelled, qPrintable(label));
        }
        QCOMPARE(form->passwordField()->echoMode(), QLineEdit::Password);
        QVERIFY(!form->findChild<QLabel *>(QStringLiteral("connectionTitle"))->text().isEmpty());
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("connectionTitle"))->text(),
                 QStringLiteral("MySQL Connection"));
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("connectionSubtitle"))->text(),
                 QStringLiteral("Enter your database credentials"));
        // A phone's window narrows the card; a wide one gives it its full width.
        QVERIFY(form->card()->width() <= 400);
        // At 1100 wide the card reaches its fixed cardWidth. QTRY is used because the relayout
        // after the resize is not immediate.
        stage.setWidth(1100);
        QTRY_COMPARE(form->card()->width(), ui::ConnectionForm::cardWidth);
        // The form must leave nothing listed by unnamedButtons, so its buttons are reachable by
        // assistive technology.
        QCOMPARE(test::unnamedButtons(*stage.screen), QStringList{});
    }

    void connectWaitsWithARingAndCancelLeaves()
    {
        DatabaseStage stage(1100);
        ui::ConnectionForm *form = stage.screen->form();
        // Holding the probe query keeps the connect pending, so the loading state can be
        // inspected. Releasing it lets the connect finish.
        stage.session->hold(QStringLiteral("SELECT 1 as test"));
        QTest::mouseClick(form->connectButton(), Qt::LeftButton);
        QVERIFY(stage.controller->isLoading());
        QVERIFY(!form->connectButton()->isEnabled());
        // While loading, the button is disabled and loses its text, and the ring shows in its
        // place.
        QVERIFY(form->connectButton()->text().isEmpty());
        QVERIFY(form->findChild<ui::ProgressRing *>()->isVisible());
        stage.session->release(QStringLiteral("SELECT 1 as test"));
        QTRY_VERIFY(!stage.controller->isLoading());
        QCOMPARE(stage.screen->form()->connectButton()->text(), QStringLiteral("Connect"));

        // A fresh stage checks Cancel on its own: it records exactly one navigator step, a "back",
        // without connecting.
        DatabaseStage other(1100);
        QTest::mouseClick(other.screen->form()->cancelButton(), Qt::LeftButton);
        QCOMPARE(other.navigator.steps.size(), 1);
        QCOMPARE(other.navigator.steps.first().kind, QStringLiteral("back"));
    }

    // --- Desktop tree, toolbar and status bar ---------------------------------------------

    void treeListsFiltersAndSizesTables()
    {
        DatabaseStage stage(1280);
        stage.login();
        ui::DatabaseTree *tree = stage.screen->desktopView()->tree();
        // After login, three databases are listed and all are collapsed. The footer reads "Not
        // connected" until a database is picked.
        QCOMPARE(rowNames(*tree), (QStringList{"information_schema", "shop", "Sales"}));
        QCOMPARE(tree->footer()->text(), QStringLiteral("Not connected"));

        // The filter ignores case: "SA" matches only "Sales". keyClicks then appends "x", making
        // "SAx", which matches nothing and switches to the empty state.
        QTest::keyClicks(tree->filterField(), QStringLiteral("SA"));
        QCOMPARE(rowNames(*tree), QStringList{"Sales"});
        QTest::keyClicks(tree->filterField(), QStringLiteral("x"));
        QVERIFY(tree->showsEmptyState());
        QCOMPARE(tree->emptyState()->title(), QStringLiteral("No databases found"));
        tree->filterField()->clear();
        QVERIFY(!tree->showsEmptyState());

        // Clicking shop expands it, and its five tables appear beneath it in the server's order.
        QTest::mouseClick(tree->databaseRow(QStringLiteral("shop")), Qt::LeftButton);
        QTRY_COMPARE(stage.controller->expandedDatabases(), QStringList{"shop"});
        QCOMPARE(rowNames(*tree),
                 (QStringList{"information_schema",
                              "shop",
                              "  orders",
                              "  users",
                              "  notes",
                              "  empty_log",
                              "  events",
                              "Sales"}));
        QVERIFY(tree->databaseRow(QStringLiteral("shop"))->isHighlighted());
        QCOMPARE(tree->footer()->text(), QStringLiteral("Database: shop"));
        // Sizes are shown with one decimal and a unit that scales, from KB up to MB.
        QCOMPARE(tree->tableRow(QStringLiteral("orders"))->sizeText(), QStringLiteral("16.0 KB"));
        QCOMPARE(tree->tableRow(QStringLiteral("users"))->sizeText(), QStringLiteral("1.5 KB"));
        QCOMPARE(tree->tableRow(QStringLiteral("notes"))->sizeText(), QStringLiteral("1.0 MB"));
        // No rows: no size, whatever the server says about its data pages.
        QCOMPARE(tree->tableRow(QStringLiteral("empty_log"))->sizeText(), QString());

        ui::MainToolbar *toolbar = stage.screen->desktopView()->toolbar();
        // The toolbar's table filter narrows only table rows and also ignores case. "ER" keeps
        // orders and users, while every database row stays listed.
        QTest::keyClicks(toolbar->tableFilter(), QStringLiteral("ER"));
        QCOMPARE(rowNames(*tree),
                 (QStringList{"information_schema", "shop", "  orders", "  users", "Sales"}));
        toolbar->tableFilter()->clear();

        // Selecting a table loads it asynchronously. Afterwards only that table's row is
        // highlighted, not the previously open one.
        QTest::mouseClick(tree->tableRow(QStringLiteral("users")), Qt::LeftButton);
        QTRY_COMPARE(stage.controller->pageState().selectedTable(), QStringLiteral("users"));
        QTRY_VERIFY(!stage.controller->isLoading());
        QVERIFY(tree->tableRow(QStringLiteral("users"))->isHighlighted());
        QVERIFY(!tree->tableRow(QStringLiteral("orders"))->isHighlighted());

        // Tapping the open database folds it away again.
        QTest::mouseClick(tree->databaseRow(QStringLiteral("shop")), Qt::LeftButton);
        QTRY_COMPARE(stage.controller->expandedDatabases(), QStringList{});
        QCOMPARE(rowNames(*tree), (QStringList{"information_schema", "shop", "Sales"}));
    }

    void toolbarAndStatusBarFollowTheSelection()
    {
        DatabaseStage stage(1280);
        stage.login();
        ui::DatabaseDesktopView *desktop = stage.screen->desktopView();
        ui::MainToolbar *toolbar = desktop->toolbar();
        // The connection chip shows host:port from login. The database and table chips do not
        // exist at all until something is selected, so they are null rather than hidden.
        QCOMPARE(toolbar->connectionChip()->text(), QStringLiteral("127.0.0.1:3306"));
        QVERIFY(toolbar->databaseChip() == nullptr);
        QVERIFY(toolbar->tableChip() == nullptr);
        QCOMPARE(desktop->statusText()->text(), QStringLiteral("Not connected"));
        // The row count stays hidden until a table is open, then shows the total, which is 45
        // here.
        QVERIFY(!desktop->statusRows()->isVisible());

        stage.openTable();
        QCOMPARE(toolbar->databaseChip()->text(), QStringLiteral("Database: shop"));
        QCOMPARE(toolbar->tableChip()->text(), QStringLiteral("Table: orders"));
        QCOMPARE(desktop->statusText()->text(), QStringLiteral("Database: shop"));
        QCOMPARE(desktop->statusRows()->text(), QStringLiteral("45 rows"));
        QVERIFY(desktop->statusRows()->isVisible());
        QCOMPARE(desktop->currentMainPage(), desktop->dataGrid());

        // The chips drive the controller's mainView: 2 is the query page, 0 the data grid, and 1
        // the structure view.
        QTest::mouseClick(toolbar->queryChip(), Qt::LeftButton);
        QCOMPARE(stage.controller->mainView(), 2);
        QCOMPARE(desktop->currentMainPage(), desktop->queryPage());
        QTest::mouseClick(toolbar->tableChip(), Qt::LeftButton);
        QCOMPARE(stage.controller->mainView(), 0);
        QCOMPARE(desktop->currentMainPage(), desktop->dataGrid());
        // Setting mainView on the controller directly also switches the page, so the view follows
        // the controller and not only its chips.
        stage.controller->setMainView(1);
        QCOMPARE(desktop->currentMainPage(), desktop->structureView());
    }

    // A second screen on the same controller receives a query page factory. The widget the factory
    // returns must become the desktop's query page, and the factory must receive that controller.
    void queryPageComesFromTheFactory()
    {
        DatabaseStage stage(1280);
        core::DatabaseController *given = nullptr;
        // This screen has no parent, so it is deleted by hand at the end of the test.
        auto *screen = new ui::DatabaseScreen(
            *stage.controller,
            ui::DatabaseScreen::Ports{stage.navigator, stage.toaster, nullptr},
            QString(),
            [&given](core::DatabaseController &controller, QWidget *parent) {
                given = &controller;
                auto *page = new QLabel(QStringLiteral("editor"), parent);
                page->setObjectName(QStringLiteral("pluggedEditor"));
                return page;
            });
        screen->resize(1280, 700);
        // The login goes through the stage's controller, and the extra screen follows it because
        // the two share that controller.
        stage.login();
        QVERIFY(screen->showsDesktop());
        QCOMPARE(given, stage.controller.get());
        QCOMPARE(screen->desktopView()->queryPage()->objectName(), QStringLiteral("pluggedEditor"));
        delete screen;
    }

    // --- Dialogs and names ----------------------------------------------------------------

    void createDatabaseDialog()
    {
        DatabaseStage stage(1280, true);
        stage.login();
        // The server is scripted to answer the create statement for "archive" with an empty reply,
        // so creating the database can complete.
        stage.session->reply(core::SchemaStatements::createDatabase(QStringLiteral("archive")),
                             QString());
        QTest::mouseClick(stage.screen->desktopView()->tree()->createButton(), Qt::LeftButton);
        // A QPointer lets the final check cope with the dialog being deleted when it closes, not
        // just hidden.
        QPointer<ui::NameDialog> dialog = visibleDialog<ui::NameDialog>(stage.window);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Create Database"));
        QCOMPARE(dialog->field()->placeholderText(), QStringLiteral("Enter database name"));
        QCOMPARE(dialog->field()->accessibleName(), QStringLiteral("Enter database name"));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Create"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        // A name of only spaces is rejected with a toast, and the dialog stays open so the user
        // can correct it.
        QTest::keyClicks(dialog->field(), QStringLiteral("   "));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(stage.toaster.toasts.size(), 1);
        QCOMPARE(stage.toaster.toasts.first().message,
                 QStringLiteral("Please enter a database name"));
        QVERIFY(dialog->isVisible());
        dialog->field()->setText(QStringLiteral("archive"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(stage.session->statements.contains(
            core::SchemaStatements::createDatabase(QStringLiteral("archive"))));
        // Once the statement has been sent, the dialog is either gone or hidden.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
    }

    void showAllQuestion_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("go ahead") << true;
        QTest::newRow("cancel") << false;
    }
    // The dialogs are exercised on a bare host widget with no screen or controller. confirm
    // returns a task that resolves to true on the confirm button and false on cancel.
    void showAllQuestion()
    {
        QFETCH(bool, agree);
        QWidget host;
        host.resize(900, 600);
        host.show();
        ui::WidgetDatabaseDialogs dialogs(host);
        auto asking = dialogs.confirm(QStringLiteral("Show all rows"),
                                      QStringLiteral("This table has 12000 rows."),
                                      QStringLiteral("Show all"),
                                      QStringLiteral("Cancel"));
        auto *prompt = visibleDialog<ui::QuestionPrompt>(host);
        QVERIFY(prompt);
        QCOMPARE(prompt->confirmButton()->text(), QStringLiteral("Show all"));
        QTest::mouseClick(agree ? prompt->confirmButton() : prompt->cancelButton(), Qt::LeftButton);
        QCOMPARE(test::awaitTask(std::move(asking)), agree);
    }

    void everyButtonHasAName_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1280;
        QTest::newRow("narrow") << 400;
    }
    // Both layouts are checked with the notes table open. In narrow, the first card is expanded so
    // the buttons inside it are inspected too.
    void everyButtonHasAName()
    {
        QFETCH(int, width);
        DatabaseStage stage(width);
        stage.openTable(QStringLiteral("notes"));
        if (stage.screen->narrowView())
            stage.screen->narrowView()->dataPage()->cards().first()->setExpanded(true);
        else
            awaitTask(stage.controller->selectTable(QStringLiteral("notes")));
        const QStringList unnamed = test::unnamedButtons(*stage.screen);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        // Every line edit and combo box also needs an accessible name, and a failure reports the
        // offending widget's objectName.
        for (QLineEdit *field : stage.screen->findChildren<QLineEdit *>())
            QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
        for (QComboBox *box : stage.screen->findChildren<QComboBox *>())
            QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(box->objectName()));
    }

private:
    // Owned by the test object, so the applied theme outlives each test function.
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

CORVANE_TEST_MAIN(TestDatabaseScreen)
#include "tst_database_screen.moc"
