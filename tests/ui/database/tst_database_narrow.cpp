// The database page's narrow layout offscreen, driven through its widgets against a controller
// on a fake server: the app bar and bottom navigation, the databases, tables and data pages,
// the record cards, paging, leaving, the page controller in the registry and the room left for
// the window's assistant button.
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
using core::Toast;
using test::awaitTask;
using test::DatabaseStage;

// Most slots build a stage 400 px wide, which the tests expect to use the narrow layout; the tab
// controller and assistant button slots also use 1280.
class TestDatabaseNarrow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The same light theme as the grid tests, kept for the whole run.
        m_theme = std::make_unique<ui::ThemeApplier>(*qApp);
        m_theme->apply(core::ThemeController::ThemeMode::light);
    }

    // --- Narrow layout --------------------------------------------------------------------

    void narrowSelectingADatabaseTitlesAndTells()
    {
        // Login only: no database is chosen yet, so the title shows the app name and the tables
        // page its no-database state.
        DatabaseStage stage(400);
        stage.login();
        ui::DatabaseNarrowView *narrow = stage.screen->narrowView();
        QCOMPARE(narrow->title()->text(), QStringLiteral("Corvane"));
        QVERIFY(narrow->refreshButton()->isVisible());
        QCOMPARE(narrow->currentPage(), narrow->databasesPage());
        ui::NarrowTablesPage *tables = narrow->tablesPage();
        QVERIFY(tables->showsNoDatabase());

        ui::NarrowDatabasesPage *databases = narrow->databasesPage();
        // The three databases the fixture serves.
        QCOMPARE(databases->entries().size(), 3);
        QCOMPARE(databases->searchField()->placeholderText(),
                 QStringLiteral("Search databases..."));
        // Choosing a database toasts once and retitles the bar, but the narrow view stays on the
        // databases page.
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

        // Tabs are switched through the bottom navigation items.
        narrow->navItem(AppTabController::tables)->click();
        QCOMPARE(narrow->currentPage(), tables);
        QVERIFY(!tables->showsNoDatabase());
        QCOMPARE(tables->entries().size(), 5);
        // 16384 bytes is 16.0 KB and 1536 is 1.5 KB, each with one decimal.
        QCOMPARE(tables->entry(QStringLiteral("orders"))->subtitle(),
                 QStringLiteral("45 rows • 16.0 KB"));
        QCOMPARE(tables->entry(QStringLiteral("empty_log"))->subtitle(),
                 QStringLiteral("0 rows • 1.5 KB"));
        // A search with no match swaps the list for the empty state; clearing restores it.
        QTest::keyClicks(tables->searchField(), QStringLiteral("zz"));
        QVERIFY(tables->showsEmptyState());
        tables->searchField()->clear();

        // The databases page filters the same way.
        QTest::keyClicks(databases->searchField(), QStringLiteral("qq"));
        QVERIFY(databases->showsEmptyState());
    }

    void narrowChoosingATableLandsOnItsData()
    {
        DatabaseStage stage(400);
        // A database is open but no table, so the data page shows its no-table state.
        stage.openDatabase();
        ui::DatabaseNarrowView *narrow = stage.screen->narrowView();
        narrow->navItem(AppTabController::tables)->click();
        ui::NarrowDataPage *data = narrow->dataPage();
        QVERIFY(data->showsNoTable());
        // Unlike choosing a database, choosing a table moves to the data page by itself.
        QTest::mouseClick(narrow->tablesPage()->entry(QStringLiteral("orders")), Qt::LeftButton);
        QTRY_COMPARE(narrow->currentPage(), data);
        QVERIFY(data->showsRecords());
        QCOMPARE(data->tableName()->text(), QStringLiteral("orders"));
        QCOMPARE(data->rowCount()->text(), QStringLiteral("45 rows"));
        // One card per row on the first page of 20.
        QCOMPARE(data->cards().size(), 20);
        // Card object names count from 0 while their titles count from 1.
        QCOMPARE(data->cards().first()->objectName(), QStringLiteral("record_0"));
        QCOMPARE(data->findChild<QLabel *>(QStringLiteral("recordTitle"))->text(),
                 QStringLiteral("Record 1"));
        // The data tab is checked and the chosen table stays marked on the tables page.
        QVERIFY(narrow->navItem(AppTabController::data)->isChecked());
        QVERIFY(narrow->tablesPage()->entry(QStringLiteral("orders"))->isSelected());
    }

    void narrowPageButtons_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("next");
        // 45 rows at 20 per page make three pages, the last with 5 cards; First and Previous
        // follow back, and Next is off only on the last page.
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
        // Each click waits for the page to move and loading to end before the next.
        for (int i = 0; i < page; ++i) {
            QTest::mouseClick(data->nextButton(), Qt::LeftButton);
            QTRY_COMPARE(stage.controller->pageState().currentPage(), i + 1);
            QTRY_VERIFY(!stage.controller->isLoading());
        }
        // The label is one-based.
        QCOMPARE(data->pageLabel()->text(), QStringLiteral("Page ") + QString::number(page + 1));
        QCOMPARE(data->firstButton()->isEnabled(), back);
        QCOMPARE(data->previousButton()->isEnabled(), back);
        QCOMPARE(data->nextButton()->isEnabled(), next);
        // Last stays enabled even on the last page.
        QVERIFY(data->lastButton()->isEnabled());
        QCOMPARE(data->cards().size(), page == 2 ? 5 : 20);
    }

    void narrowLastPageAndEmptyTable()
    {
        DatabaseStage stage(400);
        stage.openTable();
        ui::NarrowDataPage *data = stage.screen->narrowView()->dataPage();
        // Last jumps straight to page index 2, the third page.
        QTest::mouseClick(data->lastButton(), Qt::LeftButton);
        QTRY_COMPARE(stage.controller->pageState().currentPage(), 2);
        QTRY_VERIFY(!stage.controller->isLoading());
        QTest::mouseClick(data->firstButton(), Qt::LeftButton);
        QTRY_COMPARE(stage.controller->pageState().currentPage(), 0);

        // An empty table shows the empty state with its own add button.
        awaitTask(stage.controller->selectTable(QStringLiteral("empty_log")));
        QVERIFY(data->showsEmptyState());
        QCOMPARE(data->emptyState()->title(), QStringLiteral("No data in this table"));
        QCOMPARE(data->emptyState()->actionButton()->text(), QStringLiteral("Add Record"));
        QSignalSpy adds(data, &ui::NarrowDataPage::addRecordRequested);
        // Both the empty state's button and the page's add button emit addRecordRequested.
        QTest::mouseClick(data->emptyState()->actionButton(), Qt::LeftButton);
        QTest::mouseClick(data->addButton(), Qt::LeftButton);
        QCOMPARE(adds.size(), 2);
        // Counts the statements so far, to see that pressing Last still issues a load.
        const int statements = int(stage.session->statements.size());
        QTest::mouseClick(data->lastButton(), Qt::LeftButton);
        QTRY_VERIFY(stage.session->statements.size() > statements);
        QTRY_VERIFY(!stage.controller->isLoading());
        // With no rows the page stays 0.
        QCOMPARE(stage.controller->pageState().currentPage(), 0);
    }

    void narrowCardsExpandEditAndDelete()
    {
        DatabaseStage stage(400);
        stage.openTable(QStringLiteral("notes"));
        ui::NarrowDataPage *data = stage.screen->narrowView()->dataPage();
        // Makes sure the data tab is the one showing.
        stage.screen->narrowView()->navItem(AppTabController::data)->click();
        QCOMPARE(data->cards().size(), 4);
        // Card 2 is the third notes row: id 3, the NULL text and flag 1.
        ui::ExpandableRecordCard *card = data->cards().at(2);
        QVERIFY(!card->isExpanded());
        QVERIFY(!card->showsEntries());
        // Waits until the header is laid out wide enough for a click at x 60 to land on it.
        QTRY_VERIFY(card->headerButton()->width() > 100);
        QTest::mouseClick(card->headerButton(), Qt::LeftButton, {}, QPoint(60, 20));
        // The expanded flag changes at once; the entries and the taller height are polled because
        // they settle later.
        QVERIFY(card->isExpanded());
        // The flag column reads as a boolean, as in the grid.
        QCOMPARE(card->valueTexts(), (QStringList{"3", "NULL", "true"}));
        QTRY_VERIFY(card->showsEntries());
        QTRY_VERIFY(card->height() > 100);
        QTest::mouseClick(card->headerButton(), Qt::LeftButton, {}, QPoint(60, 20));
        QVERIFY(!card->isExpanded());
        QTRY_VERIFY(!card->showsEntries());

        QSignalSpy edits(data, &ui::NarrowDataPage::editRecordRequested);
        QSignalSpy deletes(data, &ui::NarrowDataPage::deleteRecordRequested);
        // Edit on card 1 and delete on card 3 each report the card's index.
        QTest::mouseClick(data->cards().at(1)->editButton(), Qt::LeftButton);
        QTest::mouseClick(data->cards().at(3)->deleteButton(), Qt::LeftButton);
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.first().first().toInt(), 1);
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes.first().first().toInt(), 3);
        // The edit form holds the card's row; the delete asks first, and "no" deletes nothing.
        QTRY_COMPARE(stage.recordDialogs.forms.size(), 1);
        QCOMPARE(stage.recordDialogs.forms.first().kind,
                 core::RecordDialogs::RecordForm::Kind::edit);
        // Card 1 is the second row, id 2.
        QCOMPARE(stage.recordDialogs.forms.first().record.at(0).text(), QStringLiteral("2"));
        QTRY_COMPARE(stage.recordDialogs.asked.size(), 1);
        QVERIFY(stage.recordDialogs.asked.first().startsWith(QStringLiteral("Delete Record|")));
        // All four rows remain.
        QCOMPARE(stage.controller->pageState().tableData().size(), 4);
        // Pressing edit does not fold the card open.
        QVERIFY(!data->cards().at(1)->isExpanded());
    }

    void narrowBuildsCardsAsTheListScrolls()
    {
        DatabaseStage stage(400);
        stage.openTable(QStringLiteral("events"));
        // All 1234 events rows are loaded, but cards are built in batches.
        awaitTask(stage.controller->showAllRows());
        ui::NarrowDataPage *data = stage.screen->narrowView()->dataPage();
        stage.screen->narrowView()->navItem(AppTabController::data)->click();
        // Only one batch of cards exists before scrolling.
        QCOMPARE(data->cards().size(), ui::NarrowDataPage::cardBatch);
        auto *scroll = data->findChild<QScrollArea *>(QStringLiteral("recordList"));
        // Waits until the list is tall enough to scroll.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Scrolling to the end builds one more batch.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCOMPARE(data->cards().size(), 2 * ui::NarrowDataPage::cardBatch);
        // The last card being record_199 means the two batches hold 200 cards.
        QCOMPARE(data->cards().last()->objectName(), QStringLiteral("record_199"));
    }

    void narrowLogOutLeaves()
    {
        DatabaseStage stage(400);
        stage.login();
        // Logging out asks the navigator to go back exactly once.
        QTest::mouseClick(stage.screen->narrowView()->logoutButton(), Qt::LeftButton);
        QCOMPARE(stage.navigator.steps.size(), 1);
        QCOMPARE(stage.navigator.steps.first().kind, QStringLiteral("back"));
    }

    void narrowRegistersItsTabControllerOnce()
    {
        DatabaseStage stage(1280);
        core::ServiceRegistry registry;
        // The stage's own screen has no registry; this second screen over the same controller gets
        // one and has no parent, so it is deleted by hand at the end.
        auto *screen = new ui::DatabaseScreen(
            *stage.controller,
            ui::DatabaseScreen::Ports{stage.navigator, stage.toaster, &registry},
            QString());
        screen->resize(1280, 700);
        screen->show();
        stage.login();
        // At desktop width nothing is registered.
        QVERIFY(!registry.isRegistered<AppTabController>());
        // 800 px is narrow enough to switch layout, and the switch registers the screen's tab
        // controller.
        screen->resize(800, 700);
        QVERIFY(screen->showsNarrow());
        QVERIFY(registry.isRegistered<AppTabController>());
        QCOMPARE(&registry.find<AppTabController>(), screen->tabs());
        // Going wide and narrow again keeps the first registration in place.
        screen->resize(1280, 700);
        screen->resize(800, 700);
        QCOMPARE(&registry.find<AppTabController>(), screen->tabs());
        delete screen;
    }

    void barsKeepClearOfTheAssistantButton_data()
    {
        QTest::addColumn<int>("width");
        // The same clearance check runs at both layouts.
        QTest::newRow("desktop") << 1280;
        QTest::newRow("narrow") << 400;
    }
    void barsKeepClearOfTheAssistantButton()
    {
        QFETCH(int, width);
        DatabaseStage stage(width);
        // Where the window floats its assistant button over every page.
        auto *assistant = new QWidget(&stage.window);
        assistant->setObjectName(QStringLiteral("aiChatButton"));
        // A 52 px square 24 px in from the right and bottom edges: at 400 by 720 it covers x 324
        // to 376 and y 644 to 696.
        assistant->setGeometry(width - 76, stage.window.height() - 76, 52, 52);
        assistant->show();
        // Raised so it sits above the page.
        assistant->raise();
        stage.openTable();
        // Resizes to the same width and handles pending events, so the layout is current before
        // the checks.
        stage.setWidth(width);
        // A control is covered when its rectangle, mapped into window coordinates, meets the
        // assistant's.
        const auto covered = [&](QWidget *control) {
            const QRect at(control->mapTo(&stage.window, QPoint(0, 0)), control->size());
            return at.intersects(assistant->geometry());
        };
        // Branches on whether a narrow view is returned; the other branch checks the desktop
        // pagination bar.
        if (ui::DatabaseNarrowView *narrow = stage.screen->narrowView()) {
            narrow->navItem(AppTabController::data)->click();
            QTRY_VERIFY(!covered(narrow->navItem(AppTabController::data)));
            QVERIFY(!covered(narrow->dataPage()->lastButton()));
            // The data tab must clear the button while staying wider than 40 px, so the room is
            // not won by squeezing it away.
            QVERIFY(narrow->navItem(AppTabController::data)->width() > 40);
        } else {
            ui::PaginationBar *bar = stage.screen->desktopView()->dataGrid()->paginationBar();
            QTRY_VERIFY(!covered(bar->pageSizeBox()));
            QVERIFY(!covered(bar->lastButton()));
        }
    }

private:
    // Held for the whole run.
    std::unique_ptr<ui::ThemeApplier> m_theme;
};

CORVANE_TEST_MAIN(TestDatabaseNarrow)
#include "tst_database_narrow.moc"
