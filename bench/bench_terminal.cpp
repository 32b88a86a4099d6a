// Throughput of the whole terminal path (test sshd, SSH channel, terminal model, visible view)
// for `cat` of a 100 MB text file in a 132x43 terminal, with the memory it takes, how late the
// event loop ran meanwhile and how soon Ctrl+C stops a flood; next to `ssh host cat file >
// /dev/null` on the same machine as the ceiling. Starts nothing itself: run
// `scripts/test-servers start <dir>` first and point CORVANE_TEST_SERVERS_DIR at <dir> (or pass
// <dir> as the only argument).
//
//   bench_terminal [<test-servers dir>]
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/terminal/terminal_controller.h"
#include "support/local_data.h"
#include "support/test_servers.h"
#include "term/terminal_model.h"
#include "ui/terminal/terminal_screen.h"
#include "ui/terminal/terminal_view.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <functional>

#include <time.h>

using namespace corvane;
using namespace corvane::test;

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

// Resident memory now, in MiB.
double rssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Runs the event loop until done() holds, checking every millisecond. Unlike QTest::qWaitFor,
// which sleeps between its rounds of events, this leaves the program running as it would in
// the application.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    check.start();
    loop.exec();
    return done();
}

// OpenSSH's client reading the file straight into /dev/null: what the link itself can carry.
double opensshCeiling(const TestServers &servers, const QString &knownHosts, const QString &path)
{
    QProcess ssh;
    ssh.setStandardOutputFile(QProcess::nullDevice());
    ssh.start(QStringLiteral("ssh"),
              {QStringLiteral("-i"),
               servers.keyPath(QStringLiteral("id_ed25519")),
               QStringLiteral("-p"),
               QString::number(servers.sshPort()),
               QStringLiteral("-o"),
               QStringLiteral("BatchMode=yes"),
               QStringLiteral("-o"),
               QStringLiteral("UserKnownHostsFile=") + knownHosts,
               QStringLiteral("%1@%2").arg(servers.sshUser(), servers.sshHost()),
               QStringLiteral("cat ") + path});
    QElapsedTimer timer;
    timer.start();
    ssh.waitForFinished(-1);
    const double elapsed = seconds(timer);
    if (ssh.exitCode() != 0)
        std::fprintf(stderr, "ssh failed: %s\n", ssh.readAllStandardError().constData());
    return double(fileBytes) / 1e6 / elapsed;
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
            peakRss = std::max(peakRss, rssMiB());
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
        peakRss = rssMiB();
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
            *ssh, *local.storage, *local.vault, navigator);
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
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (!waitUntil([&] { return model.queuedBytes() == 0; }, 600000))
        std::fprintf(stderr, "the model never caught up\n");
    const double elapsed = seconds(timer);
    monitor.stop();
    const double cpu = threadCpuSeconds() - cpuBefore;
    std::printf(
        "model and view alone, fed from memory: %6.1f MB/s (%.1f MB per CPU second of the UI "
        "thread); worst event-loop gap %lld ms\n",
        double(total) / 1e6 / elapsed,
        double(total) / 1e6 / cpu,
        static_cast<long long>(monitor.worstGapMs));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TestServers servers
        = argc > 1 ? TestServers::load(QString::fromLocal8Bit(argv[1])) : TestServers::load();
    localThroughput();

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
    struct Filter : QObject
    {
        int *frames;
        explicit Filter(int *f)
            : frames(f)
        {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*frames;
            return false;
        }
    } filter(&session.frames);
    view->viewport()->installEventFilter(&filter);

    Monitor monitor;
    monitor.model = &session.terminal();
    const double rssBefore = rssMiB();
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

    const double ceiling
        = opensshCeiling(servers,
                         session.local.dir.filePath(QStringLiteral("app/known_hosts")),
                         QStringLiteral("~/") + file);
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
    std::printf("Ctrl+C during `yes`: prompt back after %.2f s%s; worst event-loop gap %lld ms\n",
                stopSeconds,
                stopped ? "" : " (never)",
                static_cast<long long>(monitor.worstGapMs));
    return 0;
}
