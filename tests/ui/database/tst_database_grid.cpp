// The desktop browser's main area offscreen, driven through its widgets against a controller on
// a fake server: the data grid's cells, its one view over lazy rows, taps and Enter, the action
// bar and its tooltips, paging, the page size after "Show all", the filter panel, and the
// structure view.
#include "core/app/service_registry.h"
#include "core/database/app_tab_controller.h"
#include "database_screen_fixture.h"
#include "support/accessible_action.h"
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
using test::awaitTask;
using test::DatabaseStage;

// Each slot builds its own DatabaseStage 1280 px wide, so the desktop view is in use and no state
// carries over between slots apart from the theme.
class TestDatabaseGrid final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // One light theme for the whole run, so the colours the cell checks read through
        // ThemeColors come from the same palette in every slot.
        m_theme = std::make_unique<ui::ThemeApplier>(*qApp);
        m_theme->apply(core::ThemeController::ThemeMode::light);
    }

    // --- Data grid ------------------------------------------------------------------------

    void gridShowsCells_data()
    {
        // One row per notes record; row is the zero-based model row, text the expected name cell,
        // and null and json pick which colour and icon the cell must carry.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("null");
        QTest::addColumn<bool>("json");
        // [1,2] parses as JSON, so the cell folds it to {...} and marks it with the primary colour
        // and an icon.
        QTest::newRow("JSON array folds") << 0 << "{...}" << false << true;
        // [1,2 does not parse, so it is shown unchanged like any plain text.
        QTest::newRow("broken JSON shows itself") << 1 << "[1,2" << false << false;
        QTest::newRow("NULL") << 2 << "NULL" << true << false;
        // Cutting happens in the view, which elides to the right; the model keeps every character.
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
        // openTable chains login, database and table, so the grid is already showing notes.
        ui::DataGrid *grid = stage.screen->desktopView()->dataGrid();
        QVERIFY(grid->showsTable());
        const QAbstractItemModel *model = grid->table()->model();
        // Four columns for three table columns: column 0 is the # position column, so name is
        // column 2.
        QCOMPARE(model->columnCount(), 4);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("name"));
        // Positions are one-based: model row 3 shows 4.
        QCOMPARE(model->index(row, 0).data().toString(), QString::number(row + 1));
        QCOMPARE(grid->table()->columnWidth(0), ui::DataGrid::numberColumnWidth);
        const QModelIndex cell = model->index(row, 2);
        QCOMPARE(cell.data().toString(), text);
        const ui::ThemeColors colors = ui::ThemeColors::of(*grid);
        const QVariant ink = cell.data(Qt::ForegroundRole);
        // NULL is muted and JSON primary; any other cell returns no foreground at all, leaving the
        // view's default text colour.
        if (null)
            QCOMPARE(ink.value<QColor>(), colors.muted);
        else if (json)
            QCOMPARE(ink.value<QColor>(), colors.primary);
        else
            QVERIFY(!ink.isValid());
        // Only JSON cells carry a decoration icon.
        QCOMPARE(!cell.data(Qt::DecorationRole).value<QIcon>().isNull(), json);
    }

    void gridIsOneViewWithUniformRowsAndBars()
    {
        DatabaseStage stage(1280);
        // events has 1234 rows, and showAllRows loads them all into one model page.
        stage.openTable(QStringLiteral("events"));
        awaitTask(stage.controller->showAllRows());
        ui::DataGrid *grid = stage.screen->desktopView()->dataGrid();
        QTableView *table = grid->table();
        QCOMPARE(table->model()->rowCount(), 1234);
        // No widget per cell: the page's rows are painted by the one view.
        QVERIFY(table->findChildren<QLabel *>().isEmpty());
        // Nor is any index widget set on a cell.
        QCOMPARE(table->indexWidget(table->model()->index(5, 1)), nullptr);
        // Fixed row sections keep every row the same height, checked deep down at row 1000.
        QCOMPARE(table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(table->rowHeight(1000), ui::DataGrid::rowHeight);
        // The positions fit their column, four digits as well as one.
        QVERIFY(table->columnWidth(0)
                > table->fontMetrics().horizontalAdvance(QStringLiteral("1234")));
        // Both scroll bars are always shown, whether or not the rows overflow.
        QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(table->alternatingRowColors());
        QCOMPARE(table->textElideMode(), Qt::ElideRight);
        // After scrolling to the end, the row just above the viewport's bottom edge is the last
        // one, index 1233 of 1234.
        table->scrollToBottom();
        QCOMPARE(table->rowAt(table->viewport()->height() - 2), 1233);
    }

    void cellTapAndAddRecordAreReported()
    {
        DatabaseStage stage(1280);
        stage.openTable();
        QSignalSpy cells(stage.screen->desktopView()->dataGrid(), &ui::DataGrid::cellActivated);
        QSignalSpy adds(stage.screen->desktopView()->dataGrid(), &ui::DataGrid::addRecordRequested);
        QTableView *table = stage.screen->desktopView()->dataGrid()->table();
        // Model row 3 is the fourth orders row; column 2 is name.
        const QRect name = table->visualRect(table->model()->index(3, 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, name.center());
        const QRect number = table->visualRect(table->model()->index(3, 0));
        // A click on the # column of the same row must not emit, so the spy still holds one
        // activation afterwards.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, number.center());
        QCOMPARE(cells.size(), 1);
        // The signal carries the model row and the column's name, not its index.
        QCOMPARE(cells.first().at(0).toInt(), 3);
        QCOMPARE(cells.first().at(1).toString(), QStringLiteral("name"));
        // Enter on the current cell activates it like a tap: row 5, column 3, which is is_paid.
        table->setCurrentIndex(table->model()->index(5, 3));
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells.last().at(0).toInt(), 5);
        QCOMPARE(cells.last().at(1).toString(), QStringLiteral("is_paid"));
        // Each tap opens the cell editor on the row it names.
        QTRY_COMPARE(stage.recordDialogs.cells.size(), 2);
        QCOMPARE(stage.recordDialogs.cells.first().table, QStringLiteral("orders"));
        QCOMPARE(stage.recordDialogs.cells.first().column, QStringLiteral("name"));
        // Row 3 holds id 4, whose name numbered made "orders 4".
        QCOMPARE(stage.recordDialogs.cells.first().value.text(), QStringLiteral("orders 4"));
        QCOMPARE(stage.recordDialogs.cells.last().column, QStringLiteral("is_paid"));
        QCOMPARE(stage.recordDialogs.cells.last().rowPosition, 5);

        // Switching to the table with no rows shows the empty state instead of the grid, with the
        // pagination bar hidden.
        awaitTask(stage.controller->selectTable(QStringLiteral("empty_log")));
        ui::DataGrid *grid = stage.screen->desktopView()->dataGrid();
        QVERIFY(grid->showsEmptyState());
        QCOMPARE(grid->emptyState()->title(), QStringLiteral("No data in this table"));
        QVERIFY(!grid->paginationBar()->isVisible());
        // The empty state's button is reported through addRecordRequested, and an add form for
        // empty_log follows.
        QTest::mouseClick(grid->emptyState()->actionButton(), Qt::LeftButton);
        QCOMPARE(adds.size(), 1);
        QTRY_COMPARE(stage.recordDialogs.forms.size(), 1);
        QCOMPARE(stage.recordDialogs.forms.first().kind,
                 core::RecordDialogs::RecordForm::Kind::add);
        QCOMPARE(stage.recordDialogs.forms.first().table, QStringLiteral("empty_log"));
    }

    void actionBarNamesItsButtonsOnHover()
    {
        DatabaseStage stage(1280);
        stage.openTable();
        ui::GridActionBar *bar = stage.screen->desktopView()->dataGrid()->actionBar();
        // The five action bar buttons and the name each must have, both as accessible name and as
        // tooltip.
        const QList<std::pair<ui::GlyphButton *, QString>> buttons{
            {bar->previousButton(), "Previous"},
            {bar->nextButton(), "Next"},
            {bar->refreshButton(), "Refresh"},
            {bar->showAllButton(), "Show all"},
            {bar->filterButton(), "Filter"}};
        for (const auto &[button, name] : buttons) {
            QCOMPARE(button->accessibleName(), name);
            // A synthetic enter event at (4, 4) inside the button starts the tooltip delay, which
            // QTRY waits out.
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), button->mapToGlobal(QPointF(4, 4)));
            QCoreApplication::sendEvent(button, &enter);
            QTRY_COMPARE(QToolTip::text(), name);
            // Leaving must hide the tooltip before the next button is tried.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
            QTRY_VERIFY(!QToolTip::isVisible());
        }
        // A press before the delay has run shows nothing.
        QEnterEvent enter(
            QPointF(4, 4), QPointF(4, 4), bar->nextButton()->mapToGlobal(QPointF(4, 4)));
        QCoreApplication::sendEvent(bar->nextButton(), &enter);
        // A click right after entering cancels the pending tooltip; twice the delay is waited so a
        // late one would have had time to appear.
        QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
        QTest::qWait(2 * ui::GridActionBar::toolTipDelayMs);
        QVERIFY(!QToolTip::isVisible());
    }

    // orders has 45 rows at the default 20 per page: page 0 shows rows 1-20, page 1 rows 21-40,
    // page 2 rows 41-45, so Previous is off only on the first page and Next only on the last.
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
        // Each Next click is followed by waits for the controller's page to move and its load to
        // end, so the next click starts from a settled page.
        for (int i = 0; i < page; ++i) {
            QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
            QTRY_COMPARE(stage.controller->pageState().currentPage(), i + 1);
            QTRY_VERIFY(!stage.controller->isLoading());
        }
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->pageInfo()->text(), info);
        // The page number field is one-based.
        QCOMPARE(bar->pageNumber()->text(), QString::number(page + 1));
        QCOMPARE(bar->previousButton()->isEnabled(), previous);
        QCOMPARE(bar->nextButton()->isEnabled(), next);
        // First and Last stay enabled on every page.
        QVERIFY(bar->firstButton()->isEnabled());
        QVERIFY(bar->lastButton()->isEnabled());
        // The action bar's Previous and Next follow the same rules as the pagination bar's.
        QCOMPARE(grid->actionBar()->previousButton()->isEnabled(), previous);
        QCOMPARE(grid->actionBar()->nextButton()->isEnabled(), next);
        // The row count is the table total, not the rows on the page.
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
        // Six fixed sizes are offered, none of them 1234.
        QCOMPARE(
            offered,
            (QStringList{"10 rows", "20 rows", "50 rows", "100 rows", "200 rows", "500 rows"}));

        // Show all sets the page size to the row count, 1234, and loads every row in one page.
        QTest::mouseClick(grid->actionBar()->showAllButton(), Qt::LeftButton);
        QTRY_COMPARE(grid->model()->rowCount(), 1234);
        QCOMPARE(stage.controller->rowsPerPage(), 1234);
        // 1234 is not an offered size, and the box reads its first entry.
        QCOMPARE(sizes->currentText(), QStringLiteral("10 rows"));
        QCOMPARE(grid->paginationBar()->pageInfo()->text(), QStringLiteral("1 - 1234 of 1234"));

        // Choosing a size only sets it; the rows change at the next load.
        sizes->activated(sizes->findText(QStringLiteral("100 rows")));
        QCOMPARE(stage.controller->rowsPerPage(), 100);
        QCOMPARE(grid->model()->rowCount(), 1234);
        QTest::mouseClick(grid->actionBar()->refreshButton(), Qt::LeftButton);
        // Refresh reloads page 0 at 100 rows, a page the fixture scripts for every table.
        QTRY_COMPARE(grid->model()->rowCount(), 100);
    }

    void filterPanelBuildsConditions()
    {
        DatabaseStage stage(1280);
        stage.openTable();
        ui::DataGrid *grid = stage.screen->desktopView()->dataGrid();
        ui::FilterPanel *panel = grid->filterPanel();
        // The panel starts hidden.
        QVERIFY(!panel->isVisible());
        // The button's own toggle action, as assistive technology uses it, opens and closes
        // the panel as a click does.
        QVERIFY(accessibleToggle(grid->actionBar()->filterButton()));
        // The controller's showFilterPanel flag follows the panel's visibility on each toggle.
        QVERIFY(stage.controller->showFilterPanel());
        QVERIFY(panel->isVisible());
        QVERIFY(accessibleToggle(grid->actionBar()->filterButton()));
        QVERIFY(!stage.controller->showFilterPanel());
        QVERIFY(!panel->isVisible());
        // A plain click opens it again for the checks below.
        QTest::mouseClick(grid->actionBar()->filterButton(), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        // One entry per table column with none chosen yet, so the placeholder shows.
        QCOMPARE(panel->columnBox()->count(), 3);
        QCOMPARE(panel->columnBox()->currentIndex(), -1);
        QCOMPARE(panel->columnBox()->placeholderText(), QStringLiteral("Column"));
        // Ten operators, starting on =.
        QCOMPARE(panel->operatorBox()->count(), 10);
        QCOMPARE(panel->operatorBox()->currentText(), QStringLiteral("="));
        QCOMPARE(panel->valueField()->placeholderText(), QStringLiteral("Value"));
        // Clear is hidden while no condition is in force.
        QVERIFY(!panel->clearButton()->isVisible());

        // Each choice reaches the controller at once, before any condition is added.
        panel->columnBox()->activated(panel->columnBox()->findText(QStringLiteral("name")));
        QCOMPARE(stage.controller->filterColumn(), QStringLiteral("name"));
        panel->operatorBox()->activated(panel->operatorBox()->findText(QStringLiteral("IS NULL")));
        QCOMPARE(stage.controller->filterOperator(), QStringLiteral("IS NULL"));
        // IS NULL takes no value, so the value field is disabled; choosing LIKE turns it back on.
        QVERIFY(!panel->valueField()->isEnabled());
        panel->operatorBox()->activated(panel->operatorBox()->findText(QStringLiteral("LIKE")));
        QVERIFY(panel->valueField()->isEnabled());
        // Typing updates filterValue without pressing Add.
        QTest::keyClicks(panel->valueField(), QStringLiteral("orders 4"));
        QCOMPARE(stage.controller->filterValue(), QStringLiteral("orders 4"));
        // The condition as the controller writes it: the column in backticks and the LIKE value in
        // double quotes, wrapped in percent signs. The count and first page below are scripted for
        // exactly this filter, since the fixture scripted only unfiltered statements.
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
        // Adding the condition reloads with it: the count reply gives 1 and the page reply one
        // row.
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);
        QTRY_COMPARE(stage.controller->filterConditions().size(), 1);
        QTRY_COMPARE(grid->model()->rowCount(), 1);
        // The panel is reset for the next condition and offers to clear those in force.
        QCOMPARE(panel->columnBox()->currentIndex(), -1);
        QCOMPARE(panel->operatorBox()->currentText(), QStringLiteral("="));
        QCOMPARE(panel->valueField()->text(), QString());
        QVERIFY(panel->clearButton()->isVisible());
        // The count label reads 1 rows, with no singular form.
        QCOMPARE(grid->actionBar()->rowCount()->text(), QStringLiteral("1 rows"));

        // Clearing drops the condition and reloads the unfiltered first page of 20.
        QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
        QTRY_COMPARE(grid->model()->rowCount(), 20);
        QVERIFY(!panel->clearButton()->isVisible());
    }

    // Each row splits a column type, as describe reports it, into the datatype and length the
    // structure view shows.
    void structureViewDescribesTheTable_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("datatype");
        QTest::addColumn<QString>("length");
        QTest::newRow("sized") << "varchar(200)"
                               << "VARCHAR"
                               << "200";
        // unsigned after the size is dropped from the datatype; the length is still 10.
        QTest::newRow("unsigned") << "int(10) unsigned"
                                  << "INT"
                                  << "10";
        QTest::newRow("bare") << "text"
                              << "TEXT"
                              << "";
        // Two numbers in the parentheses give no single length.
        QTest::newRow("decimal has no single length") << "decimal(10,2)"
                                                      << "DECIMAL"
                                                      << "";
        // An empty type falls back to VARCHAR with no length.
        QTest::newRow("absent") << ""
                                << "VARCHAR"
                                << "";
    }
    // Static helpers only, so no stage is built.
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
        // Only the database is open, so the structure view has no table yet.
        stage.openDatabase();
        ui::StructureView *view = stage.screen->desktopView()->structureView();
        QVERIFY(view->showsNoTable());
        awaitTask(stage.controller->selectTable(QStringLiteral("orders")));
        QVERIFY(!view->showsNoTable());
        // No index replies are scripted, and the Indexes tab counts 0.
        QCOMPARE(view->tabs()->tabText(1), QStringLiteral("Indexes (0)"));
        // The summary lists name, row count, engine and comment, one per line.
        QCOMPARE(view->summary()->text(),
                 QStringLiteral("Name: orders\nRow count: 45\nEngine: \nComment: "));
        QTableWidget *columns = view->columnsTable();
        QCOMPARE(columns->rowCount(), 3);
        // Row 1 is name, with VARCHAR and 200 split from varchar(200).
        QCOMPARE(columns->item(1, 1)->text(), QStringLiteral("name"));
        QCOMPARE(columns->item(1, 2)->text(), QStringLiteral("VARCHAR"));
        QCOMPARE(columns->item(1, 3)->text(), QStringLiteral("200"));
        // Column 5 ticks nullable columns: name is YES in describe, id is NO.
        QCOMPARE(columns->item(1, 5)->text(), QStringLiteral("✓"));
        QCOMPARE(columns->item(0, 5)->text(), QString());
        // Column 6 shows the default as describe gives it: NULL for name, 0 for is_paid.
        QCOMPARE(columns->item(1, 6)->text(), QStringLiteral("NULL"));
        QCOMPARE(columns->item(2, 6)->text(), QStringLiteral("0"));
    }

private:
    // Holds the theme for the whole run; created in initTestCase.
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

CORVANE_TEST_MAIN(TestDatabaseGrid)
#include "tst_database_grid.moc"
