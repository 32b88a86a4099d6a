// Prints SSH and SFTP speed figures against the loopback test sshd, next to OpenSSH's own
// sftp client. Starts nothing itself: run `scripts/test-servers start <dir>` first and point
// CORVANE_TEST_SERVERS_DIR at <dir> (or pass <dir> as the only argument).
//
//   bench_ssh [<test-servers dir>]
#include "core/ssh/sftp_client.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/test_servers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

using corvane::core::SSHService;
using namespace corvane::test;

namespace {

// 200 decimal megabytes, 200,000,000 bytes.
constexpr qint64 fileSize = 200LL * 1000 * 1000;

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Decimal MB over seconds: 2.5 s gives 80 MB/s.
double megabytesPerSecond(double elapsed)
{
    return double(fileSize) / 1e6 / elapsed;
}

// `ru_maxrss` of the process is its peak over its whole life, not the current size. The integer
// division drops any fraction of a MiB.
long peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The fixed seed writes the same bytes every run. 200,000,000 bytes are 190 full MiB blocks plus
// 770,560 bytes.
void writeRandomFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (qint64 written = 0; written < fileSize; written += block.size()) {
        generator.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        file.write(block.constData(), std::min<qint64>(block.size(), fileSize - written));
    }
}

// One OpenSSH sftp batch command, timed; the same key and known-hosts file as the service.
double openSshSftp(const TestServers &servers, const QString &knownHosts, const QString &command)
{
    QProcess sftp;
    sftp.setProcessChannelMode(QProcess::MergedChannels);
    sftp.start(QStringLiteral("sftp"),
               {QStringLiteral("-q"),
                QStringLiteral("-b"),
                QStringLiteral("-"),
                QStringLiteral("-i"),
                servers.keyPath(QStringLiteral("id_ed25519")),
                QStringLiteral("-P"),
                QString::number(servers.sshPort()),
                QStringLiteral("-o"),
                QStringLiteral("BatchMode=yes"),
                QStringLiteral("-o"),
                QStringLiteral("UserKnownHostsFile=") + knownHosts,
                QStringLiteral("%1@%2").arg(servers.sshUser(), servers.sshHost())});
    // The timer starts once the process runs, so launching sftp is left out but its connection and
    // authentication count.
    sftp.waitForStarted();
    QElapsedTimer timer;
    timer.start();
    sftp.write(command.toUtf8() + '\n');
    sftp.closeWriteChannel();
    sftp.waitForFinished(-1);
    const double elapsed = seconds(timer);
    if (sftp.exitCode() != 0)
        std::fprintf(stderr, "sftp failed: %s\n", sftp.readAll().constData());
    return elapsed;
}

// Sorts a copy. With the 21 latencies it takes index 10.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // With an argument, the test servers are loaded from that folder; otherwise the default
    // `load()` is used.
    const TestServers servers
        = argc > 1 ? TestServers::load(QString::fromLocal8Bit(argv[1])) : TestServers::load();
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    SSHService service(dialogs, privateSettings(dir, servers.knownHostsFile()));
    // Key authentication with the same `id_ed25519` key that sftp is given with `-i`.
    run(service.connect(
        {.host = servers.sshHost(),
         .port = servers.sshPort(),
         .username = servers.sshUser(),
         .privateKey = QString::fromUtf8(servers.keyText(QStringLiteral("id_ed25519")))}));
    // The remote home decides where the payload goes. `trimmed` drops the newline that echo
    // prints.
    const QString home = run(service.executeCommand(QStringLiteral("echo $HOME"))).trimmed();
    const QString local = dir.filePath(QStringLiteral("payload"));
    writeRandomFile(local);
    std::printf("file: %.0f MB, loopback sshd %s:%u\n",
                fileSize / 1e6,
                qPrintable(servers.sshHost()),
                unsigned(servers.sshPort()));

    // Upload and download go through one SFTP session.
    auto sftp = run(service.openSftp());
    const QString remote = home + QStringLiteral("/bench-payload");
    QElapsedTimer timer;
    timer.start();
    run(sftp->upload(local, remote));
    const double upload = seconds(timer);
    // Peak figures only grow, so the value after download is at least the value after upload.
    const long rssAfterUpload = peakRssMiB();
    timer.restart();
    run(sftp->download(remote, dir.filePath(QStringLiteral("back"))));
    const double download = seconds(timer);
    const long rssAfterDownload = peakRssMiB();

    const QString known = dir.filePath(QStringLiteral("app/known_hosts"));
    // sftp's upload goes to `<remote>-openssh`, leaving the service's copy for the `get` below.
    const double openSshUpload
        = openSshSftp(servers, known, QStringLiteral("put %1 %2-openssh").arg(local, remote));
    const double openSshDownload = openSshSftp(
        servers,
        known,
        QStringLiteral("get %1 %2").arg(remote, dir.filePath(QStringLiteral("back2"))));
    // Both remote copies are removed in one command, each path quoted.
    run(service.executeCommand(QStringLiteral("rm -f '%1' '%1-openssh'").arg(remote)));

    // The ratio is OpenSSH's time over ours: 2.0 s against 2.5 s gives 1.25.
    std::printf("SFTP upload:   %7.1f MB/s   OpenSSH sftp %7.1f MB/s   ratio %.2f\n",
                megabytesPerSecond(upload),
                megabytesPerSecond(openSshUpload),
                openSshUpload / upload);
    std::printf("SFTP download: %7.1f MB/s   OpenSSH sftp %7.1f MB/s   ratio %.2f\n",
                megabytesPerSecond(download),
                megabytesPerSecond(openSshDownload),
                openSshDownload / download);
    std::printf("  (ratio = OpenSSH time / our time; above 1 means faster than OpenSSH)\n");

    // 21 runs of a command that does nothing, so the median measures the command round trip
    // itself.
    std::vector<double> latencies;
    for (int i = 0; i < 21; ++i) {
        timer.restart();
        run(service.executeCommand(QStringLiteral("true")));
        latencies.push_back(seconds(timer) * 1000);
    }
    std::printf("executeCommand(\"true\") latency: median %.2f ms of %zu\n",
                median(latencies),
                latencies.size());

    timer.restart();
    // All six commands are created before any is awaited. Running side by side takes about 1 s in
    // total; one after another takes at least 6 s.
    std::vector<QCoro::Task<QString>> together;
    for (int i = 0; i < 6; ++i)
        together.push_back(service.executeCommand(QStringLiteral("sleep 1; echo %1").arg(i)));
    for (auto &task : together)
        run(std::move(task));
    const double concurrent = seconds(timer);
    timer.restart();
    for (int i = 0; i < 6; ++i)
        run(service.executeCommand(QStringLiteral("sleep 1; echo %1").arg(i)));
    std::printf("six 'sleep 1' commands: together %.2f s, one after another %.2f s\n",
                concurrent,
                seconds(timer));

    // The end figure covers the whole run, including the command tests after the transfers.
    std::printf("peak RSS: %ld MiB after upload, %ld MiB after download, %ld MiB at the end\n",
                rssAfterUpload,
                rssAfterDownload,
                peakRssMiB());
    // The connection is closed before exit.
    run(service.disconnect());
    return 0;
}
