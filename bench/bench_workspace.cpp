// What the workspace costs and how it holds up, in the whole program against the loopback test
// sshd:
//
// - Memory: the resident set with 1, 10 and 20 idle terminal tabs, each tab's shell having
//   printed 10,000 lines of log-like text so that its scroll-back is full, read after the
//   allocator gave back what it could. The growth from 1 to 20 tabs over 19 is what a further
//   tab costs. Next to it, the resident set of OpenSSH's client (`ssh -tt`) with the same output
//   through it, the process a user of a native terminal keeps per tab besides the terminal.
// - Responsiveness: one tab split into 9 panes. A printable key is delivered to the ninth pane's
//   view and timed until the end of the paint that shows its echo (checked in the model), then
//   Backspace takes it away again; first with nothing else running, then while the 8 other panes
//   each run `yes` at full speed. Paints come on the view's frame timer, so the figures include
//   the wait for the next frame.
//
// MB are 2^20 bytes. Starts nothing itself: run `scripts/test-servers start <dir>` first and point
// CORVANE_TEST_SERVERS_DIR at <dir> (or pass <dir> as the only argument). Runs offscreen unless
// QT_QPA_PLATFORM says otherwise.
//
//   bench_workspace [<test-servers dir>]
#include "core/app/route_names.h"
#include "core/ssh/ssh_service.h"
#include "core/terminal/terminal_controller.h"
#include "integration/app/started_program.h"
#include "resident_memory.h"
#include "ssh_arguments.h"
#include "term/terminal_model.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/terminal/terminal_view.h"
#include "ui/workspace/session_pane.h"
#include "ui/workspace/session_tab.h"
#include "ui/workspace/workspace.h"
#include "wait_until.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <malloc.h>

using namespace corvane;
using bench::runFor;
using bench::waitUntil;

namespace {

constexpr int tabCounts[] = {1, 10, 20};
constexpr int scrollbackLines = 10000;
constexpr int paneCount = 9;
constexpr int keySamples = 50;

// Log-like lines, enough to fill the scroll-back, then a line that only the output holds (the
// command line shows the arithmetic, not its result).
const QString fillCommand
    = QStringLiteral(
          "for i in $(seq 1 %1); do echo \"line $i: GET /api/v1/items?page=$i 200 0.004s "
          "worker-3 cache=hit\"; done; echo FILLED_$((6*7))")
          .arg(scrollbackLines + 50);
const QString filledLine = QStringLiteral("FILLED_42");
const QString loadText
    = QStringLiteral("some longer line of text, as a busy service writes it to its log");
const QString loadCommand = QStringLiteral("yes '%1'").arg(loadText);

core::TerminalController &terminalOf(ui::SessionPane *pane)
{
    return pane->registry().find<core::TerminalController>();
}

term::TerminalModel &modelOf(ui::SessionPane *pane)
{
    return *terminalOf(pane).terminal();
}

ui::TerminalView *viewOf(ui::SessionPane *pane)
{
    return pane->findChild<ui::TerminalView *>();
}

bool screenShows(ui::SessionPane *pane, const QString &line)
{
    const term::TerminalModel &model = modelOf(pane);
    for (int row = 0; row < model.rows(); ++row)
        if (model.lineText(row) == line)
            return true;
    return false;
}

void typeLine(ui::SessionPane *pane, const QString &line)
{
    QTest::keyClicks(viewOf(pane), line);
    QTest::keyClick(viewOf(pane), Qt::Key_Return);
}

// Types the command and waits until the line shows, all output taken in.
bool runInPane(ui::SessionPane *pane, const QString &command, const QString &line, int timeoutMs)
{
    typeLine(pane, command);
    return waitUntil([&] { return screenShows(pane, line) && modelOf(pane).queuedBytes() == 0; },
                     timeoutMs);
}

// The shell is there and has answered.
bool waitForShell(ui::SessionPane *pane)
{
    return waitUntil([&] { return terminalOf(pane).isConnected(); }, 30000)
           && runInPane(
               pane, QStringLiteral("echo READY_$((6*7))"), QStringLiteral("READY_42"), 30000);
}

// The resident set once the allocator has given back what it could and the event loop has
// finished what the last step left queued.
double settledResidentMB()
{
    malloc_trim(0);
    runFor(1000);
    malloc_trim(0);
    return bench::residentMiB();
}

// OpenSSH's client with the same output going through it: its resident set once the output has
// passed and the remote command waits.
double sshClientResidentMB(const test::TestServers &servers)
{
    QProcess ssh;
    ssh.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = bench::sshArguments(
        servers, servers.knownHostsFile(), fillCommand + QStringLiteral("; sleep 30"));
    arguments.prepend(QStringLiteral("-tt"));
    ssh.start(QStringLiteral("ssh"), arguments);
    QByteArray tail;
    const bool done = waitUntil(
        [&] {
            tail = (tail + ssh.readAll()).right(64);
            return tail.contains(filledLine.toLatin1()) || ssh.state() == QProcess::NotRunning;
        },
        60000);
    double resident = 0;
    if (done && ssh.state() == QProcess::Running) {
        runFor(500);
        resident = double(bench::residentKiB(QString::number(ssh.processId()))) / 1024;
    }
    ssh.kill();
    ssh.waitForFinished();
    return resident;
}

struct Spread
{
    double median = 0;
    double p99 = 0;
};

// The median and the 99th percentile, by nearest rank.
Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    Spread spread;
    spread.median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    const size_t rank = size_t(std::ceil(0.99 * double(values.size())));
    spread.p99 = values[std::clamp<size_t>(rank, 1, values.size()) - 1];
    return spread;
}

// How long after a key its echo had come back to the UI thread from the connection, was in the
// model and was painted; -1 for what did not happen in time.
struct KeyStages
{
    double arrived = -1;
    double modelled = -1;
    double painted = -1;
};

// Delivers a key to the view and times it until the end of the first paint after which the
// model shows what was wanted.
KeyStages keyToPaint(ui::SessionPane *pane, Qt::Key key, const std::function<bool()> &shown)
{
    ui::TerminalView *view = viewOf(pane);
    QEventLoop loop;
    QElapsedTimer timer;
    KeyStages stages;
    const auto now = [&timer] { return double(timer.nsecsElapsed()) / 1e6; };
    const QMetaObject::Connection connections[] = {
        QObject::connect(&pane->registry().find<core::SSHService>(),
                         &core::SSHService::rawOutput,
                         &loop,
                         [&] {
                             if (stages.arrived < 0)
                                 stages.arrived = now();
                         }),
        QObject::connect(&modelOf(pane),
                         &term::TerminalModel::contentChanged,
                         &loop,
                         [&] {
                             if (stages.modelled < 0 && shown())
                                 stages.modelled = now();
                         }),
        QObject::connect(view,
                         &ui::TerminalView::framePainted,
                         &loop,
                         [&] {
                             if (stages.painted < 0 && shown()) {
                                 stages.painted = now();
                                 loop.quit();
                             }
                         }),
    };
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    timer.start();
    QTest::keyClick(view, key);
    if (stages.painted < 0)
        loop.exec();
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    return stages;
}

// Types x and takes it back again with Backspace, the given number of times, and returns how
// long each x took from its key to its paint.
std::vector<KeyStages> typeAndTakeBack(ui::SessionPane *pane, int samples)
{
    const term::TerminalModel &model = modelOf(pane);
    const int row = model.cursor().row;
    const int column = model.cursor().column;
    const QString prompt = model.lineText(row);
    std::vector<KeyStages> times;
    for (int i = 0; i < samples; ++i) {
        const KeyStages typed = keyToPaint(pane, Qt::Key_X, [&] {
            return model.cursor() == term::TerminalPosition{row, column + 1}
                   && model.lineText(row).endsWith(QLatin1Char('x'));
        });
        const KeyStages erased = keyToPaint(pane, Qt::Key_Backspace, [&] {
            return model.cursor() == term::TerminalPosition{row, column}
                   && model.lineText(row) == prompt;
        });
        if (typed.painted < 0 || erased.painted < 0) {
            std::fprintf(stderr, "the echo of a key was not painted within 10 s\n");
            return times;
        }
        times.push_back(typed);
        // Keys come at no fixed phase to the other views' frames, as a typist's do.
        runFor(int(QRandomGenerator::global()->bounded(20, 60)));
    }
    return times;
}

// The median and the 99th percentile of one stage over every key.
Spread spreadOf(const std::vector<KeyStages> &keys, double KeyStages::*stage)
{
    std::vector<double> values;
    for (const KeyStages &key : keys)
        values.push_back(key.*stage);
    return spreadOf(std::move(values));
}

void printKeys(const char *label, const std::vector<KeyStages> &keys)
{
    const Spread painted = spreadOf(keys, &KeyStages::painted);
    const Spread arrived = spreadOf(keys, &KeyStages::arrived);
    const Spread modelled = spreadOf(keys, &KeyStages::modelled);
    std::printf("%s: median %6.1f ms, 99th percentile %6.1f ms (%d keys); the echo back on the UI "
                "thread after %.1f / %.1f ms, in the model after %.1f / %.1f ms (median / 99th)\n",
                label,
                painted.median,
                painted.p99,
                int(keys.size()),
                arrived.median,
                arrived.p99,
                modelled.median,
                modelled.p99);
}

// Splits the tab into three columns of three panes, of equal sizes.
void splitIntoGrid(ui::Workspace &workspace, ui::SessionTab *tab)
{
    ui::SessionPane *first = tab->currentPane();
    workspace.split(Qt::Horizontal);
    workspace.split(Qt::Horizontal);
    const QList<ui::SessionPane *> columns = tab->panes();
    for (ui::SessionPane *column : columns) {
        tab->focusPane(column);
        workspace.split(Qt::Vertical);
        workspace.split(Qt::Vertical);
    }
    for (QSplitter *splitter : tab->findChildren<QSplitter *>()) {
        const int room
            = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
        splitter->setSizes(QList<int>(splitter->count(), room / std::max(1, splitter->count())));
    }
    tab->focusPane(first);
}

qint64 linesScrolled(const QList<ui::SessionPane *> &panes)
{
    qint64 lines = 0;
    for (ui::SessionPane *pane : panes)
        lines += modelOf(pane).linesAbove();
    return lines;
}

int measureMemory(test::StartedProgram &program, const QString &serverId)
{
    auto &router = program.application->window().router();
    auto &workspace = program.application->workspace();
    std::vector<std::pair<int, double>> readings;
    for (const int count : tabCounts) {
        while (int(workspace.tabs().size()) < count) {
            router.toNamed(core::routes::terminal, serverId);
            ui::SessionPane *pane = workspace.currentTab()->currentPane();
            if (!waitForShell(pane) || !runInPane(pane, fillCommand, filledLine, 120000)) {
                std::fprintf(stderr,
                             "tab %d: the shell did not fill its scroll-back\n",
                             int(workspace.tabs().size()));
                return 1;
            }
            if (modelOf(pane).historySize() < scrollbackLines)
                std::fprintf(stderr,
                             "tab %d holds only %d lines of scroll-back\n",
                             int(workspace.tabs().size()),
                             modelOf(pane).historySize());
        }
        // Every tab idle, the last one shown, as a user would leave them.
        readings.emplace_back(count, settledResidentMB());
    }
    std::printf("Resident memory with idle terminal tabs, each with %d lines of scroll-back:\n",
                scrollbackLines);
    std::printf("%6s  %12s\n", "tabs", "resident MB");
    for (const auto &[count, resident] : readings)
        std::printf("%6d  %12.1f\n", count, resident);
    const double perTab = (readings.back().second - readings.front().second)
                          / double(readings.back().first - readings.front().first);
    std::printf("MB per terminal tab: %.1f\n", perTab);
    const double ssh = sshClientResidentMB(program.servers);
    if (ssh > 0)
        std::printf("for comparison, one `ssh -tt` client with the same output through it: %.1f "
                    "MB resident (the scroll-back is kept by the terminal it runs in)\n",
                    ssh);
    else
        std::printf("for comparison: `ssh -tt` did not run\n");
    workspace.closeAllTabs();
    return 0;
}

int measureKeyToPaint(test::StartedProgram &program, const QString &serverId)
{
    auto &application = *program.application;
    auto &workspace = application.workspace();
    application.window().router().toNamed(core::routes::terminal, serverId);
    ui::SessionTab *tab = workspace.currentTab();
    splitIntoGrid(workspace, tab);
    const QList<ui::SessionPane *> panes = tab->panes();
    if (panes.size() != paneCount) {
        std::fprintf(stderr, "the tab has %d panes instead of %d\n", int(panes.size()), paneCount);
        return 1;
    }
    for (ui::SessionPane *pane : panes) {
        if (!waitForShell(pane)) {
            std::fprintf(stderr, "a pane's shell did not answer\n");
            return 1;
        }
    }
    ui::SessionPane *typing = panes.last();
    const QList<ui::SessionPane *> loaded = panes.mid(0, paneCount - 1);
    tab->focusPane(typing);
    runFor(300);
    const term::TerminalModel &model = modelOf(typing);
    const QScreen *screen = viewOf(typing)->screen();
    std::printf("\nKey to paint in one of %d panes (%dx%d characters; frames at %.0f Hz on "
                "platform %s):\n",
                paneCount,
                model.columns(),
                model.rows(),
                screen ? screen->refreshRate() : 0.0,
                qPrintable(QGuiApplication::platformName()));

    typeAndTakeBack(typing, 3); // the shell's first keys
    const std::vector<KeyStages> idleKeys = typeAndTakeBack(typing, keySamples);

    for (ui::SessionPane *pane : loaded)
        typeLine(pane, loadCommand);
    runFor(2000); // until the output flows steadily
    QElapsedTimer loadTimer;
    loadTimer.start();
    const qint64 linesBefore = linesScrolled(loaded);
    const std::vector<KeyStages> loadKeys = typeAndTakeBack(typing, keySamples);
    const double loadSeconds = double(loadTimer.nsecsElapsed()) / 1e9;
    const qint64 lines = linesScrolled(loaded) - linesBefore;

    // Ctrl+C in every loaded pane, and their prompts back before the program ends.
    for (ui::SessionPane *pane : loaded)
        QTest::keyClick(viewOf(pane), Qt::Key_C, Qt::ControlModifier);
    bool stopped = true;
    for (ui::SessionPane *pane : loaded)
        stopped = runInPane(pane,
                            QStringLiteral("echo STOPPED_$((6*7))"),
                            QStringLiteral("STOPPED_42"),
                            60000)
                  && stopped;
    if (!stopped)
        std::fprintf(stderr, "a `yes` did not stop after Ctrl+C\n");

    if (int(idleKeys.size()) != keySamples || int(loadKeys.size()) != keySamples)
        return 1;
    printKeys("idle", idleKeys);
    std::printf("load: %d panes running `yes`, %.0f lines/s (%.1f MB/s) between them\n",
                int(loaded.size()),
                double(lines) / loadSeconds,
                double(lines) * double(loadText.size() + 2) / loadSeconds / (1 << 20));
    printKeys("under load", loadKeys);
    const double idle = spreadOf(idleKeys, &KeyStages::painted).median;
    const double load = spreadOf(loadKeys, &KeyStages::painted).median;
    std::printf("key-to-paint under load: %.2fx idle\n", idle > 0 ? load / idle : 0.0);
    workspace.closeAllTabs();
    return stopped ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1)
        qputenv("CORVANE_TEST_SERVERS_DIR", argv[1]);
    // The figures stay readable among the program's debug lines, one for every key sent.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "corvane.*.debug=false\ncorvane.*.info=false");
    // A home of its own, so that nothing of the user's is read or written, and the keyring of
    // the test servers.
    const QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *variable :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(variable);
    try {
        qputenv("DBUS_SESSION_BUS_ADDRESS", test::TestServers::load().dbusAddress().toLocal8Bit());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "no test servers: %s\n", error.what());
        return 1;
    }
    QApplication app(argc, argv);

    test::StartedProgram program;
    if (!program.hostKnown) {
        std::fprintf(stderr, "could not prepare the program's data folder\n");
        return 1;
    }
    auto &window = program.application->window();
    window.resize(1920, 1080);
    if (!waitUntil([&] { return window.router().currentRoute() == core::routes::home; }, 30000)) {
        std::fprintf(stderr, "the program did not reach its home screen\n");
        return 1;
    }
    const QString serverId = program.addServer(QStringLiteral("bench")).id;
    std::printf("loopback sshd %s:%u, window %dx%d\n",
                qPrintable(program.servers.sshHost()),
                unsigned(program.servers.sshPort()),
                window.width(),
                window.height());
    std::fflush(stdout);
    if (const int failed = measureMemory(program, serverId))
        return failed;
    std::fflush(stdout);
    return measureKeyToPaint(program, serverId);
}
