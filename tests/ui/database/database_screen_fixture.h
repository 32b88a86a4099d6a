/*
 * Builds a complete database page for a test: a fake session scripted with replies for a small
 * server, a controller wired to recording and scripted ports, and the screen laid out in a shown
 * window of a given width. The constructor scripts every statement the tests rely on before the
 * controller exists, then initializes the controller and waits for the session to connect before
 * building the screen. Tests then call login, openDatabase or openTable, each of which runs the
 * steps before it and awaits the controller's task. The stage owns all its collaborators, and the
 * destructor deletes the screen before any of them goes.
 */
#pragma once

// A database page over a fake server, for the screen tests and the preview command. The server
// has the databases information_schema, shop and Sales; shop holds orders (45 rows, 16 KB),
// users (3 rows), notes (rows with JSON, broken JSON, NULL and long texts), empty_log (no rows
// but data pages left behind) and events (1234 rows).
#include "core/app/route_names.h"
#include "core/database/database_controller.h"
#include "core/database/schema_statements.h"
#include "support/await_task.h"
#include "support/fake_database_session.h"
#include "support/local_data.h"
#include "support/recording_ports.h"
#include "support/scripted_database_dialogs.h"
#include "support/scripted_record_dialogs.h"
#include "ui/database/database_screen.h"
#include "ui/database/widget_database_dialogs.h"

#include <QTest>
#include <QVBoxLayout>

namespace corvane::test {

// Every member is public so tests can script the session, read the recorders and drive the
// controller directly.
class DatabaseStage final
{
public:
    // A fixed id used both in the navigator's route arguments and as the controller's server id,
    // so the two agree.
    static QString serverId() { return QStringLiteral("1700000000000"); }

    // With widget dialogs the browser's questions are drawn over the page's window; otherwise
    // they are answered from scriptedDialogs.
    explicit DatabaseStage(int width, bool widgetDialogs = false)
    {
        // Must be made before the controller below, whose dialogs port depends on whether
        // drawnDialogs is set; without widget dialogs it stays null and scriptedDialogs answers
        // instead.
        if (widgetDialogs)
            drawnDialogs = std::make_unique<ui::WidgetDatabaseDialogs>(window);
        using core::SchemaStatements;
        // Puts the database route on the recording navigator's stack before anything runs, with
        // the same host and server id the controller and screen are given.
        navigator.stack.append(
            {core::routes::database,
             QVariantMap{{QStringLiteral("host"), QStringLiteral("db.example.org")},
                         {QStringLiteral("serverId"), serverId()}}});
        // Each reply pairs a statement with the text the fake session returns: a header line, then
        // one line per row, here the three databases.
        session->reply(SchemaStatements::showDatabases(),
                       QStringLiteral("Database\ninformation_schema\nshop\nSales\n"));
        // Reports shop as the current database.
        session->reply(SchemaStatements::selectDatabase(), QStringLiteral("DATABASE()\nshop\n"));
        // DATA_LENGTH is in bytes: 16384 for orders shows as 16.0 KB and 1536 for empty_log as 1.5
        // KB in the narrow tables list.
        session->reply(SchemaStatements::tables(),
                       FakeDatabaseSession::batch(
                           {"TABLE_NAME", "TABLE_COMMENT", "TABLE_ROWS", "DATA_LENGTH", "ENGINE"},
                           {{"orders", "", "45", "16384", "InnoDB"},
                            {"users", "", "3", "1536", "InnoDB"},
                            {"notes", "", "4", "1048576", "InnoDB"},
                            {"empty_log", "", "0", "1536", "InnoDB"},
                            {"events", "", "1234", "73400320", "InnoDB"}}));
        // orders gets 45 numbered rows, so at 20 per page it spans three pages of 20, 20 and 5.
        serveTable(QStringLiteral("orders"), numbered(QStringLiteral("orders"), 45));
        serveTable(QStringLiteral("users"), numbered(QStringLiteral("users"), 3));
        // The four notes rows feed the cell rendering cases: a JSON array, broken JSON, the NULL
        // text and a text longer than its column.
        serveTable(QStringLiteral("notes"),
                   {{"1", "[1,2]", "1"},
                    {"2", "[1,2", "0"},
                    {"3", "NULL", "1"},
                    {"4",
                     "A rather long note that goes on well past the width of its column so that "
                     "it has to be cut",
                     "0"}});
        // An empty row list still scripts a count of 0 and a first page for each fixed size, so
        // paging an empty table gets replies.
        serveTable(QStringLiteral("empty_log"), {});
        // events has enough rows for the show-all and batched card tests.
        serveTable(QStringLiteral("events"), numbered(QStringLiteral("events"), 1234));
        // The controller is given the shared session and the local vault and storage; its dialogs
        // port is the drawn widget dialogs when they exist, otherwise the scripted ones.
        controller = std::make_unique<core::DatabaseController>(
            core::DatabaseController::Ports{
                navigator,
                toaster,
                drawnDialogs ? static_cast<core::DatabaseDialogs &>(*drawnDialogs)
                             : scriptedDialogs,
                recordDialogs},
            serverId(),
            session,
            *local.vault,
            *local.storage);
        // Initializes the controller before the wait below, which ends early only once the fake
        // session marks itself connected.
        controller->onInit();
        // Polls for at most 5000 ms; the result is discarded, so a session that never connects
        // does not stop construction here.
        static_cast<void>(QTest::qWaitFor([this] { return session->connected; }, 5000));
        // The screen comes after the controller has initialized; its registry port is null, so
        // this screen gets no service registry, and it is parented to the window.
        screen = new ui::DatabaseScreen(*controller,
                                        ui::DatabaseScreen::Ports{navigator, toaster, nullptr},
                                        QStringLiteral("db.example.org"),
                                        {},
                                        &window);
        // A margin-free layout lets the screen fill the whole window, so the window width is the
        // screen width.
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        // Height is fixed at 720; the width picks the layout the tests expect, 1280 for the
        // desktop view and 400 for the narrow one.
        window.resize(width, 720);
        window.show();
        // Waits until the window is exposed so geometry and visibility checks see a laid-out page;
        // the result is dropped.
        static_cast<void>(QTest::qWaitForWindowExposed(&window));
    }

    // Builds count rows of id, "table id" and id modulo 2, starting at 1: the fourth orders row is
    // 4, "orders 4", 0.
    static QList<QStringList> numbered(const QString &table, int count)
    {
        QList<QStringList> rows;
        for (int id = 1; id <= count; ++id)
            rows.append({QString::number(id),
                         QStringLiteral("%1 %2").arg(table).arg(id),
                         QString::number(id % 2)});
        return rows;
    }

    // Answers the table's structure, count and every page of 10, 20 and all rows.
    void serveTable(const QString &table, const QList<QStringList> &rows)
    {
        using core::SchemaStatements;
        // Every served table has the same three columns; describe reports id as primary key, name
        // as nullable with default NULL and is_paid as tinyint(1) with default 0.
        const QStringList columns{"id", "name", "is_paid"};
        session->reply(
            SchemaStatements::describe(table),
            FakeDatabaseSession::batch({"Field", "Type", "Null", "Key", "Default", "Extra"},
                                       {{"id", "int(11)", "NO", "PRI", "NULL", "auto_increment"},
                                        {"name", "varchar(200)", "YES", "", "NULL", ""},
                                        {"is_paid", "tinyint(1)", "NO", "", "0", ""}}));
        // Names id as the only primary key column.
        session->reply(SchemaStatements::primaryKeyColumns(table),
                       FakeDatabaseSession::batch({"COLUMN_NAME", "DATA_TYPE"}, {{"id", "int"}}));
        // The count with an empty filter equals the row list's size.
        session->reply(SchemaStatements::rowCount(table, {}),
                       QStringLiteral("COUNT(*)\n%1\n").arg(rows.size()));
        // Built from the same column names and types as the describe reply; every page statement
        // scripted below uses this list.
        const QString select = SchemaStatements::selectList(
            {{"id", "int(11)"}, {"name", "varchar(200)"}, {"is_paid", "tinyint(1)"}});
        const int total = int(rows.size());
        // Scripts page sizes 10, 20 and 100 plus one page holding every row, the size rowsPerPage
        // takes after show-all: 45 for orders, 1234 for events.
        for (int size : {10, 20, 100, total}) {
            // An empty table makes total 0; without this skip, page * 0 < 1 would hold for every
            // page and the loop below would never end.
            if (size < 1)
                continue;
            // Pages run while their first row index is below the total, and page 0 is served even
            // for no rows: for 45 rows at 20 per page, pages 0, 1 and 2 start at 0, 20 and 40, and
            // mid gives the last only 5 rows.
            for (int page = 0; page * size < std::max(total, 1); ++page)
                session->reply(SchemaStatements::selectPage(select, table, {}, {}, size, page),
                               FakeDatabaseSession::batch(columns, rows.mid(page * size, size)));
        }
    }

    // Copying is deleted because the controller and screen are built over members of this very
    // object: its navigator, toaster, dialogs, local data and window.
    DatabaseStage(const DatabaseStage &) = delete;
    DatabaseStage &operator=(const DatabaseStage &) = delete;
    // The page goes before the controller it shows.
    ~DatabaseStage() { delete screen; }

    // Connects with fixed credentials and blocks until the controller's task finishes.
    void login()
    {
        awaitTask(controller->connectDatabase(
            core::DatabaseConnection{QStringLiteral("127.0.0.1"), 3306, "app", "pw"}));
    }

    // Logs in first, then selects shop, the database whose tables are scripted.
    void openDatabase()
    {
        login();
        awaitTask(controller->selectDatabase(QStringLiteral("shop")));
    }

    // Runs the whole chain of login, database and table, so a test needs only this call; orders is
    // the default.
    void openTable(const QString &table = QStringLiteral("orders"))
    {
        openDatabase();
        awaitTask(controller->selectTable(table));
    }

    // Keeps the height and handles pending events, so the resized layout is in place before the
    // caller checks it.
    void setWidth(int width)
    {
        window.resize(width, window.height());
        QCoreApplication::processEvents();
    }

    // Declared first so it is destroyed last; the screen is its child, which is why the destructor
    // deletes the screen before the controller declared below is destroyed.
    QWidget window;
    LocalData local;
    RecordingNavigator navigator;
    RecordingToaster toaster;
    ScriptedDatabaseDialogs scriptedDialogs;
    ScriptedRecordDialogs recordDialogs;
    // Shared with the controller; tests script extra replies on it and read the statements it
    // received.
    std::shared_ptr<FakeDatabaseSession> session = std::make_shared<FakeDatabaseSession>();
    // Null unless the stage was built with widget dialogs.
    std::unique_ptr<ui::WidgetDatabaseDialogs> drawnDialogs;
    std::unique_ptr<core::DatabaseController> controller;
    // A child of the window, yet deleted in the destructor ahead of everything else.
    ui::DatabaseScreen *screen = nullptr;
};

} // namespace corvane::test
