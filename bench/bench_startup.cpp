// What the number of servers costs at start-up: for stores of 0, 100 and 1,000 servers, written
// to a fresh data folder the way the program keeps them, a process of its own opens the store,
// loads the list into the server controller and shows the home screen in the main window, as
// the program does. Each process then reports its resident memory and the CPU time it took to
// get there, and how long a search over the list takes until the list is drawn again. The
// figures are the best of a few runs, since the machine may be busy with other work.
//
// Then the real program is started the way a user starts it on a fresh install (an empty home
// and data folder, the keyring of the loopback test servers where they run) and its first
// window is timed against a bare Qt program showing one label, in alternating runs: from the
// start of the process to the first paint of its window, and its resident memory once the home
// screen is drawn (the bare program's once its window is). Figures are medians; MB are 2^20
// bytes.
//
//   bench_startup [runs]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "core/app/route_names.h"
#include "core/app/service_registry.h"
#include "core/records/storage_service.h"
#include "core/servers/server_controller.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "resident_memory.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/test_servers.h"
#include "ui/app/main_window.h"
#include "ui/app/router.h"
#include "ui/app/status_toaster.h"
#include "ui/app/widget_dialogs.h"
#include "ui/home/home_screen.h"
#include "ui/home/home_sidebar.h"
#include "ui/theme/theme_applier.h"
#include "ui/widgets/search_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace corvane;

namespace {

constexpr int sizes[] = {0, 100, 1000};

// User and system time of the whole process so far.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The servers as the local store keeps them: secrets stand in the vault.
nlohmann::ordered_json storedServers(int count)
{
    nlohmann::ordered_json servers = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        core::ServerModel server = core::ServerModel::create(
            QStringLiteral("server-%1").arg(i, 4, 10, QChar(u'0')),
            QStringLiteral("10.%1.%2.%3").arg(i / 65536 % 256).arg(i / 256 % 256).arg(i % 256),
            22,
            QStringLiteral("deploy"));
        server.id = QString::number(1700000000000LL + i);
        server.password = core::ServerModel::secretMarker;
        servers.push_back(server.toJson());
    }
    return servers;
}

void writeStore(const QString &folder, int count)
{
    auto store
        = test::awaitTask(core::PreferenceStore::open(folder + QStringLiteral("/store.json")));
    core::StorageService storage(*store, folder);
    test::awaitTask(storage.replaceServers(storedServers(count)));
}

struct Figures
{
    double rss = 0;
    double cpu = 0;
    double search = 0;
};

// The child: starts on the store in the folder and prints its figures.
int runOnce(QApplication &app, const QString &folder)
{
    ui::ThemeApplier theme(app);
    theme.apply(core::ThemeController::ThemeMode::light);
    auto store
        = test::awaitTask(core::PreferenceStore::open(folder + QStringLiteral("/store.json")));
    core::StorageService storage(*store, folder);
    test::MemorySecureStore secrets;
    core::EncryptionService vault(secrets, QStringLiteral("bench key"));
    core::ServiceRegistry registry;
    ui::MainWindow window(registry, ui::AppRoutes());
    core::ServerController controller(
        storage,
        vault,
        window.router(),
        window.toaster(),
        window.dialogs(),
        [&folder](core::Dialogs &dialogs) {
            core::SshSettings settings;
            settings.knownHostsFile = folder + QStringLiteral("/known_hosts");
            return std::make_unique<core::SSHService>(dialogs, settings);
        });
    window.router().routes().setScreen(core::routes::home,
                                       [&controller](const ui::RouteContext &context) {
                                           return new ui::HomeScreen(controller, context.navigator);
                                       });
    controller.loadServers();
    window.resize(1280, 800);
    window.show();
    window.start(core::routes::home);
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // Everything queued by the first show, painted.
    QCoreApplication::processEvents();
    window.repaint();
    QCoreApplication::processEvents();

    Figures figures;
    figures.cpu = cpuMs();
    figures.rss = bench::residentMiB();

    auto *home = qobject_cast<ui::HomeScreen *>(window.router().currentPage());
    if (!home)
        return 1;
    ui::SearchField *search = home->sidebar()->search();
    double worst = 0;
    for (const QString &query : {QStringLiteral("server-09"),
                                 QStringLiteral("10.0.3"),
                                 QStringLiteral("SERVER-0999"),
                                 QString()}) {
        QElapsedTimer timer;
        timer.start();
        search->setText(query);
        window.repaint();
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
    }
    figures.search = worst;
    std::printf("%.2f %.2f %.3f\n", figures.rss, figures.cpu, figures.search);
    return 0;
}

Figures measure(const QString &self, const QString &folder, int runs)
{
    Figures best{1e12, 1e12, 1e12};
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {QStringLiteral("--run"), folder});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "The start-up run failed\n");
            return {};
        }
        const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
        if (values.size() != 3)
            return {};
        best.rss = std::min(best.rss, values.at(0).toDouble());
        best.cpu = std::min(best.cpu, values.at(1).toDouble());
        best.search = std::min(best.search, values.at(2).toDouble());
    }
    return best;
}

// What a launched program has said when it first painted its window, and when the program has
// drawn its home screen.
const QByteArray firstFrameLine = "first frame";
const QByteArray homeFrameLine = "home frame";
// How long after its last line a program is left before its memory is read: what the first
// frame queued (the server list, the ready hooks) has run by then.
constexpr int settleMs = 500;

struct Launch
{
    double firstFrameMs = 0;
    double residentMiB = 0;
};

// An empty home of its own, as on a fresh install, and the program's start-up timing on. Where
// the loopback test servers run, their keyring answers as a desktop's would; elsewhere no
// keyring answers, and the scrambler key comes from the environment so that start-up does
// not stop at the vault's password.
QProcessEnvironment freshEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("corvane.startup.timing.info=true"));
    try {
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           test::TestServers::load().dbusAddress());
    } catch (const std::exception &) {
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
        environment.insert(QStringLiteral("CORVANE_SCRAMBLER_KEY"), QStringLiteral("bench key"));
    }
    return environment;
}

// Starts the program, times its first frame, waits until it says `settledLine`, reads its
// resident memory a moment later and ends it.
std::optional<Launch> launch(const QString &program, const QByteArray &settledLine)
{
    const QTemporaryDir home;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setProcessEnvironment(freshEnvironment(home.path()));
    QElapsedTimer timer;
    timer.start();
    child.start(program, QStringList());
    Launch figures;
    bool framed = false;
    QByteArray said;
    while (!framed || !said.contains(settledLine)) {
        if (!child.waitForReadyRead(30000)) {
            std::fprintf(stderr, "%s did not draw its window\n", qPrintable(program));
            child.kill();
            child.waitForFinished();
            return std::nullopt;
        }
        said += child.readAll();
        if (!framed && said.contains(firstFrameLine)) {
            figures.firstFrameMs = double(timer.nsecsElapsed()) / 1e6;
            framed = true;
        }
    }
    QThread::msleep(settleMs);
    figures.residentMiB = double(bench::residentKiB(QString::number(child.processId()))) / 1024;
    child.kill();
    child.waitForFinished();
    return figures;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The program and the bare window take turns, so that a busy moment of the machine hits both.
bool compareFirstWindow(int runs)
{
    std::vector<double> programFrames, bareFrames, programMemory, bareMemory;
    for (int run = 0; run < runs; ++run) {
        const auto bare = launch(QStringLiteral(BARE_QT_WINDOW), firstFrameLine);
        const auto program = launch(QStringLiteral(CORVANE_PROGRAM), homeFrameLine);
        if (!bare || !program)
            return false;
        bareFrames.push_back(bare->firstFrameMs);
        bareMemory.push_back(bare->residentMiB);
        programFrames.push_back(program->firstFrameMs);
        programMemory.push_back(program->residentMiB);
    }
    const double program = median(programFrames);
    const double bare = median(bareFrames);
    std::printf("First window, median of %d alternating runs:\n", runs);
    std::printf("first window: corvane %.0f ms, bare Qt window %.0f ms = %.2fx (goal at most "
                "1.15x)\n",
                program,
                bare,
                bare > 0 ? program / bare : 0);
    std::printf("resident at home: corvane %.1f MB, bare Qt window %.1f MB (goal at most 55 MB)\n",
                median(programMemory),
                median(bareMemory));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QStringLiteral("--run"))
        return runOnce(app, args.at(2));

    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 3;
    std::printf("Start-up on a store of N servers (%s, best of %d runs; the machine may be "
                "shared, so compare within one run of this command)\n",
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM")),
                runs);
    std::printf("%8s  %12s  %14s  %16s\n", "servers", "memory MiB", "start CPU ms", "search ms");
    Figures empty;
    Figures largest;
    for (const int count : sizes) {
        QTemporaryDir folder;
        writeStore(folder.path(), count);
        const Figures figures
            = measure(QCoreApplication::applicationFilePath(), folder.path(), runs);
        std::printf(
            "%8d  %12.1f  %14.0f  %16.2f\n", count, figures.rss, figures.cpu, figures.search);
        if (count == 0)
            empty = figures;
        largest = figures;
    }
    const double memory = largest.rss - empty.rss;
    const double time = empty.cpu > 0 ? (largest.cpu - empty.cpu) / empty.cpu * 100 : 0;
    std::printf("1,000 over 0 servers: %+.1f MiB (goal at most +10), start-up CPU %+.0f%% (goal at "
                "most +20%%), slowest search %.2f ms\n",
                memory,
                time,
                largest.search);
    return compareFirstWindow(std::max(5, 2 * runs + 1)) ? 0 : 1;
}
