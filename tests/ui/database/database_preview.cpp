// Renders the database page to PNG files in both themes at the widths where its layout changes
// and at a phone's width, for looking at them without a display: database_preview <folder>.
#include "core/database/app_tab_controller.h"
#include "database_screen_fixture.h"
#include "ui/database/data_grid.h"
#include "ui/database/database_desktop_view.h"
#include "ui/database/database_narrow_view.h"
#include "ui/database/expandable_record_card.h"
#include "ui/database/narrow_data_page.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QDir>

using namespace corvane;
using test::DatabaseStage;

namespace {

// A 250 ms wait lets the page lay out and paint before the grab; the result of the save is not
// checked.
void save(QWidget &window, const QString &folder, const QString &name)
{
    QTest::qWait(250);
    window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void renderAll(const QString &folder, const QString &theme)
{
    // 1024 and 1025 sit on either side of a layout change, and 400 is the phone width.
    for (const int width : {400, 1024, 1025, 1400}) {
        const QString prefix = theme + QLatin1Char('-') + QString::number(width) + QLatin1Char('-');
        {
            DatabaseStage stage(width);
            save(stage.window, folder, prefix + QStringLiteral("form"));
            // Holding the probe query keeps the connection pending, so the form is grabbed while
            // connecting; releasing it lets the awaited connect finish.
            stage.session->hold(QStringLiteral("SELECT 1 as test"));
            auto connecting = stage.controller->connectDatabase(
                core::DatabaseConnection{QStringLiteral("127.0.0.1"), 3306, "app", "pw"});
            save(stage.window, folder, prefix + QStringLiteral("form-connecting"));
            stage.session->release(QStringLiteral("SELECT 1 as test"));
            test::awaitTask(std::move(connecting));
            save(stage.window, folder, prefix + QStringLiteral("connected"));
            test::awaitTask(stage.controller->selectDatabase(QStringLiteral("shop")));
            stage.controller->toggleDatabaseExpand(QStringLiteral("shop"));
            save(stage.window, folder, prefix + QStringLiteral("database"));
            // When the narrow layout is in use, the tables list and the data are reached through
            // tabs 1 and 2 before their images are taken.
            if (stage.screen->narrowView()) {
                stage.screen->tabs()->switchToTab(1);
                save(stage.window, folder, prefix + QStringLiteral("tables"));
            }
            test::awaitTask(stage.controller->selectTable(QStringLiteral("notes")));
            if (stage.screen->narrowView())
                stage.screen->tabs()->switchToTab(2);
            save(stage.window, folder, prefix + QStringLiteral("notes"));
            if (ui::DatabaseNarrowView *narrow = stage.screen->narrowView()) {
                // Cards 0 and 2 are expanded with card 1 left closed between them, so the image
                // shows both states.
                narrow->dataPage()->cards().at(0)->setExpanded(true);
                narrow->dataPage()->cards().at(2)->setExpanded(true);
                save(stage.window, folder, prefix + QStringLiteral("notes-expanded"));
            }
            // Orders is moved to its second page with the filter panel open before the grab.
            test::awaitTask(stage.controller->selectTable(QStringLiteral("orders")));
            test::awaitTask(stage.controller->nextPage());
            stage.controller->toggleFilterPanel();
            save(stage.window, folder, prefix + QStringLiteral("orders-page2-filter"));
            test::awaitTask(stage.controller->selectTable(QStringLiteral("empty_log")));
            save(stage.window, folder, prefix + QStringLiteral("empty-table"));
            test::awaitTask(stage.controller->selectTable(QStringLiteral("orders")));
            // View 1 gives the structure image. The view is set back to 0 so the later events
            // image shows data.
            stage.controller->setMainView(1);
            save(stage.window, folder, prefix + QStringLiteral("structure"));
            stage.controller->setMainView(0);
            test::awaitTask(stage.controller->selectTable(QStringLiteral("events")));
            // showAllRows is awaited so every row of events is loaded for the last image.
            test::awaitTask(stage.controller->showAllRows());
            save(stage.window, folder, prefix + QStringLiteral("events-all"));
        }
        {
            // A second stage is built with true and logged in for the create-database dialog,
            // whose task is kept until the block ends so the dialog is open at the grab.
            DatabaseStage stage(width, true);
            stage.login();
            auto creating = stage.controller->createDb();
            save(stage.window, folder, prefix + QStringLiteral("create-database"));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots/database");
    QDir().mkpath(folder);
    ui::ThemeApplier theme(app);
    // Light first, then dark, each rendering the full set under its own file prefix.
    theme.apply(core::ThemeController::ThemeMode::light);
    renderAll(folder, QStringLiteral("light"));
    theme.apply(core::ThemeController::ThemeMode::dark);
    renderAll(folder, QStringLiteral("dark"));
    return 0;
}
