// The database page offscreen, driven through its widgets against a controller on a fake
// server: which layout each width shows, the login form, the desktop tree, toolbar, grid,
// filter panel and paging, the narrow pages and record cards, the dialogs and what assistive
// technology sees.
#include "core/app/service_registry.h"
#include "core/database/app_tab_controller.h"
#include "database_screen_fixture.h"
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
#include "ui/files/name_dialog.h"
#include "ui/theme/theme_applier.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/glyph_button.h"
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
using core::Toast;
using test::awaitTask;
using test::DatabaseStage;

namespace {

enum class Layout { form, desktop, narrow };

Layout shownLayout(const ui::DatabaseScreen &screen)
{
    if (screen.showsDesktop())
        return Layout::desktop;
    if (screen.showsNarrow())
        return Layout::narrow;
    return Layout::form;
}

QStringList rowNames(const ui::DatabaseTree &tree)
{
    QStringList names;
    for (const ui::DatabaseTreeRow *row : tree.rows())
        names << (row->kind() == ui::DatabaseTreeRow::Kind::table ? QStringLiteral("  ")
                                                                  : QString())
                     + row->name();
    return names;
}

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

Q_DECLARE_METATYPE(Layout)

class TestDatabaseScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_theme = std::make_unique<ui::ThemeApplier>(*qApp);
        m_theme->apply(core::ThemeController::ThemeMode::light);
    }

    // --- Which layout ---------------------------------------------------------------------

    void layoutFollowsWidth_data()
    {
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
        QCOMPARE(shownLayout(*stage.screen), Layout::form);
        if (connected)
            stage.login();
        QCOMPARE(stage.screen->width(), width);
        QCOMPARE(shownLayout(*stage.screen), layout);
    }

    void resizingAcrossTheThresholdKeepsTheBrowserState()
    {
        DatabaseStage stage(1025);
        stage.openTable();
        awaitTask(stage.controller->nextPage());
        ui::DatabaseDesktopView *desktop = stage.screen->desktopView();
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

        narrow->databasesPage()->searchField()->setText(QString());
        stage.setWidth(1300);
        QCOMPARE(shownLayout(*stage.screen), Layout::desktop);
        QCOMPARE(stage.screen->desktopView(), desktop);
        QCOMPARE(desktop->tree()->filterField()->text(), QString());
        QCOMPARE(desktop->dataGrid()->paginationBar()->pageInfo()->text(),
                 QStringLiteral("21 - 40 of 45"));
        QVERIFY(desktop->tree()->tableRow(QStringLiteral("orders")) == nullptr
                || desktop->tree()->tableRow(QStringLiteral("orders"))->isHighlighted());
    }

    // --- Connection form ------------------------------------------------------------------

    void formSubmitsTheTypedConnection_data()
    {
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
        QCOMPARE(form->hostField()->text(), QStringLiteral("db.example.org"));
        QCOMPARE(form->portField()->text(), QStringLiteral("3306"));
        form->hostField()->setText(QStringLiteral("127.0.0.1"));
        form->portField()->setText(port);
        form->usernameField()->setText(QStringLiteral("app"));
        form->passwordField()->setText(QStringLiteral("s3cret"));
        form->databaseField()->setText(QStringLiteral("ignored"));
        QTest::mouseClick(form->connectButton(), Qt::LeftButton);
        QTRY_VERIFY(stage.controller->isConnected());
        QCOMPARE(*stage.controller->currentConnection(),
                 (DatabaseConnection{"127.0.0.1", submitted, "app", "s3cret"}));
        QTRY_COMPARE(shownLayout(*stage.screen), Layout::desktop);
    }

    void formTextsHintsAndNames()
    {
        DatabaseStage stage(400);
        ui::ConnectionForm *form = stage.screen->form();
        const QList<std::tuple<QLineEdit *, QString, QString>> fields{
            {form->hostField(), "Host", "localhost or IP address"},
            {form->portField(), "Port", "3306"},
            {form->usernameField(), "Username", "root"},
            {form->passwordField(), "Password", "••••••••"},
            {form->databaseField(), "Database", "Optional"}};
        for (const auto &[field, label, hint] : fields) {
            QCOMPARE(field->placeholderText(), hint);
            QCOMPARE(field->accessibleName(), label);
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
        stage.setWidth(1100);
        QTRY_COMPARE(form->card()->width(), ui::ConnectionForm::cardWidth);
        QCOMPARE(test::unnamedButtons(*stage.screen), QStringList{});
    }

    void connectWaitsWithARingAndCancelLeaves()
    {
        DatabaseStage stage(1100);
        ui::ConnectionForm *form = stage.screen->form();
        stage.session->hold(QStringLiteral("SELECT 1 as test"));
        QTest::mouseClick(form->connectButton(), Qt::LeftButton);
        QVERIFY(stage.controller->isLoading());
        QVERIFY(!form->connectButton()->isEnabled());
        QVERIFY(form->connectButton()->text().isEmpty());
        QVERIFY(form->findChild<ui::ProgressRing *>()->isVisible());
        stage.session->release(QStringLiteral("SELECT 1 as test"));
        QTRY_VERIFY(!stage.controller->isLoading());
        QCOMPARE(stage.screen->form()->connectButton()->text(), QStringLiteral("Connect"));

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
        QCOMPARE(rowNames(*tree), (QStringList{"information_schema", "shop", "Sales"}));
        QCOMPARE(tree->footer()->text(), QStringLiteral("Not connected"));

        QTest::keyClicks(tree->filterField(), QStringLiteral("SA"));
        QCOMPARE(rowNames(*tree), QStringList{"Sales"});
        QTest::keyClicks(tree->filterField(), QStringLiteral("x"));
        QVERIFY(tree->showsEmptyState());
        QCOMPARE(tree->emptyState()->title(), QStringLiteral("No databases found"));
        tree->filterField()->clear();
        QVERIFY(!tree->showsEmptyState());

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
        QCOMPARE(tree->tableRow(QStringLiteral("orders"))->sizeText(), QStringLiteral("16.0 KB"));
        QCOMPARE(tree->tableRow(QStringLiteral("users"))->sizeText(), QStringLiteral("1.5 KB"));
        QCOMPARE(tree->tableRow(QStringLiteral("notes"))->sizeText(), QStringLiteral("1.0 MB"));
        // No rows: no size, whatever the server says about its data pages.
        QCOMPARE(tree->tableRow(QStringLiteral("empty_log"))->sizeText(), QString());

        ui::MainToolbar *toolbar = stage.screen->desktopView()->toolbar();
        QTest::keyClicks(toolbar->tableFilter(), QStringLiteral("ER"));
        QCOMPARE(rowNames(*tree),
                 (QStringList{"information_schema", "shop", "  orders", "  users", "Sales"}));
        toolbar->tableFilter()->clear();

        QTest::mouseClick(tree->tableRow(QStringLiteral("users")), Qt::LeftButton);
        QTRY_COMPARE(stage.controller->selectedTable(), QStringLiteral("users"));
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
        QCOMPARE(toolbar->connectionChip()->text(), QStringLiteral("127.0.0.1:3306"));
        QVERIFY(toolbar->databaseChip() == nullptr);
        QVERIFY(toolbar->tableChip() == nullptr);
        QCOMPARE(desktop->statusText()->text(), QStringLiteral("Not connected"));
        QVERIFY(!desktop->statusRows()->isVisible());

        stage.openTable();
        QCOMPARE(toolbar->databaseChip()->text(), QStringLiteral("Database: shop"));
        QCOMPARE(toolbar->tableChip()->text(), QStringLiteral("Table: orders"));
        QCOMPARE(desktop->statusText()->text(), QStringLiteral("Database: shop"));
        QCOMPARE(desktop->statusRows()->text(), QStringLiteral("45 rows"));
        QVERIFY(desktop->statusRows()->isVisible());
        QCOMPARE(desktop->currentMainPage(), desktop->dataGrid());

        QTest::mouseClick(toolbar->queryChip(), Qt::LeftButton);
        QCOMPARE(stage.controller->mainView(), 2);
        QCOMPARE(desktop->currentMainPage(), desktop->queryPage());
        QTest::mouseClick(toolbar->tableChip(), Qt::LeftButton);
        QCOMPARE(stage.controller->mainView(), 0);
        QCOMPARE(desktop->currentMainPage(), desktop->dataGrid());
        stage.controller->setMainView(1);
        QCOMPARE(desktop->currentMainPage(), desktop->structureView());
    }

    void queryPageComesFromTheFactory()
    {
        DatabaseStage stage(1280);
        core::DatabaseController *given = nullptr;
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
        stage.login();
        QVERIFY(screen->showsDesktop());
        QCOMPARE(given, stage.controller.get());
        QCOMPARE(screen->desktopView()->queryPage()->objectName(), QStringLiteral("pluggedEditor"));
        delete screen;
    }

    // --- Data grid ------------------------------------------------------------------------

    void gridShowsCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("null");
        QTest::addColumn<bool>("json");
        QTest::newRow("JSON array folds") << 0 << "{...}" << false << true;
        QTest::newRow("broken JSON shows itself") << 1 << "[1,2" << false << false;
        QTest::newRow("NULL") << 2 << "NULL" << true << false;
        QTest::newRow("long text stays whole in the model")
            << 3
            << "A rather long note that goes on well past the width of its column so that it has "
               "to be cut"
            << false << false;
    }
    void gridShowsCells()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(bool, null);
        QFETCH(bool, json);
        DatabaseStage stage(1280);
        stage.openTable(QStringLiteral("notes"));
        ui::DataGrid *grid = stage.screen->desktopView()->dataGrid();
        QVERIFY(grid->showsTable());
        const QAbstractItemModel *model = grid->table()->model();
        QCOMPARE(model->columnCount(), 4);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("name"));
        QCOMPARE(model->index(row, 0).data().toString(), QString::number(row + 1));
        QCOMPARE(grid->table()->columnWidth(0), ui::DataGrid::numberColumnWidth);
        const QModelIndex cell = model->index(row, 2);
        QCOMPARE(cell.data().toString(), text);
        const ui::ThemeColors colors = ui::ThemeColors::of(*grid);
        const QVariant ink = cell.data(Qt::ForegroundRole);
        if (null)
            QCOMPARE(ink.value<QColor>(), colors.muted);
        else if (json)
            QCOMPARE(ink.value<QColor>(), colors.primary);
        else
            QVERIFY(!ink.isValid());
        QCOMPARE(!cell.data(Qt::DecorationRole).value<QIcon>().isNull(), json);
    }

    void gridIsOneViewWithUniformRowsAndBars()
    {
        DatabaseStage stage(1280);
        stage.openTable(QStringLiteral("events"));
        awaitTask(stage.controller->showAllRows());
        ui::DataGrid *grid = stage.screen->desktopView()->dataGrid();
        QTableView *table = grid->table();
        QCOMPARE(table->model()->rowCount(), 1234);
        // No widget per cell: the page's rows are painted by the one view.
        QVERIFY(table->findChildren<QLabel *>().isEmpty());
        QCOMPARE(table->indexWidget(table->model()->index(5, 1)), nullptr);
        QCOMPARE(table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(table->rowHeight(1000), ui::DataGrid::rowHeight);
        // The positions fit their column, four digits as well as one.
        QVERIFY(table->columnWidth(0)
                > table->fontMetrics().horizontalAdvance(QStringLiteral("1234")));
        QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(table->alternatingRowColors());
        QCOMPARE(table->textElideMode(), Qt::ElideRight);
        table->scrollToBottom();
        QCOMPARE(table->rowAt(table->viewport()->height() - 2), 1233);
    }

    void cellTapAndAddRecordAreReported()
    {
        DatabaseStage stage(1280);
        stage.openTable();
        QSignalSpy cells(stage.screen, &ui::DatabaseScreen::cellActivated);
        QSignalSpy adds(stage.screen, &ui::DatabaseScreen::addRecordRequested);
        QTableView *table = stage.screen->desktopView()->dataGrid()->table();
        const QRect name = table->visualRect(table->model()->index(3, 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, name.center());
        const QRect number = table->visualRect(table->model()->index(3, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, number.center());
        QCOMPARE(cells.size(), 1);
        QCOMPARE(cells.first().at(0).toInt(), 3);
        QCOMPARE(cells.first().at(1).toString(), QStringLiteral("name"));
        table->setCurrentIndex(table->model()->index(5, 3));
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells.last().at(0).toInt(), 5);
        QCOMPARE(cells.last().at(1).toString(), QStringLiteral("is_paid"));

        awaitTask(stage.controller->selectTable(QStringLiteral("empty_log")));
        ui::DataGrid *grid = stage.screen->desktopView()->dataGrid();
        QVERIFY(grid->showsEmptyState());
        QCOMPARE(grid->emptyState()->title(), QStringLiteral("No data in this table"));
        QVERIFY(!grid->paginationBar()->isVisible());
        QTest::mouseClick(grid->emptyState()->actionButton(), Qt::LeftButton);
        QCOMPARE(adds.size(), 1);
    }

    void actionBarNamesItsButtonsOnHover()
    {
        DatabaseStage stage(1280);
        stage.openTable();
        ui::GridActionBar *bar = stage.screen->desktopView()->dataGrid()->actionBar();
        const QList<std::pair<ui::GlyphButton *, QString>> buttons{
            {bar->previousButton(), "Previous"},
            {bar->nextButton(), "Next"},
            {bar->refreshButton(), "Refresh"},
            {bar->showAllButton(), "Show all"},
            {bar->filterButton(), "Filter"}};
        for (const auto &[button, name] : buttons) {
            QCOMPARE(button->accessibleName(), name);
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), button->mapToGlobal(QPointF(4, 4)));
            QCoreApplication::sendEvent(button, &enter);
            QTRY_COMPARE(QToolTip::text(), name);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
            QTRY_VERIFY(!QToolTip::isVisible());
        }
        // A press before the delay has run shows nothing.
        QEnterEvent enter(
            QPointF(4, 4), QPointF(4, 4), bar->nextButton()->mapToGlobal(QPointF(4, 4)));
        QCoreApplication::sendEvent(bar->nextButton(), &enter);
        QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
        QTest::qWait(2 * ui::GridActionBar::toolTipDelayMs);
        QVERIFY(!QToolTip::isVisible());
    }

    void pagingTextsAndButtons_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("first page") << 0 << "1 - 20 of 45" << false << true;
        QTest::newRow("second page") << 1 << "21 - 40 of 45" << true << true;
        QTest::newRow("third page is the last") << 2 << "41 - 45 of 45" << true << false;
    }
    void pagingTextsAndButtons()
    {
        QFETCH(int, page);
        QFETCH(QString, info);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        DatabaseStage stage(1280);
        stage.openTable();
        ui::DataGrid *grid = stage.screen->desktopView()->dataGrid();
        ui::PaginationBar *bar = grid->paginationBar();
        for (int i = 0; i < page; ++i) {
            QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
            QTRY_COMPARE(stage.controller->currentPage(), i + 1);
            QTRY_VERIFY(!stage.controller->isLoading());
        }
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->pageInfo()->text(), info);
        QCOMPARE(bar->pageNumber()->text(), QString::number(page + 1));
        QCOMPARE(bar->previousButton()->isEnabled(), previous);
        QCOMPARE(bar->nextButton()->isEnabled(), next);
        QVERIFY(bar->firstButton()->isEnabled());
        QVERIFY(bar->lastButton()->isEnabled());
        QCOMPARE(grid->actionBar()->previousButton()->isEnabled(), previous);
        QCOMPARE(grid->actionBar()->nextButton()->isEnabled(), next);
        QCOMPARE(grid->actionBar()->rowCount()->text(), QStringLiteral("45 rows"));
        QCOMPARE(bar->pageSizeBox()->currentText(), QStringLiteral("20 rows"));
    }

    void pageSizeBoxOffersSizesAndFallsBackAfterShowAll()
    {
        DatabaseStage stage(1280);
        stage.openTable(QStringLiteral("events"));
        ui::DataGrid *grid = stage.screen->desktopView()->dataGrid();
        QComboBox *sizes = grid->paginationBar()->pageSizeBox();
        QStringList offered;
        for (int i = 0; i < sizes->count(); ++i)
            offered << sizes->itemText(i);
        QCOMPARE(
            offered,
            (QStringList{"10 rows", "20 rows", "50 rows", "100 rows", "200 rows", "500 rows"}));

        QTest::mouseClick(grid->actionBar()->showAllButton(), Qt::LeftButton);
        QTRY_COMPARE(grid->model()->rowCount(), 1234);
        QCOMPARE(stage.controller->rowsPerPage(), 1234);
        QCOMPARE(sizes->currentText(), QStringLiteral("10 rows"));
        QCOMPARE(grid->paginationBar()->pageInfo()->text(), QStringLiteral("1 - 1234 of 1234"));

        // Choosing a size only sets it; the rows change at the next load.
        sizes->activated(sizes->findText(QStringLiteral("100 rows")));
        QCOMPARE(stage.controller->rowsPerPage(), 100);
        QCOMPARE(grid->model()->rowCount(), 1234);
        QTest::mouseClick(grid->actionBar()->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(grid->model()->rowCount(), 100);
    }

    void filterPanelBuildsConditions()
    {
        DatabaseStage stage(1280);
        stage.openTable();
        ui::DataGrid *grid = stage.screen->desktopView()->dataGrid();
        ui::FilterPanel *panel = grid->filterPanel();
        QVERIFY(!panel->isVisible());
        QTest::mouseClick(grid->actionBar()->filterButton(), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->columnBox()->count(), 3);
        QCOMPARE(panel->columnBox()->currentIndex(), -1);
        QCOMPARE(panel->columnBox()->placeholderText(), QStringLiteral("Column"));
        QCOMPARE(panel->operatorBox()->count(), 10);
        QCOMPARE(panel->operatorBox()->currentText(), QStringLiteral("="));
        QCOMPARE(panel->valueField()->placeholderText(), QStringLiteral("Value"));
        QVERIFY(!panel->clearButton()->isVisible());

        panel->columnBox()->activated(panel->columnBox()->findText(QStringLiteral("name")));
        QCOMPARE(stage.controller->filterColumn(), QStringLiteral("name"));
        panel->operatorBox()->activated(panel->operatorBox()->findText(QStringLiteral("IS NULL")));
        QCOMPARE(stage.controller->filterOperator(), QStringLiteral("IS NULL"));
        QVERIFY(!panel->valueField()->isEnabled());
        panel->operatorBox()->activated(panel->operatorBox()->findText(QStringLiteral("LIKE")));
        QVERIFY(panel->valueField()->isEnabled());
        QTest::keyClicks(panel->valueField(), QStringLiteral("orders 4"));
        QCOMPARE(stage.controller->filterValue(), QStringLiteral("orders 4"));
        const QString filter = QStringLiteral("`name` LIKE \"%orders 4%\"");
        stage.session->reply(core::SchemaStatements::rowCount(QStringLiteral("orders"), filter),
                             QStringLiteral("COUNT(*)\n1\n"));
        stage.session->reply(
            core::SchemaStatements::selectPage(
                core::SchemaStatements::selectList(
                    {{"id", "int(11)"}, {"name", "varchar(200)"}, {"is_paid", "tinyint(1)"}}),
                QStringLiteral("orders"),
                filter,
                {},
                20,
                0),
            test::FakeDatabaseSession::batch({"id", "name", "is_paid"}, {{"4", "orders 4", "0"}}));
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);
        QTRY_COMPARE(stage.controller->filterConditions().size(), 1);
        QTRY_COMPARE(grid->model()->rowCount(), 1);
        // The panel is reset for the next condition and offers to clear those in force.
        QCOMPARE(panel->columnBox()->currentIndex(), -1);
        QCOMPARE(panel->operatorBox()->currentText(), QStringLiteral("="));
        QCOMPARE(panel->valueField()->text(), QString());
        QVERIFY(panel->clearButton()->isVisible());
        QCOMPARE(grid->actionBar()->rowCount()->text(), QStringLiteral("1 rows"));

        QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
        QTRY_COMPARE(grid->model()->rowCount(), 20);
        QVERIFY(!panel->clearButton()->isVisible());
    }

    void structureViewDescribesTheTable_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("datatype");
        QTest::addColumn<QString>("length");
        QTest::newRow("sized") << "varchar(200)"
                               << "VARCHAR"
                               << "200";
        QTest::newRow("unsigned") << "int(10) unsigned"
                                  << "INT"
                                  << "10";
        QTest::newRow("bare") << "text"
                              << "TEXT"
                              << "";
        QTest::newRow("decimal has no single length") << "decimal(10,2)"
                                                      << "DECIMAL"
                                                      << "";
        QTest::newRow("absent") << ""
                                << "VARCHAR"
                                << "";
    }
    void structureViewDescribesTheTable()
    {
        QFETCH(QString, type);
        QFETCH(QString, datatype);
        QFETCH(QString, length);
        QCOMPARE(ui::StructureView::datatypeOf(type), datatype);
        QCOMPARE(ui::StructureView::lengthOf(type), length);
    }

    void structureViewShowsColumns()
    {
        DatabaseStage stage(1280);
        stage.openDatabase();
        ui::StructureView *view = stage.screen->desktopView()->structureView();
        QVERIFY(view->showsNoTable());
        awaitTask(stage.controller->selectTable(QStringLiteral("orders")));
        QVERIFY(!view->showsNoTable());
        QCOMPARE(view->tabs()->tabText(1), QStringLiteral("Indexes (0)"));
        QCOMPARE(view->summary()->text(),
                 QStringLiteral("Name: orders\nRow count: 45\nEngine: \nComment: "));
        QTableWidget *columns = view->columnsTable();
        QCOMPARE(columns->rowCount(), 3);
        QCOMPARE(columns->item(1, 1)->text(), QStringLiteral("name"));
        QCOMPARE(columns->item(1, 2)->text(), QStringLiteral("VARCHAR"));
        QCOMPARE(columns->item(1, 3)->text(), QStringLiteral("200"));
        QCOMPARE(columns->item(1, 5)->text(), QStringLiteral("✓"));
        QCOMPARE(columns->item(0, 5)->text(), QString());
        QCOMPARE(columns->item(1, 6)->text(), QStringLiteral("NULL"));
        QCOMPARE(columns->item(2, 6)->text(), QStringLiteral("0"));
    }

    // --- Narrow layout --------------------------------------------------------------------

    void narrowSelectingADatabaseTitlesAndTells()
    {
        DatabaseStage stage(400);
        stage.login();
        ui::DatabaseNarrowView *narrow = stage.screen->narrowView();
        QCOMPARE(narrow->title()->text(), QStringLiteral("Corvane"));
        QVERIFY(narrow->refreshButton()->isVisible());
        QCOMPARE(narrow->currentPage(), narrow->databasesPage());
        ui::NarrowTablesPage *tables = narrow->tablesPage();
        QVERIFY(tables->showsNoDatabase());

        ui::NarrowDatabasesPage *databases = narrow->databasesPage();
        QCOMPARE(databases->entries().size(), 3);
        QCOMPARE(databases->searchField()->placeholderText(),
                 QStringLiteral("Search databases..."));
        QTest::mouseClick(databases->entry(QStringLiteral("shop")), Qt::LeftButton);
        QTRY_COMPARE(stage.toaster.toasts.size(), 1);
        const Toast toast = stage.toaster.toasts.first();
        QCOMPARE(toast.title, QStringLiteral("Success"));
        QCOMPARE(toast.message, QStringLiteral("Database selected: shop"));
        QCOMPARE(toast.position, Toast::Position::Bottom);
        QCOMPARE(toast.role, Toast::Role::Success);
        QCOMPARE(narrow->title()->text(), QStringLiteral("shop"));
        QVERIFY(databases->entry(QStringLiteral("shop"))->isSelected());
        QCOMPARE(narrow->currentPage(), narrow->databasesPage());

        narrow->navItem(AppTabController::tables)->click();
        QCOMPARE(narrow->currentPage(), tables);
        QVERIFY(!tables->showsNoDatabase());
        QCOMPARE(tables->entries().size(), 5);
        QCOMPARE(tables->entry(QStringLiteral("orders"))->subtitle(),
                 QStringLiteral("45 rows • 16.0 KB"));
        QCOMPARE(tables->entry(QStringLiteral("empty_log"))->subtitle(),
                 QStringLiteral("0 rows • 1.5 KB"));
        QTest::keyClicks(tables->searchField(), QStringLiteral("zz"));
        QVERIFY(tables->showsEmptyState());
        tables->searchField()->clear();

        QTest::keyClicks(databases->searchField(), QStringLiteral("qq"));
        QVERIFY(databases->showsEmptyState());
    }

    void narrowChoosingATableLandsOnItsData()
    {
        DatabaseStage stage(400);
        stage.openDatabase();
        ui::DatabaseNarrowView *narrow = stage.screen->narrowView();
        narrow->navItem(AppTabController::tables)->click();
        ui::NarrowDataPage *data = narrow->dataPage();
        QVERIFY(data->showsNoTable());
        QTest::mouseClick(narrow->tablesPage()->entry(QStringLiteral("orders")), Qt::LeftButton);
        QTRY_COMPARE(narrow->currentPage(), data);
        QVERIFY(data->showsRecords());
        QCOMPARE(data->tableName()->text(), QStringLiteral("orders"));
        QCOMPARE(data->rowCount()->text(), QStringLiteral("45 rows"));
        QCOMPARE(data->cards().size(), 20);
        QCOMPARE(data->cards().first()->objectName(), QStringLiteral("record_0"));
        QCOMPARE(data->findChild<QLabel *>(QStringLiteral("recordTitle"))->text(),
                 QStringLiteral("Record 1"));
        QVERIFY(narrow->navItem(AppTabController::data)->isChecked());
        QVERIFY(narrow->tablesPage()->entry(QStringLiteral("orders"))->isSelected());
    }

    void narrowPageButtons_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("next");
        QTest::newRow("page 1") << 0 << false << true;
        QTest::newRow("page 2") << 1 << true << true;
        QTest::newRow("page 3") << 2 << true << false;
    }
    void narrowPageButtons()
    {
        QFETCH(int, page);
        QFETCH(bool, back);
        QFETCH(bool, next);
        DatabaseStage stage(400);
        stage.openTable();
        ui::NarrowDataPage *data = stage.screen->narrowView()->dataPage();
        for (int i = 0; i < page; ++i) {
            QTest::mouseClick(data->nextButton(), Qt::LeftButton);
            QTRY_COMPARE(stage.controller->currentPage(), i + 1);
            QTRY_VERIFY(!stage.controller->isLoading());
        }
        QCOMPARE(data->pageLabel()->text(), QStringLiteral("Page ") + QString::number(page + 1));
        QCOMPARE(data->firstButton()->isEnabled(), back);
        QCOMPARE(data->previousButton()->isEnabled(), back);
        QCOMPARE(data->nextButton()->isEnabled(), next);
        QVERIFY(data->lastButton()->isEnabled());
        QCOMPARE(data->cards().size(), page == 2 ? 5 : 20);
    }

    void narrowLastPageAndEmptyTable()
    {
        DatabaseStage stage(400);
        stage.openTable();
        ui::NarrowDataPage *data = stage.screen->narrowView()->dataPage();
        QTest::mouseClick(data->lastButton(), Qt::LeftButton);
        QTRY_COMPARE(stage.controller->currentPage(), 2);
        QTRY_VERIFY(!stage.controller->isLoading());
        QTest::mouseClick(data->firstButton(), Qt::LeftButton);
        QTRY_COMPARE(stage.controller->currentPage(), 0);

        awaitTask(stage.controller->selectTable(QStringLiteral("empty_log")));
        QVERIFY(data->showsEmptyState());
        QCOMPARE(data->emptyState()->title(), QStringLiteral("No data in this table"));
        QCOMPARE(data->emptyState()->actionButton()->text(), QStringLiteral("Add Record"));
        QSignalSpy adds(stage.screen, &ui::DatabaseScreen::addRecordRequested);
        QTest::mouseClick(data->emptyState()->actionButton(), Qt::LeftButton);
        QTest::mouseClick(data->addButton(), Qt::LeftButton);
        QCOMPARE(adds.size(), 2);
        const int statements = int(stage.session->statements.size());
        QTest::mouseClick(data->lastButton(), Qt::LeftButton);
        QTRY_VERIFY(stage.session->statements.size() > statements);
        QTRY_VERIFY(!stage.controller->isLoading());
        QCOMPARE(stage.controller->currentPage(), 0);
    }

    void narrowCardsExpandEditAndDelete()
    {
        DatabaseStage stage(400);
        stage.openTable(QStringLiteral("notes"));
        ui::NarrowDataPage *data = stage.screen->narrowView()->dataPage();
        stage.screen->narrowView()->navItem(AppTabController::data)->click();
        QCOMPARE(data->cards().size(), 4);
        ui::ExpandableRecordCard *card = data->cards().at(2);
        QVERIFY(!card->isExpanded());
        QVERIFY(!card->showsEntries());
        QTRY_VERIFY(card->headerButton()->width() > 100);
        QTest::mouseClick(card->headerButton(), Qt::LeftButton, {}, QPoint(60, 20));
        QVERIFY(card->isExpanded());
        // The flag column reads as a boolean, as in the grid.
        QCOMPARE(card->valueTexts(), (QStringList{"3", "NULL", "true"}));
        QTRY_VERIFY(card->showsEntries());
        QTRY_VERIFY(card->height() > 100);
        QTest::mouseClick(card->headerButton(), Qt::LeftButton, {}, QPoint(60, 20));
        QVERIFY(!card->isExpanded());
        QTRY_VERIFY(!card->showsEntries());

        QSignalSpy edits(stage.screen, &ui::DatabaseScreen::editRecordRequested);
        QSignalSpy deletes(stage.screen, &ui::DatabaseScreen::deleteRecordRequested);
        QTest::mouseClick(data->cards().at(1)->editButton(), Qt::LeftButton);
        QTest::mouseClick(data->cards().at(3)->deleteButton(), Qt::LeftButton);
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.first().first().toInt(), 1);
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes.first().first().toInt(), 3);
        // Pressing edit does not fold the card open.
        QVERIFY(!data->cards().at(1)->isExpanded());
    }

    void narrowBuildsCardsAsTheListScrolls()
    {
        DatabaseStage stage(400);
        stage.openTable(QStringLiteral("events"));
        awaitTask(stage.controller->showAllRows());
        ui::NarrowDataPage *data = stage.screen->narrowView()->dataPage();
        stage.screen->narrowView()->navItem(AppTabController::data)->click();
        QCOMPARE(data->cards().size(), ui::NarrowDataPage::cardBatch);
        auto *scroll = data->findChild<QScrollArea *>(QStringLiteral("recordList"));
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCOMPARE(data->cards().size(), 2 * ui::NarrowDataPage::cardBatch);
        QCOMPARE(data->cards().last()->objectName(), QStringLiteral("record_199"));
    }

    void narrowLogOutLeaves()
    {
        DatabaseStage stage(400);
        stage.login();
        QTest::mouseClick(stage.screen->narrowView()->logoutButton(), Qt::LeftButton);
        QCOMPARE(stage.navigator.steps.size(), 1);
        QCOMPARE(stage.navigator.steps.first().kind, QStringLiteral("back"));
    }

    void narrowRegistersItsTabControllerOnce()
    {
        DatabaseStage stage(1280);
        core::ServiceRegistry registry;
        auto *screen = new ui::DatabaseScreen(
            *stage.controller,
            ui::DatabaseScreen::Ports{stage.navigator, stage.toaster, &registry},
            QString());
        screen->resize(1280, 700);
        screen->show();
        stage.login();
        QVERIFY(!registry.isRegistered<AppTabController>());
        screen->resize(800, 700);
        QVERIFY(screen->showsNarrow());
        QVERIFY(registry.isRegistered<AppTabController>());
        QCOMPARE(&registry.find<AppTabController>(), screen->tabs());
        screen->resize(1280, 700);
        screen->resize(800, 700);
        QCOMPARE(&registry.find<AppTabController>(), screen->tabs());
        delete screen;
    }

    void barsKeepClearOfTheAssistantButton_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1280;
        QTest::newRow("narrow") << 400;
    }
    void barsKeepClearOfTheAssistantButton()
    {
        QFETCH(int, width);
        DatabaseStage stage(width);
        // Where the window floats its assistant button over every page.
        auto *assistant = new QWidget(&stage.window);
        assistant->setObjectName(QStringLiteral("assistantButton"));
        assistant->setGeometry(width - 76, stage.window.height() - 76, 52, 52);
        assistant->show();
        assistant->raise();
        stage.openTable();
        stage.setWidth(width);
        const auto covered = [&](QWidget *control) {
            const QRect at(control->mapTo(&stage.window, QPoint(0, 0)), control->size());
            return at.intersects(assistant->geometry());
        };
        if (ui::DatabaseNarrowView *narrow = stage.screen->narrowView()) {
            narrow->navItem(AppTabController::data)->click();
            QTRY_VERIFY(!covered(narrow->navItem(AppTabController::data)));
            QVERIFY(!covered(narrow->dataPage()->lastButton()));
            QVERIFY(narrow->navItem(AppTabController::data)->width() > 40);
        } else {
            ui::PaginationBar *bar = stage.screen->desktopView()->dataGrid()->paginationBar();
            QTRY_VERIFY(!covered(bar->pageSizeBox()));
            QVERIFY(!covered(bar->lastButton()));
        }
    }

    // --- Dialogs and names ----------------------------------------------------------------

    void createDatabaseDialog()
    {
        DatabaseStage stage(1280, true);
        stage.login();
        stage.session->reply(core::SchemaStatements::createDatabase(QStringLiteral("archive")),
                             QString());
        QTest::mouseClick(stage.screen->desktopView()->tree()->createButton(), Qt::LeftButton);
        QPointer<ui::NameDialog> dialog = visibleDialog<ui::NameDialog>(stage.window);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Create Database"));
        QCOMPARE(dialog->field()->placeholderText(), QStringLiteral("Enter database name"));
        QCOMPARE(dialog->field()->accessibleName(), QStringLiteral("Enter database name"));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Create"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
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
        QTRY_VERIFY(!dialog || !dialog->isVisible());
    }

    void showAllQuestion_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("go ahead") << true;
        QTest::newRow("cancel") << false;
    }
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
        for (QLineEdit *field : stage.screen->findChildren<QLineEdit *>())
            QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
        for (QComboBox *box : stage.screen->findChildren<QComboBox *>())
            QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(box->objectName()));
    }

private:
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

QTEST_MAIN(TestDatabaseScreen)
#include "tst_database_screen.moc"
