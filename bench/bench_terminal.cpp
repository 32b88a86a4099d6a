// Throughput of the whole terminal path (test sshd, SSH channel, terminal model, visible view)
// for `cat` of a 100 MB text file in a 132x43 terminal, with the memory it takes, how late the
// event loop ran meanwhile, whether the scroll-back holds the file's last lines exactly and how
// soon Ctrl+C stops a flood; next to `ssh host cat file > /dev/null` on the same machine as the
// ceiling and, on an X display, the same `cat` through `ssh` in a native terminal (alacritty,
// or xterm without it). Starts nothing itself: run `scripts/test-servers start <dir>` first and
// point CORVANE_TEST_SERVERS_DIR at <dir> (or pass <dir> as the only argument). First, without
// any server, the heap that 10,000 lines of scroll-back take for a few kinds of output and the
// throughput of the model and the view fed from memory; --local prints only these.
//
//   bench_terminal [<test-servers dir> | --local]
//
// The figure that compares with a native terminal is the one on a real X server:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb build/bench/bench_terminal
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/terminal/terminal_controller.h"
#include "resident_memory.h"
#include "ssh_arguments.h"
#include "support/local_data.h"
#include "support/test_servers.h"
#include "term/terminal_model.h"
#include "ui/terminal/terminal_screen.h"
#include "ui/terminal/terminal_view.h"
#include "wait_until.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

#include <malloc.h>
#include <time.h>

using namespace corvane;
using namespace corvane::test;
using corvane::bench::sshArguments;
using corvane::bench::waitUntil;

namespace {

constexpr qint64 fileBytes = 100LL * 1000 * 1000;
constexpr int columns = 132;
constexpr int rows = 43;

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// CPU time the calling thread has used, in seconds.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// OpenSSH's client reading the file straight into /dev/null: what the link itself can carry.
double opensshCeiling(const TestServers &servers, const QString &knownHosts, const QString &path)
{
    QProcess ssh;
    ssh.setStandardOutputFile(QProcess::nullDevice());
    ssh.start(QStringLiteral("ssh"),
              sshArguments(servers, knownHosts, QStringLiteral("cat ") + path));
    QElapsedTimer timer;
    timer.start();
    ssh.waitForFinished(-1);
    const double elapsed = seconds(timer);
    if (ssh.exitCode() != 0)
        std::fprintf(stderr, "ssh failed: %s\n", ssh.readAllStandardError().constData());
    return double(fileBytes) / 1e6 / elapsed;
}

QString shellQuoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("'\\''"))
           + QLatin1Char('\'');
}

// The same `cat` through `ssh` in a native terminal of the same size on the same display: the
// rate the terminal's own clock measures from the start of the command to its end, without the
// terminal's start-up. 0 when there is none or it failed.
struct NativeRate
{
    QString terminal;
    double megabytesPerSecond = 0;
};

NativeRate
nativeTerminal(const TestServers &servers, const QString &knownHosts, const QString &path)
{
    NativeRate rate;
    QStringList command;
    if (const QString alacritty = QStandardPaths::findExecutable(QStringLiteral("alacritty"));
        !alacritty.isEmpty()) {
        rate.terminal = QStringLiteral("alacritty");
        command = {alacritty,
                   QStringLiteral("-o"),
                   QStringLiteral("window.dimensions.columns=%1").arg(columns),
                   QStringLiteral("-o"),
                   QStringLiteral("window.dimensions.lines=%1").arg(rows),
                   QStringLiteral("-e")};
    } else if (const QString xterm = QStandardPaths::findExecutable(QStringLiteral("xterm"));
               !xterm.isEmpty()) {
        rate.terminal = QStringLiteral("xterm");
        command = {xterm,
                   QStringLiteral("-geometry"),
                   QStringLiteral("%1x%2").arg(columns).arg(rows),
                   QStringLiteral("-e")};
    } else {
        return rate;
    }
    QTemporaryDir dir;
    const QString times = dir.filePath(QStringLiteral("times"));
    QStringList ssh{QStringLiteral("ssh")};
    ssh += sshArguments(servers, knownHosts, QStringLiteral("cat ") + path);
    for (QString &argument : ssh)
        argument = shellQuoted(argument);
    const QString script = QStringLiteral("start=$(date +%s%N); %1; end=$(date +%s%N); "
                                          "echo $start $end > %2")
                               .arg(ssh.join(QLatin1Char(' ')), shellQuoted(times));
    command << QStringLiteral("sh") << QStringLiteral("-c") << script;
    QProcess terminal;
    terminal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    terminal.setStandardOutputFile(QProcess::nullDevice());
    terminal.start(command.takeFirst(), command);
    if (!terminal.waitForFinished(600000)) {
        terminal.kill();
        terminal.waitForFinished();
        return rate;
    }
    QFile result(times);
    if (!result.open(QIODevice::ReadOnly))
        return rate;
    const QList<QByteArray> stamps = result.readAll().trimmed().split(' ');
    if (stamps.size() == 2) {
        const double elapsed = double(stamps[1].toLongLong() - stamps[0].toLongLong()) / 1e9;
        if (elapsed > 0)
            rate.megabytesPerSecond = double(fileBytes) / 1e6 / elapsed;
    }
    return rate;
}

// How many of the file's last lines the terminal holds exactly, just above the line marker
// printed after it, and how many it should.
struct TailCheck
{
    int expected = 0;
    int matching = 0;
    QString firstDifference;
};

TailCheck
checkTail(const term::TerminalModel &model, const QString &marker, const QStringList &fileTail)
{
    TailCheck check;
    int end = model.rows() - 1;
    while (end >= -model.historySize() && model.lineText(end) != marker)
        --end;
    if (end < -model.historySize()) {
        check.firstDifference = QStringLiteral("the marker after the file is not on screen");
        return check;
    }
    // The command line and the marker take a few rows: what the scroll-back can hold of the file.
    check.expected = std::min<int>(int(fileTail.size()), end + model.historySize());
    for (int i = 1; i <= check.expected; ++i) {
        const QString &wanted = fileTail.at(fileTail.size() - i);
        const QString shown = model.lineText(end - i);
        if (shown == wanted)
            ++check.matching;
        else if (check.firstDifference.isEmpty())
            check.firstDifference
                = QStringLiteral("%1 lines from the end: \"%2\" instead of \"%3\"")
                      .arg(i)
                      .arg(shown, wanted);
    }
    return check;
}

QStringList
remoteTail(const TestServers &servers, const QString &knownHosts, const QString &path, int lines)
{
    QProcess ssh;
    ssh.start(
        QStringLiteral("ssh"),
        sshArguments(servers, knownHosts, QStringLiteral("tail -n %1 %2").arg(lines).arg(path)));
    ssh.waitForFinished(60000);
    return QString::fromUtf8(ssh.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Samples memory and the event loop's lateness while something runs.
struct Monitor
{
    QTimer ticker;
    QElapsedTimer sinceTick;
    double peakRss = 0;
    qint64 worstGapMs = 0;
    const term::TerminalModel *model = nullptr;
    qint64 peakQueued = 0;
    int ticks = 0;
    int emptyTicks = 0; // samples that found no output waiting

    Monitor()
    {
        ticker.setInterval(10);
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            worstGapMs = std::max(worstGapMs, sinceTick.restart());
            peakRss = std::max(peakRss, bench::residentMiB());
            if (model) {
                peakQueued = std::max(peakQueued, model->queuedBytes());
                ++ticks;
                if (model->queuedBytes() == 0)
                    ++emptyTicks;
            }
        });
    }
    void start()
    {
        peakRss = bench::residentMiB();
        worstGapMs = 0;
        peakQueued = 0;
        ticks = 0;
        emptyTicks = 0;
        sinceTick.start();
        ticker.start();
    }
    void stop() { ticker.stop(); }
};

// The page and everything behind it, as the application builds it.
struct Session
{
    LocalData local;
    ScriptedDialogs dialogs;
    RecordingNavigator navigator;
    std::unique_ptr<core::SSHService> ssh;
    std::unique_ptr<core::TerminalController> controller;
    std::unique_ptr<ui::TerminalScreen> screen;
    QByteArray tail; // the last bytes of output, to spot a marker split between chunks
    int frames = 0;

    explicit Session(const TestServers &servers)
    {
        ssh = std::make_unique<core::SSHService>(
            dialogs, privateSettings(local.dir, servers.knownHostsFile()));
        const auto server = local.saveTestServer(servers, servers.sshPassword());
        navigator.toNamed(QStringLiteral("/terminal/:serverId"), server.id);
        controller = std::make_unique<core::TerminalController>(
            *ssh, *local.storage, *local.vault, navigator, server.id);
        controller->onInit();
        screen = std::make_unique<ui::TerminalScreen>(*controller, navigator);
        screen->show();
        fitTerminal();
        QObject::connect(ssh.get(), &core::SSHService::rawOutput, [this](const QByteArray &chunk) {
            tail = (tail + chunk).right(64);
        });
    }

    term::TerminalModel &terminal() const { return *controller->terminal(); }

    // Sizes the window so that the view holds exactly 132 by 43 characters.
    void fitTerminal()
    {
        ui::TerminalView *view = screen->view();
        const auto &renderer = view->renderer();
        const QSize grid(int(std::ceil(columns * renderer.cellWidth())) + 1,
                         rows * renderer.cellHeight());
        const QSize extra = screen->size() - view->viewport()->size();
        screen->resize(grid + extra);
        QCoreApplication::processEvents();
    }

    bool waitFor(const QByteArray &marker, int timeoutMs)
    {
        return waitUntil([&] { return tail.contains(marker); }, timeoutMs);
    }

    void type(const QString &command)
    {
        tail.clear();
        terminal().sendText(command);
        terminal().sendKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }
};

// Counts the paints of a widget.
struct PaintCounter : QObject
{
    int *frames;
    explicit PaintCounter(int *f)
        : frames(f)
    {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*frames;
        return false;
    }
};

// The model and the view alone, fed from memory as fast as the SSH layer could hand chunks
// over: what the terminal itself can take, without the network and the other processes.
void localThroughput()
{
    QByteArray text;
    QByteArray line(76, 'x');
    for (int i = 0; text.size() < 8 * 1024 * 1024; ++i) {
        line[i % 76] = char('a' + i % 26);
        text += line + '\n';
    }
    term::TerminalModel model(columns, rows);
    ui::TerminalView view;
    view.setTerminal(&model, nullptr);
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    int frames = 0;
    PaintCounter counter(&frames);
    view.viewport()->installEventFilter(&counter);
    const qint64 total = 100LL * 1000 * 1000;
    Monitor monitor;
    monitor.start();
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuSeconds();
    constexpr qsizetype chunk = 32 * 1024;
    for (qint64 fed = 0; fed < total; fed += chunk) {
        const qsizetype offset = qsizetype(fed % (text.size() - chunk));
        model.enqueue(text.mid(offset, chunk));
        // Hands over at most a megabyte ahead of the model, as a fast link would.
        while (model.queuedBytes() > 1024 * 1024)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!waitUntil([&] { return model.queuedBytes() == 0; }, 600000))
        std::fprintf(stderr, "the model never caught up\n");
    const double elapsed = seconds(timer);
    monitor.stop();
    const double cpu = threadCpuSeconds() - cpuBefore;
    std::printf(
        "model and view alone, fed from memory: %6.1f MB/s (%.1f MB per CPU second of the UI "
        "thread); worst event-loop gap %lld ms; %d frames drawn\n",
        double(total) / 1e6 / elapsed,
        double(total) / 1e6 / cpu,
        static_cast<long long>(monitor.worstGapMs),
        frames);
}

// Bytes the allocator has handed out and not taken back, in every arena: unlike the resident
// set, not lowered by memory that earlier work freed and this work reuses.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The heap 10,000 lines of scroll-back take, for output of a few common shapes at two widths,
// next to what the lines would take kept as full rows of cells. Every model stays alive until
// the end, so that none reuses what another freed.
void scrollbackMemory()
{
    constexpr int historyLines = 10000;
    constexpr int screenRows = 24;
    struct Kind
    {
        const char *name;
        std::function<QByteArray(int index, int width)> line;
    };
    const Kind kinds[] = {
        {"seq", [](int index, int) { return QByteArray::number(index + 1); }},
        {"ls -l",
         [](int index, int) {
             // Every fourth entry a directory, coloured as `ls --color` shows it.
             const QByteArray name = "entry-" + QByteArray::number(index);
             return "-rw-r--r-- 1 corvane users " + QByteArray::number(1000 + index * 37 % 90000)
                    + " Mar 14 09:" + QByteArray::number(10 + index % 50) + ' '
                    + (index % 4 == 0 ? "\x1b[01;34m" + name + "\x1b[0m" : name + ".txt");
         }},
        {"full width",
         [](int index, int width) {
             QByteArray text(width, 'x');
             for (int column = 0; column < width; ++column)
                 text[column] = char('A' + (index + column * 7) % 58);
             return text;
         }},
    };
    std::vector<std::unique_ptr<term::TerminalModel>> models;
    for (const Kind &kind : kinds) {
        for (const int width : {80, 200}) {
            auto model = std::make_unique<term::TerminalModel>(width, screenRows, historyLines);
            // What is written is let go before each reading, so that only the model counts.
            const auto write = [&](int first, int count) {
                QByteArray bytes;
                for (int i = first; i < first + count; ++i)
                    bytes += kind.line(i, width) + "\r\n";
                model->write(bytes);
            };
            write(0, screenRows);
            const qint64 before = heapInUse();
            write(screenRows, historyLines);
            const qint64 after = heapInUse();
            const double rows = double(model->historySize()) * width * sizeof(term::TerminalCell);
            std::printf("scroll-back of %d lines (%s, %d columns): %.2f MB (as full rows of "
                        "cells: %.2f MB)\n",
                        model->historySize(),
                        kind.name,
                        width,
                        double(after - before) / 1e6,
                        rows / 1e6);
            models.push_back(std::move(model));
        }
    }
    // The memory goes back to the system, so that the resident figures below start clean.
    models.clear();
    malloc_trim(0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString platform = QGuiApplication::platformName();
    std::printf("platform: %s\n", qPrintable(platform));
    if (platform != QLatin1String("xcb"))
        std::printf("(the figure that compares with a native terminal needs an X server: "
                    "xvfb-run -a -s \"-screen 0 1920x1080x24\" env QT_QPA_PLATFORM=xcb "
                    "build/bench/bench_terminal)\n");
    scrollbackMemory();
    localThroughput();
    if (argument == QLatin1String("--local"))
        return 0;

    const TestServers servers
        = argument.isEmpty() ? TestServers::load() : TestServers::load(argument);

    Session session(servers);
    if (!waitUntil([&] { return session.controller->isConnected(); }, 30000)) {
        std::fprintf(stderr, "could not open the shell\n");
        return 1;
    }
    QTest::qWait(800); // the first resize and the prompt
    std::printf("terminal %dx%d, loopback sshd %s:%u\n",
                session.terminal().columns(),
                session.terminal().rows(),
                qPrintable(servers.sshHost()),
                unsigned(servers.sshPort()));

    // Text lines of 76 characters, as base64 writes them.
    const QString file = QStringLiteral("corvane-bench-cat.txt");
    session.type(QStringLiteral("head -c %1 /dev/urandom | base64 > %2; echo READY_$((6*7))")
                     .arg(fileBytes / 4 * 3)
                     .arg(file));
    if (!session.waitFor("READY_42", 120000)) {
        std::fprintf(stderr, "could not write the test file\n");
        return 1;
    }
    QTest::qWait(300);
    session.terminal().flush();

    ui::TerminalView *view = session.screen->view();
    PaintCounter filter(&session.frames);
    view->viewport()->installEventFilter(&filter);

    Monitor monitor;
    monitor.model = &session.terminal();
    const double rssBefore = bench::residentMiB();
    monitor.start();
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuSeconds();
    session.type(QStringLiteral("cat %1; echo DONE_$((6*7))").arg(file));
    const bool finished
        = session.waitFor("DONE_42", 600000)
          && waitUntil([&] { return session.terminal().queuedBytes() == 0; }, 600000);
    const double elapsed = seconds(timer);
    monitor.stop();
    if (!finished) {
        std::fprintf(stderr, "cat did not finish\n");
        return 1;
    }
    const double ours = double(fileBytes) / 1e6 / elapsed;
    const double uiCpu = threadCpuSeconds() - cpuBefore;
    const double catPeakRss = monitor.peakRss;
    const qint64 catPeakQueued = monitor.peakQueued;
    const qint64 catWorstGap = monitor.worstGapMs;
    const double catStarved = 100.0 * monitor.emptyTicks / std::max(1, monitor.ticks);

    // Every line arrived: the scroll-back ends with the file's last lines, exactly.
    const QString knownHosts = session.local.dir.filePath(QStringLiteral("app/known_hosts"));
    session.terminal().flush();
    const TailCheck tail = checkTail(session.terminal(),
                                     QStringLiteral("DONE_42"),
                                     remoteTail(servers,
                                                knownHosts,
                                                QStringLiteral("~/") + file,
                                                session.terminal().historyCapacity() + rows));

    // Ctrl+C while a flood runs: how long until the shell's prompt is back on screen.
    session.type(QStringLiteral("yes 'the quick brown fox jumps over the lazy dog'"));
    QTest::qWait(2000);
    monitor.start();
    QElapsedTimer interrupt;
    interrupt.start();
    session.terminal().sendKey(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    session.terminal().sendText(QStringLiteral("echo STOPPED_$((6*7))\r"));
    const bool stopped
        = session.waitFor("STOPPED_42", 120000)
          && waitUntil([&] { return session.terminal().queuedBytes() == 0; }, 120000);
    const double stopSeconds = seconds(interrupt);
    monitor.stop();

    const double ceiling = opensshCeiling(servers, knownHosts, QStringLiteral("~/") + file);
    // A native terminal needs a display; offscreen there is none.
    const NativeRate native = platform == QLatin1String("xcb")
                                  ? nativeTerminal(servers, knownHosts, QStringLiteral("~/") + file)
                                  : NativeRate{};
    session.type(QStringLiteral("rm -f %1").arg(file));
    QTest::qWait(300);

    std::printf(
        "cat %.0f MB in the terminal: %6.1f MB/s (%.1f s, %d frames drawn; the UI thread busy "
        "%.1f s of it)\n",
        fileBytes / 1e6,
        ours,
        elapsed,
        session.frames,
        uiCpu);
    std::printf(
        "ssh host cat file > /dev/null: %6.1f MB/s (the ceiling); terminal reaches %.0f%%; it "
        "waited for output in %.0f%% of the samples (the rest of the time it was the bottleneck)\n",
        ceiling,
        100.0 * ours / ceiling,
        catStarved);
    std::printf(
        "memory: %.0f MiB before, peak %.0f MiB during the cat (+%.0f MiB), at most %.1f MB "
        "of output waiting in the terminal; worst event-loop gap during the cat %lld ms\n",
        rssBefore,
        catPeakRss,
        catPeakRss - rssBefore,
        double(catPeakQueued) / 1e6,
        static_cast<long long>(catWorstGap));
    std::printf("scroll-back after the cat: %d of the file's last %d lines shown exactly%s%s\n",
                tail.matching,
                tail.expected,
                tail.firstDifference.isEmpty() ? "" : "; ",
                qPrintable(tail.firstDifference));
    std::printf("Ctrl+C during `yes`: prompt back after %.2f s%s; worst event-loop gap %lld ms\n",
                stopSeconds,
                stopped ? "" : " (never)",
                static_cast<long long>(monitor.worstGapMs));
    if (native.megabytesPerSecond > 0)
        std::printf("the same cat through ssh in %s on this display: %6.1f MB/s; on platform %s "
                    "the terminal reaches %.2fx its rate (the goal: 1.5x)\n",
                    qPrintable(native.terminal),
                    native.megabytesPerSecond,
                    qPrintable(platform),
                    ours / native.megabytesPerSecond);
    else if (platform == QLatin1String("xcb"))
        std::printf("no native terminal measured (neither alacritty nor xterm ran)\n");
    else
        std::printf("on platform %s the terminal draws into memory: no native terminal to "
                    "compare with here\n",
                    qPrintable(platform));
    return tail.expected > 0 && tail.matching == tail.expected ? 0 : 1;
}
