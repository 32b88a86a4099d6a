// How the database page's data grid copes with a page of 10,000 rows: the time from the rows
// arriving to the first painted frame, then every frame while the grid is scrolled from top to
// bottom a screenful at a time and a wheel step at a time (the slowest and the mean frame),
// and the memory the page takes. The rows come from an in-memory server, so the figures are
// the widgets' own. Runs offscreen.
//
//   bench_database_grid
#include "database/database_screen_fixture.h"
#include "resident_memory.h"
#include "ui/database/data_grid.h"
#include "ui/database/database_desktop_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>

using namespace corvane;

namespace {

constexpr int rowCount = 10000;

struct Frames
{
    double worst = 0;
    double total = 0;
    int count = 0;
};

// Scrolls by the step until the end, painting each position as the window would.
Frames scrollThrough(QTableView &table, int step)
{
    Frames frames;
    QScrollBar *bar = table.verticalScrollBar();
    bar->setValue(0);
    while (true) {
        QElapsedTimer timer;
        timer.start();
        table.viewport()->repaint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        frames.worst = std::max(frames.worst, ms);
        frames.total += ms;
        ++frames.count;
        if (bar->value() >= bar->maximum())
            break;
        bar->setValue(bar->value() + step);
    }
    return frames;
}

void print(const char *what, const Frames &frames)
{
    std::printf("%-34s %6d frames, mean %6.2f ms, worst %6.2f ms\n",
                what,
                frames.count,
                frames.total / std::max(frames.count, 1),
                frames.worst);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The statements the page runs are logged one by one; they are not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("corvane.database.debug=false"));
    const double before = bench::residentMiB();
    test::DatabaseStage stage(1600);
    QList<QStringList> rows;
    for (int id = 1; id <= rowCount; ++id)
        rows.append({QString::number(id),
                     id % 7 == 0
                         ? QStringLiteral("{\"id\": %1, \"tags\": [1, 2, 3]}").arg(id)
                         : QStringLiteral("row %1 with a name long enough to be cut").arg(id),
                     id % 5 == 0 ? QStringLiteral("NULL") : QString::number(id % 2)});
    stage.serveTable(QStringLiteral("big"), rows);
    stage.openDatabase();
    test::awaitTask(stage.controller->selectTable(QStringLiteral("big")));
    stage.controller->setRowsPerPage(rowCount);

    ui::DataGrid *grid = stage.screen->desktopView()->dataGrid();
    QTableView &table = *grid->table();
    QElapsedTimer shown;
    shown.start();
    test::awaitTask(stage.controller->loadTableData(0));
    table.viewport()->repaint();
    const double firstFrame = double(shown.nsecsElapsed()) / 1e6;
    if (table.model()->rowCount() != rowCount) {
        std::fprintf(stderr,
                     "bench_database_grid: the grid holds %d rows, not %d\n",
                     table.model()->rowCount(),
                     rowCount);
        return 1;
    }
    std::printf("%d rows loaded and first frame drawn in %.1f ms\n", rowCount, firstFrame);
    print("scrolling a screenful at a time", scrollThrough(table, table.viewport()->height()));
    print("scrolling a wheel step at a time", scrollThrough(table, 3 * ui::DataGrid::rowHeight));
    std::printf("memory: %.1f MiB more than before the page\n", bench::residentMiB() - before);
    return 0;
}
