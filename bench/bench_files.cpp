// Upload and download speed and memory of the file manager (through its controller, the way the
// screen drives it) against the test sshd, next to OpenSSH's sftp client moving the same file in
// the same run, once straight over loopback and once through a proxy that delays each direction
// by half the round trip, as a server far away would. Starts nothing itself: run
// `scripts/test-servers start <dir>` first and point CORVANE_TEST_SERVERS_DIR at it or pass the
// folder:
//
//   bench_files [<test-servers dir>] [--rtt <ms>,<ms>...] [<megabytes>...]
//                                        (default round trips: 0,50; default sizes: 20 50)
//
// A round trip of 0 connects straight to the sshd. Memory is the resident set's peak while the
// transfer runs, above what the process held before it started, sampled every few milliseconds.
#include "core/files/file_dialogs.h"
#include "core/files/file_manager_controller.h"
#include "core/files/sftp_file_session.h"
#include "core/records/server_model.h"
#include "core/ssh/ssh_service.h"
#include "latency_proxy.h"
#include "resident_memory.h"
#include "support/await_task.h"
#include "support/local_data.h"
#include "support/recording_ports.h"
#include "support/test_servers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

using namespace corvane;
using namespace corvane::core;

namespace {

// Samples the resident set while it lives; peak() is the most it grew above the start.
class MemoryWatch final
{
public:
    // The start value is both the base and the first peak, and later samples only raise the peak,
    // so `peakMiB` is never negative.
    MemoryWatch()
        : m_base(bench::residentKiB())
        , m_peak(m_base)
    {
        // The timer itself is the context object, so sampling stops when the watch is destroyed.
        // Ticks fire every 5 ms, but only while an event loop runs.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_peak = std::max(m_peak, bench::residentKiB());
        });
        m_timer.start(5);
    }
    // One last sample counts growth after the final tick. The KiB difference is then turned into
    // MiB: for example, 51,200 KiB of growth gives 50.0.
    double peakMiB()
    {
        m_peak = std::max(m_peak, bench::residentKiB());
        return double(m_peak - m_base) / 1024.0;
    }

private:
    QTimer m_timer;
    qint64 m_base;
    qint64 m_peak;
};

// Answers without asking. Destructive steps are confirmed, so the final deletion of the remote
// folder proceeds. Name prompts submit nothing and text edits return no value.
class NoFileDialogs final : public FileDialogs
{
public:
    QCoro::Task<bool> confirmDestructive(QString, QString, QString, QString) override
    {
        co_return true;
    }
    QCoro::Task<void> askName(QString, QString, QString, QString, NameSubmit) override
    {
        co_return;
    }
    QCoro::Task<void> showDetails(QString, DetailRows) override { co_return; }
    QCoro::Task<std::optional<QString>> editText(QString, QString, std::optional<QString>) override
    {
        co_return std::nullopt;
    }
};

struct Figures
{
    double seconds = 0;
    double peakMiB = 0;
};

// One OpenSSH sftp batch command with the test key, timed; its peak memory from the kernel.
Figures openSsh(const test::TestServers &servers,
                quint16 port,
                const QString &knownHosts,
                const QString &command)
{
    // Merged channels make `readAll` on failure include sftp's error text.
    QProcess sftp;
    sftp.setProcessChannelMode(QProcess::MergedChannels);
    // The clock starts before the process does, so sftp's own start, connection and authentication
    // count toward its time.
    QElapsedTimer clock;
    clock.start();
    // `-b -` reads the batch from standard input, and `BatchMode=yes` keeps sftp from prompting.
    // `-P` picks the sshd or proxy port, which must match the known hosts file given.
    sftp.start(QStringLiteral("sftp"),
               {QStringLiteral("-q"),
                QStringLiteral("-b"),
                QStringLiteral("-"),
                QStringLiteral("-i"),
                servers.keyPath(QStringLiteral("id_ed25519")),
                QStringLiteral("-o"),
                QStringLiteral("UserKnownHostsFile=") + knownHosts,
                QStringLiteral("-o"),
                QStringLiteral("BatchMode=yes"),
                QStringLiteral("-P"),
                QString::number(port),
                servers.sshUser() + QLatin1Char('@') + servers.sshHost()});
    sftp.waitForStarted();
    // The single command is followed by closing the input, which ends the batch so sftp exits
    // after it.
    sftp.write(command.toUtf8() + '\n');
    sftp.closeWriteChannel();
    sftp.waitForFinished(-1);
    const double seconds = clock.elapsed() / 1000.0;
    if (sftp.exitCode() != 0)
        std::fprintf(stderr, "sftp failed: %s\n", sftp.readAll().constData());
    rusage usage{};
    // `RUSAGE_CHILDREN` reports the largest resident set of any child waited for so far, so a
    // later row never shows less than an earlier one.
    getrusage(RUSAGE_CHILDREN, &usage);
    return {seconds, double(usage.ru_maxrss) / 1024.0};
}

// Random data so that any compression on the way gains nothing. The last block is cut short:
// 20,000,000 bytes are 19 full MiB blocks plus 77,056 bytes.
void writeRandomFile(const QString &path, qint64 bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < bytes; written += block.size()) {
        // The 1 MiB block is filled as 262,144 32-bit words.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()),
                                              block.size() / 4);
        file.write(block.constData(), std::min<qint64>(block.size(), bytes - written));
    }
}

// The test sshd's known host entries, also for the port a proxy listens on.
QString knownHostsFor(const test::TestServers &servers, quint16 port, const QDir &dir)
{
    QFile source(servers.knownHostsFile());
    source.open(QIODevice::ReadOnly);
    QByteArray entries = source.readAll();
    // Entries have the form `[host]:port `. The trailing space keeps, say, port 22 from matching
    // inside 2222.
    const QByteArray direct
        = "[" + servers.sshHost().toUtf8() + "]:" + QByteArray::number(servers.sshPort()) + ' ';
    const QByteArray proxied
        = "[" + servers.sshHost().toUtf8() + "]:" + QByteArray::number(port) + ' ';
    // The original entries stay, and a copy with the proxy's port is added, so the one file
    // accepts the host key both directly and through the proxy.
    entries.append('\n').append(QByteArray(entries).replace(direct, proxied));
    // Each proxy port gets a file of its own.
    const QString path = dir.filePath(QStringLiteral("known_hosts_%1").arg(port));
    QFile target(path);
    target.open(QIODevice::WriteOnly | QIODevice::Truncate);
    target.write(entries);
    return path;
}

struct Case
{
    // Used only to label the server record and the printed rows. The delay itself is set where the
    // proxy is made.
    int rttMs = 0;
    // Either the sshd's own port or the port of the proxy in front of it.
    quint16 port = 0;
    QString knownHosts;
};

// Every size up and back down through one connection of the file manager, each next to sftp.
int measure(const test::TestServers &servers,
            test::LocalData &local,
            const Case &how,
            const QList<qint64> &sizesMb)
{
    const QDir dir(local.dir.path());
    // The record points at `how.port`, so the file manager goes through the proxy whenever one is
    // used.
    ServerModel server = ServerModel::create(QStringLiteral("bench %1 ms").arg(how.rttMs),
                                             servers.sshHost(),
                                             how.port,
                                             servers.sshUser());
    // The password is kept in the vault under `password_<id>`. The record holds what the vault
    // returns, and is then saved so the session can find the server by id.
    server.password = test::awaitTask(local.vault->storeCredentials(
        QStringLiteral("password_") + server.id, servers.sshPassword()));
    test::awaitTask(local.storage->saveServer(server));

    test::RecordingNavigator navigator;
    // The navigation stack starts on the file-manager route for this server.
    navigator.stack = {{QStringLiteral("/file-manager/:serverId"), server.id}};
    test::RecordingToaster toaster;
    test::ScriptedDialogs dialogs;
    NoFileDialogs fileDialogs;
    SshSettings settings;
    settings.knownHostsFile = dir.filePath(QStringLiteral("known_hosts"));
    // For proxied runs this file also carries the proxy port's entries, so the host key check
    // passes on that port.
    settings.userKnownHostsFile = how.knownHosts;
    FileManagerController controller(
        {navigator, toaster, dialogs, fileDialogs},
        server.id,
        std::make_unique<SftpFileSession>(
            std::make_unique<SSHService>(dialogs, settings), *local.storage, *local.vault));
    // `onInit` comes before `connect`, and `onClose` ends the run after cleanup.
    controller.onInit();
    test::awaitTask(controller.connect());
    if (!controller.isConnected()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(toaster.last()));
        return 1;
    }
    // `/tmp` is listed first so the new folder is made there. The folder is then opened, so
    // uploads land inside it. Its name is random, as eight hex digits, so runs do not meet each
    // other's files.
    test::awaitTask(controller.listDirectory(QStringLiteral("/tmp")));
    const QString remoteDir
        = QStringLiteral("bench-files-%1")
              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    test::awaitTask(controller.createFolder(remoteDir));
    test::awaitTask(controller.listDirectory(QStringLiteral("/tmp/") + remoteDir));

    int status = 0;
    for (const qint64 mb : sizesMb) {
        // Decimal megabytes (20 gives 20,000,000 bytes), matching the MB/s computed with 1e6
        // below.
        const qint64 bytes = mb * 1000 * 1000;
        const QString name = QStringLiteral("bench-%1.bin").arg(mb);
        const QString source = dir.filePath(name);
        writeRandomFile(source, bytes);

        // The upload's file prompt is answered with this path.
        dialogs.fileAnswers = {source};
        Figures up;
        {
            // The watch lives only for this block, so its sampling and base belong to this one
            // transfer.
            MemoryWatch watch;
            QElapsedTimer clock;
            clock.start();
            // The wait allows up to an hour, 3,600,000 ms.
            test::awaitTask(controller.uploadFile(), 3'600'000);
            up = {clock.elapsed() / 1000.0, watch.peakMiB()};
        }
        // Success is judged by the last toast starting with "Success".
        if (!toaster.last().startsWith(QStringLiteral("Success")))
            status = 1;
        // The uploaded file is found by name in the current listing. If it is absent, the download
        // gets a default item.
        FileItem remote;
        for (const FileItem &entry : controller.files())
            if (entry.name == name)
                remote = entry;

        const QString back = dir.filePath(name + QStringLiteral(".back"));
        dialogs.fileAnswers = {back};
        Figures down;
        {
            MemoryWatch watch;
            QElapsedTimer clock;
            clock.start();
            test::awaitTask(controller.downloadFile(remote), 3'600'000);
            down = {clock.elapsed() / 1000.0, watch.peakMiB()};
        }
        // The downloaded copy must also have exactly the size that was written.
        if (!toaster.last().startsWith(QStringLiteral("Success"))
            || QFileInfo(back).size() != bytes)
            status = 1;
        // Removed before sftp's `get` writes to the same path.
        QFile::remove(back);

        // sftp's copy goes into the same remote folder under a `sftp-` prefix, so deleting the
        // folder at the end removes it too.
        const QString sshRemote = QStringLiteral("/tmp/%1/sftp-%2").arg(remoteDir, name);
        const Figures sftpUp = openSsh(
            servers, how.port, how.knownHosts, QStringLiteral("put %1 %2").arg(source, sshRemote));
        const Figures sftpDown = openSsh(
            servers, how.port, how.knownHosts, QStringLiteral("get %1 %2").arg(sshRemote, back));
        QFile::remove(back);
        QFile::remove(source);

        const double megabytes = double(bytes) / 1e6;
        // The ratio is sftp's seconds over ours: ours 2.0 s against sftp's 2.5 s prints 125%.
        const auto row = [&](const char *direction, const Figures &ours, const Figures &theirs) {
            std::printf("%6d ms %-8s %-9s %12.1f %12.1f %8.0f%% %11.1f MiB %10.1f MiB\n",
                        how.rttMs,
                        qPrintable(QStringLiteral("%1 MB").arg(mb)),
                        direction,
                        megabytes / ours.seconds,
                        megabytes / theirs.seconds,
                        100.0 * theirs.seconds / ours.seconds,
                        ours.peakMiB,
                        theirs.peakMiB);
        };
        row("upload", up, sftpUp);
        row("download", down, sftpDown);
        // Flushed so each row shows while the next, possibly long, size runs.
        std::fflush(stdout);
    }

    // `/tmp` is listed again to find the folder's entry. Its deletion is confirmed by
    // `NoFileDialogs`.
    test::awaitTask(controller.listDirectory(QStringLiteral("/tmp")));
    for (const FileItem &entry : controller.files()) {
        if (entry.name == remoteDir)
            test::awaitTask(controller.deleteFile(entry));
    }
    controller.onClose();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The arguments without the program's name.
    QStringList args = app.arguments().mid(1);
    // The first argument is taken as the servers folder only if such a folder exists; otherwise it
    // stays for the options and sizes.
    if (!args.isEmpty() && QDir(args.first()).exists())
        qputenv("CORVANE_TEST_SERVERS_DIR", args.takeFirst().toLocal8Bit());
    QList<int> roundTrips = {0, 50};
    // `--rtt` is honoured only with a value after it. For example, `--rtt 0,20,100` gives three
    // runs; a value that is not a number turns into 0, a direct run.
    if (args.size() >= 2 && args.first() == QLatin1String("--rtt")) {
        args.removeFirst();
        roundTrips.clear();
        for (const QString &value : args.takeFirst().split(QLatin1Char(',')))
            roundTrips << value.toInt();
    }
    QList<qint64> sizesMb;
    // A size that is not a number becomes 0.
    for (const QString &arg : args)
        sizesMb << arg.toLongLong();
    if (sizesMb.isEmpty())
        sizesMb = {20, 50};

    // Loaded after the environment may have been set above.
    const test::TestServers servers = test::TestServers::load();
    test::LocalData local;
    const QDir dir(local.dir.path());

    std::printf("%9s %-8s %-9s %12s %12s %9s %14s %14s\n",
                "RTT",
                "size",
                "direction",
                "Corvane MB/s",
                "sftp MB/s",
                "ratio",
                "Corvane peak",
                "sftp peak");
    int status = 0;
    for (const int rttMs : roundTrips) {
        // A round trip of 0 needs no proxy and uses the sshd's own known hosts file.
        if (rttMs == 0) {
            status |= measure(
                servers, local, {0, servers.sshPort(), servers.knownHostsFile()}, sizesMb);
            continue;
        }
        // The proxy gets a thread of its own because the main thread blocks in `waitForFinished`
        // while sftp runs. Without that thread no bytes would pass through the proxy during sftp's
        // transfers.
        QThread thread;
        thread.start();
        // Half the round trip each way: 50 ms gives 25 ms per direction.
        auto *proxy = new LatencyProxy(servers.sshPort(), std::chrono::milliseconds(rttMs / 2));
        proxy->moveToThread(&thread);
        quint16 port = 0;
        // The blocking call runs `listen` on the proxy's thread and waits, so `port` is set on
        // return. A port of 0 means it could not listen.
        QMetaObject::invokeMethod(
            proxy, [proxy, &port] { port = proxy->listen(); }, Qt::BlockingQueuedConnection);
        if (port == 0) {
            std::fprintf(stderr, "cannot start the proxy\n");
            status = 1;
        } else {
            status |= measure(
                servers, local, {rttMs, port, knownHostsFor(servers, port, dir)}, sizesMb);
        }
        // Deleted on its own thread, before that thread is stopped.
        QMetaObject::invokeMethod(
            proxy, [proxy] { delete proxy; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    std::printf(
        "ratio is sftp's time over Corvane's: above 100%% Corvane is faster.\n"
        "sftp peak is the largest resident set of any sftp child so far (the kernel's maximum).\n");
    return status;
}
