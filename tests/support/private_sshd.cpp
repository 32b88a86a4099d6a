/*
 * Runs a separate OpenSSH daemon for one test. The constructor picks a free loopback port and
 * writes a configuration derived from the shared test sshd into a temporary folder, along with a
 * known-hosts line for the shared host key. It then prepares the command, wrapped in nsenter when
 * a namespace is given. start launches it and polls for the SSH banner. freeze, thaw and stop
 * signal the listener and every process found below it in /proc.
 */
#include "support/private_sshd.h"

#include "core/app/failure.h"
#include "support/network_namespace.h"
#include "support/test_servers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <thread>

namespace corvane::test {

namespace {

using core::Failure;

const QString sshdProgram = QStringLiteral("/usr/sbin/sshd");
constexpr int sshdStartMs = 15000;
constexpr int sshdStopMs = 5000;

// The probe closes when it goes out of scope, freeing the port for sshd to bind later.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw Failure(QStringLiteral("no free loopback port: ") + probe.errorString());
    return probe.serverPort();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        throw Failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// The shared sshd's configuration with this server's port and pid file; everything else (host
// key, account, login methods) stays as it is.
QByteArray privateConfig(const QByteArray &shared,
                         quint16 port,
                         const QString &pidFile,
                         const QByteArrayList &settings)
{
    // These are the keywords whose shared lines are dropped. Each keyword is taken with its
    // trailing space, so the setting "PasswordAuthentication no" removes lines starting with
    // "PasswordAuthentication " but not a longer keyword that shares the prefix.
    QByteArrayList replaced{"Port ", "PidFile "};
    for (const QByteArray &setting : settings)
        replaced.append(setting.left(setting.indexOf(' ') + 1));
    QByteArrayList lines;
    for (const QByteArray &line : shared.split('\n')) {
        if (std::any_of(replaced.cbegin(), replaced.cend(), [&line](const QByteArray &keyword) {
                return line.startsWith(keyword);
            }))
            continue;
        lines.append(line);
    }
    // Before any Match block, where global keywords must stand.
    for (const QByteArray &setting : settings)
        lines.prepend(setting);
    // Prepending these last puts Port first and PidFile second. The settings follow them in
    // reverse of their list order, and the remaining shared lines come after.
    lines.prepend("PidFile " + pidFile.toUtf8());
    lines.prepend("Port " + QByteArray::number(port));
    return lines.join('\n');
}

// Every process below pid: the per-connection sshd processes and what they started.
QList<qint64> descendantsOf(qint64 pid)
{
    // Builds a parent-to-children map from the PPid line of each /proc/<pid>/status, then walks it
    // breadth-first from pid. pid itself is not in the result. Processes that exit during the scan
    // are skipped because their status cannot be opened.
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 candidate = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(candidate));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:")) {
                children[line.mid(5).trimmed().toLongLong()].append(candidate);
                break;
            }
        }
    }
    QList<qint64> found;
    QList<qint64> pending{pid};
    while (!pending.isEmpty()) {
        for (qint64 child : children.value(pending.takeFirst())) {
            found.append(child);
            pending.append(child);
        }
    }
    return found;
}

bool exists(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // A zombie has stopped serving and counts as gone.
    const QByteArray text = stat.readAll();
    // The name in parentheses may contain spaces, so the state letter is found after the last ')'.
    // In "123 (sshd) Z ..." it is the character two past it.
    const qsizetype end = text.lastIndexOf(')');
    return end < 0 || text.mid(end + 2, 1) != "Z";
}

} // namespace

PrivateSshd::PrivateSshd(const TestServers &servers, const QByteArrayList &settings)
    : PrivateSshd(servers, QByteArray(), nullptr, settings)
{}

PrivateSshd::PrivateSshd(const TestServers &servers,
                         const QByteArray &extraConfig,
                         const NetworkNamespace *inside)
    : PrivateSshd(servers, extraConfig, inside, {})
{}

PrivateSshd::PrivateSshd(const TestServers &servers,
                         const QByteArray &extraConfig,
                         const NetworkNamespace *inside,
                         const QByteArrayList &settings)
    : m_inside(inside)
    , m_port(freeLoopbackPort())
{
    if (!m_dir.isValid())
        throw Failure(QStringLiteral("cannot create a folder for the private sshd"));
    m_config = m_dir.filePath(QStringLiteral("sshd_config"));
    const QByteArray shared
        = readAll(QDir(servers.directory()).filePath(QStringLiteral("ssh/sshd_config")));
    // sshd takes the first value of a setting, so the extra ones go first.
    writeAll(
        m_config,
        extraConfig + '\n'
            + privateConfig(shared, m_port, m_dir.filePath(QStringLiteral("sshd.pid")), settings));

    const QList<QByteArray> hostKey = readAll(servers.hostKeyFile()).trimmed().split(' ');
    if (hostKey.size() < 2)
        throw Failure(QStringLiteral("%1 holds no host key").arg(servers.hostKeyFile()));
    writeAll(knownHostsFile(),
             QStringLiteral("[%1]:%2 ").arg(host()).arg(m_port).toUtf8() + hostKey[0] + ' '
                 + hostKey[1] + '\n');
    // -D keeps sshd in the foreground so that m_process tracks it. -E sends its log to logPath,
    // which start quotes when the daemon fails to come up.
    const QStringList arguments{
        QStringLiteral("-D"), QStringLiteral("-f"), m_config, QStringLiteral("-E"), logPath()};
    if (m_inside) {
        // nsenter replaces itself with sshd, so the process started is the listener.
        m_process.setProgram(m_inside->launcher());
        m_process.setArguments(m_inside->launcherArguments() + QStringList{sshdProgram}
                               + arguments);
    } else {
        m_process.setProgram(sshdProgram);
        m_process.setArguments(arguments);
    }
}

PrivateSshd::~PrivateSshd()
{
    stop();
}

QString PrivateSshd::knownHostsFile() const
{
    return m_dir.filePath(QStringLiteral("known_hosts"));
}

QString PrivateSshd::logPath() const
{
    return m_dir.filePath(QStringLiteral("sshd.log"));
}

bool PrivateSshd::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

void PrivateSshd::start()
{
    if (isRunning())
        return;
    m_process.start();
    if (!m_process.waitForStarted(sshdStartMs))
        throw Failure(QStringLiteral("sshd did not start: ") + m_process.errorString());
    QElapsedTimer waited;
    waited.start();
    // A started process need not be listening yet. The banner check is retried every 50 ms until
    // it succeeds, the daemon exits or 15 s pass.
    while (!greets()) {
        if (!isRunning() || waited.elapsed() > sshdStartMs) {
            const QString log = QString::fromUtf8(readAll(logPath()));
            // The log is read before stop is called, and its last 2000 characters go into the
            // message. stop keeps a half-started daemon from outliving the failure.
            stop();
            throw Failure(QStringLiteral("the private sshd on port %1 did not come up: %2")
                              .arg(m_port)
                              .arg(log.right(2000)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void PrivateSshd::freeze()
{
    if (!isRunning())
        return;
    // The listener is stopped first so that it accepts nothing new while its descendants are being
    // listed and stopped. thaw reverses this order.
    const qint64 listener = m_process.processId();
    ::kill(pid_t(listener), SIGSTOP);
    for (qint64 pid : descendantsOf(listener))
        ::kill(pid_t(pid), SIGSTOP);
}

void PrivateSshd::thaw()
{
    if (!isRunning())
        return;
    const qint64 listener = m_process.processId();
    for (qint64 pid : descendantsOf(listener))
        ::kill(pid_t(pid), SIGCONT);
    ::kill(pid_t(listener), SIGCONT);
}

void PrivateSshd::configure(const QByteArray &lines)
{
    // The whole file is rewritten with the lines appended. By the first-value rule noted in the
    // constructor, a keyword set earlier in the file keeps its earlier value.
    writeAll(m_config, readAll(m_config) + '\n' + lines + '\n');
}

// SIGTERM first, as a service manager would; whatever lingers is killed, so that every
// client's connection is surely cut when this returns.
void PrivateSshd::stop()
{
    if (!isRunning())
        return;
    const qint64 listener = m_process.processId();
    // Descendants are listed before any signal is sent, while they are still children of the
    // listener. Once it dies they would be reparented and missed.
    QList<qint64> all = descendantsOf(listener);
    all.prepend(listener);
    for (qint64 pid : std::as_const(all)) {
        ::kill(pid_t(pid), SIGTERM);
        // A frozen one would hold the signal until it runs again.
        ::kill(pid_t(pid), SIGCONT);
    }
    QElapsedTimer waited;
    waited.start();
    const auto anyAlive = [&all] {
        return std::any_of(all.cbegin(), all.cend(), [](qint64 pid) { return exists(pid); });
    };
    // Waits up to 5 s in 20 ms steps for each listed process to exit or become a zombie, then
    // SIGKILLs whatever remains.
    while (anyAlive() && waited.elapsed() < sshdStopMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (qint64 pid : std::as_const(all)) {
        if (exists(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    m_process.waitForFinished(sshdStopMs);
}

bool PrivateSshd::greets() const
{
    QTcpSocket socket;
    if (m_inside) {
        const int fd = m_inside->connectInside(m_port);
        // Inside a namespace the connection is made by connectInside, and its descriptor is handed
        // to QTcpSocket for reading.
        if (fd < 0 || !socket.setSocketDescriptor(fd))
            return false;
    } else {
        socket.connectToHost(host(), m_port);
        if (!socket.waitForConnected(1000))
            return false;
    }
    // An SSH server sends its identification line as soon as it accepts a connection. A line
    // starting with "SSH-2.0-" within 2 s therefore shows the daemon is serving.
    return socket.waitForReadyRead(2000) && socket.readLine().startsWith("SSH-2.0-");
}

} // namespace corvane::test
