/*
 * Runs one libssh session on its worker thread. It opens a TCP socket or takes a tunnel's
 * descriptor, checks the host key and logs in, then carries commands, one shell, SFTP sessions and
 * transfers, tunnels and tenants over that session. After login, a socket notifier and an optional
 * keep-alive timer drive pump(), which polls libssh without blocking and lets each channel flush,
 * finish or move on. Once markLost records a reason, requireUsable refuses new work and the shell
 * operations do nothing. Calls go open or openOver, then trustHostKey when the key was accepted,
 * then setKeepalive and authenticate; close tears down channels before the session.
 */
#include "core/ssh/ssh_worker.h"

#include "core/app/failure.h"
#include "core/ssh/connect_failure.h"
#include "core/ssh/exec_channel.h"
#include "core/ssh/host_key_check.h"
#include "core/ssh/server_alive_monitor.h"
#include "core/ssh/session_tenant.h"
#include "core/ssh/sftp_connection.h"
#include "core/ssh/shell_channel.h"
#include "core/ssh/socket_guard.h"
#include "core/ssh/ssh_authenticator.h"
#include "core/ssh/ssh_log.h"
#include "core/ssh/tcp_socket.h"
#include "core/ssh/tunnel_channel.h"

#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace corvane::core::ssh {

namespace {

// Used when the session dropped by itself; closedText is used instead when the socket guard was
// aborted, so a deliberate cut is not reported as a loss.
const QString lostText = QStringLiteral("The connection to the server was lost");
const QString closedText = QStringLiteral("The connection was closed");

} // namespace

// The guard is shared, so an abort made through it reaches the descriptors this worker attached to
// it.
SshWorker::SshWorker(SshSettings settings, std::shared_ptr<SocketGuard> socketGuard)
    : m_settings(std::move(settings))
    , m_socketGuard(std::move(socketGuard))
{}

SshWorker::~SshWorker()
{
    // Destruction runs the full teardown, so pending work of a worker dropped without close still
    // fails instead of waiting forever.
    close();
}

ssh_session SshWorker::session() const
{
    return m_session.get();
}

std::optional<HostKeyPrompt> SshWorker::open(const QString &host, int port, const QString &username)
{
    // A connection aborted before its socket exists goes no further and reports as closed.
    if (m_socketGuard->isAborted())
        throw Failure(closedText);
    const int fd = openTcpSocket(host, port, m_settings.connectTimeout, *m_socketGuard);
    return openOver(fd, host, port, username);
}

// Serves a direct socket and the peer socket of a jump host's tunnel alike. Returns a prompt for
// an unknown key and nothing for a known one; host and port are kept for log messages.
std::optional<HostKeyPrompt>
SshWorker::openOver(int fd, const QString &host, int port, const QString &username)
{
    m_host = host;
    m_port = port;
    m_socketGuard->attach(fd);
    configure(host, port, username, fd);
    qCInfo(lcSsh) << "connecting to" << host << port;
    // A failure here stays a plain Failure; only host-key failures below get the hostKey stage, so
    // a refused key is told apart from an unreachable server.
    if (ssh_connect(session()) != SSH_OK)
        throw Failure(QString::fromUtf8(ssh_get_error(session())));
    try {
        return checkHostKey(session(), m_settings, host, port);
    } catch (const Failure &failure) {
        throw ConnectFailure(ConnectFailure::Stage::hostKey, failure.message());
    }
}

void SshWorker::configure(const QString &host, int port, const QString &username, int fd)
{
    // Each open starts a fresh session, and the reset frees any earlier one. If ssh_new fails,
    // nothing owns the descriptor yet, so it is closed here.
    m_session.reset(ssh_new());
    if (!m_session) {
        ::close(fd);
        throw Failure(QStringLiteral("Cannot create an SSH session"));
    }
    ssh_session s = session();
    // From here on libssh owns the descriptor and closes it with the session.
    ssh_options_set(s, SSH_OPTIONS_FD, &fd);
    // These arrays must stay alive until the ssh_options_set calls below that read their pointers
    // have returned.
    const QByteArray hostBytes = host.toUtf8();
    const QByteArray userBytes = username.toUtf8();
    const QByteArray knownHosts = m_settings.knownHostsFile.toUtf8();
    const QByteArray userKnownHosts = m_settings.userKnownHostsFile.toUtf8();
    // The options take pointers to typed values: the port as unsigned int and the time-out as long
    // seconds, so a connectTimeout of 15 s gives 15.
    const unsigned int portValue = unsigned(port);
    const long timeout = long(m_settings.connectTimeout.count());
    const int on = 1;
    const bool off = false;
    ssh_options_set(s, SSH_OPTIONS_HOST, hostBytes.constData());
    ssh_options_set(s, SSH_OPTIONS_PORT, &portValue);
    ssh_options_set(s, SSH_OPTIONS_USER, userBytes.constData());
    // The server records decide where to connect: ~/.ssh/config must not redirect them.
    ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &off);
    ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
    // The user's file goes in the slot libssh reads as the global known-hosts file, so lookups
    // consult both files.
    ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, userKnownHosts.constData());
    ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout);
    // Disables Nagle's delay so small packets such as single keystrokes go out at once.
    ssh_options_set(s, SSH_OPTIONS_NODELAY, &on);
}

// Opens a channel from this session to host:port and returns the descriptor of its other end,
// which the next hop passes to openOver. The tunnel pumps this worker through its callback and
// stays in m_tunnels until it finishes or the session ends.
int SshWorker::openTunnel(const QString &host, int port)
{
    requireUsable();
    auto tunnel = std::make_unique<TunnelChannel>(session(), host, port, [this] { pump(); });
    const int fd = tunnel->takePeerSocket();
    m_tunnels.push_back(std::move(tunnel));
    qCInfo(lcSsh) << "tunnel from" << m_host << m_port << "to" << host << port;
    return fd;
}

void SshWorker::trustHostKey()
{
    requireUsable();
    ssh::trustHostKey(session(), m_settings);
}

// Only stored here; startWatching reads it after login, so it has to be set before authenticate.
void SshWorker::setKeepalive(KeepaliveSettings keepalive)
{
    m_keepaliveSettings = keepalive;
}

void SshWorker::authenticate(const SshCredentials &credentials)
{
    requireUsable();
    try {
        SshAuthenticator(session(), credentials).run();
    } catch (const Failure &failure) {
        // A server that still listens has refused the credentials; one that went away while
        // they were being tried has refused nothing.
        if (ssh_is_connected(session())
            && !(ssh_get_status(session()) & (SSH_CLOSED | SSH_CLOSED_ERROR)))
            throw ConnectFailure(ConnectFailure::Stage::login, failure.message());
        throw;
    }
    qCInfo(lcSsh) << "logged in to" << m_host << m_port;
    // Watching starts only after a successful login; until then pump() returns at once because
    // there is no event.
    startWatching();
}

void SshWorker::startWatching()
{
    // Registering the session with an event lets ssh_event_dopoll process it with a zero time-out.
    m_event.reset(ssh_event_new());
    if (!m_event || ssh_event_add_session(m_event.get(), session()) != SSH_OK)
        throw Failure(QStringLiteral("Cannot watch the connection"));
    // The guard's duplicate stays valid even after libssh closed its own descriptor.
    const int fd = m_socketGuard->attach(ssh_get_fd(session()));
    // Each time the guard's duplicate becomes readable, pump() runs.
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &SshWorker::pump);
    if (!m_keepaliveSettings.isEnabled())
        return;
    // The monitor is told countMax; each timer tick either pumps or, once tick() returns false,
    // marks the connection lost.
    m_alive = std::make_unique<ServerAliveMonitor>(session(), m_keepaliveSettings.countMax);
    m_keepalive = new QTimer(this);
    m_keepalive->setInterval(m_keepaliveSettings.interval);
    QObject::connect(m_keepalive, &QTimer::timeout, this, &SshWorker::sendKeepalive);
    m_keepalive->start();
}

// Throws "Not connected" before open and the recorded reason after a loss or close. Operations
// that start new work call this first; the shell operations check the reason themselves and do
// nothing instead of throwing.
void SshWorker::requireUsable() const
{
    if (!m_session)
        throw Failure(QStringLiteral("Not connected"));
    if (!m_lostReason.isEmpty())
        throw Failure(m_lostReason);
}

// The channel holds the promise. settle completes it once the channel finishes; a time-out or a
// loss fails it instead. Ids count up from 1, so a late timer for a command that already finished
// finds nothing.
void SshWorker::execute(const QByteArray &command,
                        const CommandOptions &options,
                        SharedPromise<ExecResult> promise)
{
    requireUsable();
    const quint64 id = ++m_nextCommandId;
    m_commands.emplace(
        id, std::make_unique<ExecChannel>(session(), command, options, std::move(promise)));
    // A zero time-out means none; 30 s arms a timer that fires 30 s later unless settle removed
    // the command first.
    if (options.timeout.count() > 0) {
        QTimer::singleShot(options.timeout, this, [this, id, timeout = options.timeout] {
            timeOutCommand(id, timeout);
        });
    }
}

// Terminates, fails and drops the command, then pumps so the channel's end is processed. A
// time-out of 1500 ms reads "timed out after 1.5 s".
void SshWorker::timeOutCommand(quint64 id, std::chrono::milliseconds timeout)
{
    const auto it = m_commands.find(id);
    if (it == m_commands.end())
        return;
    it->second->terminate();
    it->second->fail(QStringLiteral("The command timed out after %1 s")
                         .arg(QString::number(double(timeout.count()) / 1000.0)));
    m_commands.erase(it);
    pump();
}

void SshWorker::startShell(quint64 shellId, int columns, int rows)
{
    requireUsable();
    // An earlier shell is ended first and reports shellEnded under its old id, because m_shellId
    // changes only afterwards. New output carries the id the caller numbered.
    closeShell();
    m_shell = std::make_unique<ShellChannel>(
        session(), columns, rows, [this, shellId](QByteArray chunk) {
            Q_EMIT shellOutput(shellId, std::move(chunk));
        });
    m_shellId = shellId;
}

// shellEnded is emitted only when a shell was held, so repeated calls stay silent.
void SshWorker::closeShell()
{
    if (m_shell) {
        m_shell.reset();
        Q_EMIT shellEnded(m_shellId);
    }
}

void SshWorker::writeShell(const QByteArray &bytes)
{
    // After a loss, writes are dropped quietly; the loss was already reported through
    // connectionLost.
    if (m_shell && m_lostReason.isEmpty())
        m_shell->write(bytes);
}

void SshWorker::resizeShell(int columns, int rows)
{
    if (m_shell && m_lostReason.isEmpty())
        m_shell->resize(columns, rows);
}

void SshWorker::setInBackground([[maybe_unused]] bool background)
{
#ifdef __linux__
    // Idle, not a higher nice value: an unprivileged thread may come back from it.
    sched_param parameters{};
    // With a zero priority field, as both policies need, this affects only the thread running this
    // call; other platforms ignore the request.
    pthread_setschedparam(pthread_self(), background ? SCHED_IDLE : SCHED_OTHER, &parameters);
#endif
}

void SshWorker::pauseShellOutput(bool paused)
{
    if (m_shell && m_lostReason.isEmpty())
        m_shell->setPaused(paused);
}

// Returns an id, not the connection. Later calls go through sftp(id), which refuses after a loss
// or once closeSftp removed the id.
quint64 SshWorker::openSftp()
{
    requireUsable();
    const quint64 id = ++m_nextSftpId;
    m_sftp.emplace(id, std::make_unique<SftpConnection>(session()));
    return id;
}

SftpConnection &SshWorker::sftp(quint64 id)
{
    requireUsable();
    const auto it = m_sftp.find(id);
    if (it == m_sftp.end())
        throw Failure(QStringLiteral("The SFTP session is closed"));
    return *it->second;
}

void SshWorker::closeSftp(quint64 id)
{
    // Transfers built on this SFTP session are dropped before the session itself.
    std::erase_if(m_transfers, [id](const auto &entry) { return entry.first.first == id; });
    m_sftp.erase(id);
}

void SshWorker::startTransfer(quint64 sftpId,
                              quint64 transferId,
                              SftpTransfer::Direction direction,
                              const QString &remotePath,
                              const QString &localPath,
                              std::stop_token stop,
                              SharedPromise<void> promise)
{
    SftpConnection &connection = sftp(sftpId);
    // The key pairs the SFTP id with the transfer id, so equal transfer ids under two SFTP
    // sessions do not collide; an existing key is replaced.
    const std::pair key{sftpId, transferId};
    m_transfers[key] = std::make_unique<SftpTransfer>(connection,
                                                      direction,
                                                      remotePath,
                                                      localPath,
                                                      std::move(stop),
                                                      std::move(promise),
                                                      [this, key](qint64 done, qint64 total) {
                                                          Q_EMIT transferProgress(
                                                              key.first, key.second, done, total);
                                                      });
    continueTransfer(key);
}

// A transfer moves on whenever something arrived for it, which pump() hands it. It gets a turn
// of its own only when data is waiting that libssh collected outside of pump(), for which the
// socket will not signal again.
void SshWorker::continueTransfer(std::pair<quint64, quint64> key)
{
    const auto it = m_transfers.find(key);
    if (it == m_transfers.end())
        return;
    SftpTransfer &transfer = *it->second;
    // The transfer reports its own progress as it goes, always before its outcome.
    const bool over = transfer.step();
    if (over) {
        transfer.settle();
        m_transfers.erase(it);
        return;
    }
    if (transfer.wantsTurn())
        scheduleTransfer(key);
}

void SshWorker::scheduleTransfer(std::pair<quint64, quint64> key)
{
    // A key already queued is not queued again; the entry is erased just before its turn runs, so
    // that turn may queue it anew.
    if (!m_scheduled.insert(key).second)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, key] {
            m_scheduled.erase(key);
            continueTransfer(key);
            // Pumps after the turn so that what the step sent or received is processed.
            pump();
        },
        Qt::QueuedConnection);
}

void SshWorker::continueTransfers()
{
    // Keys are copied first because a step that ends a transfer erases it from the map during the
    // loop.
    std::vector<std::pair<quint64, quint64>> keys;
    keys.reserve(m_transfers.size());
    for (const auto &entry : m_transfers)
        keys.push_back(entry.first);
    for (const auto &key : keys)
        continueTransfer(key);
}

void SshWorker::pump()
{
    // Before the login there is nothing to multiplex yet.
    if (m_pumping || !m_session || !m_event)
        return;
    // Guards against reentry: a tunnel's callback may call pump() while one is running, and the
    // nested call returns at once.
    m_pumping = true;
    // A zero time-out processes only what has arrived and never blocks the thread. After a loss,
    // polling stops, but the rest still runs so closed channels are handed on.
    if (m_lostReason.isEmpty())
        ssh_event_dopoll(m_event.get(), 0);
    if (m_shell)
        m_shell->flush();
    settle();
    continueTransfers();
    for (const auto &tunnel : m_tunnels)
        tunnel->flush();
    // Finished tunnels are removed only after their last flush.
    std::erase_if(m_tunnels, [](const auto &tunnel) { return tunnel->isFinished(); });
    for (const auto &tenant : m_tenants)
        tenant->pumped();
    m_pumping = false;
}

// Hands on whatever the callbacks recorded while libssh processed packets.
void SshWorker::settle()
{
    // A disconnected or closed session is marked lost once; the aborted guard decides whether it
    // reads as closed or lost.
    if (m_lostReason.isEmpty()
        && (!ssh_is_connected(session())
            || (ssh_get_status(session()) & (SSH_CLOSED | SSH_CLOSED_ERROR))))
        markLost(m_socketGuard->isAborted() ? closedText : lostText);
    // If the check above marked a loss, failPending already emptied this map and the loop finds
    // nothing.
    for (auto it = m_commands.begin(); it != m_commands.end();) {
        if (it->second->isFinished()) {
            it->second->complete();
            it = m_commands.erase(it);
        } else {
            ++it;
        }
    }
    if (m_shell && m_shell->isClosed())
        closeShell();
}

void SshWorker::sendKeepalive()
{
    // When tick() gives up, the message names the count and the total wait; a countMax of 1 picks
    // the singular "request".
    if (m_session && m_lostReason.isEmpty() && m_alive && !m_alive->tick()) {
        const int count = m_keepaliveSettings.countMax;
        markLost(QStringLiteral("The server stopped answering: %1 keep-alive %2 in %3 s went "
                                "unanswered")
                     .arg(count)
                     .arg(count == 1 ? QStringLiteral("request") : QStringLiteral("requests"))
                     .arg(qint64(m_keepaliveSettings.interval.count()) * count));
        return;
    }
    pump();
}

void SshWorker::markLost(const QString &reason)
{
    // The reason is recorded before anything else, so everything run from here and every later
    // requireUsable sees the connection as gone.
    m_lostReason = reason;
    if (m_socketGuard->isAborted())
        qCInfo(lcSsh) << "connection to" << m_host << m_port << "closed";
    else
        qCWarning(lcSsh) << "connection to" << m_host << m_port << "ended:" << reason;
    // Both objects are children of this worker; deleting them stops any further socket or timer
    // signal at once.
    delete std::exchange(m_notifier, nullptr);
    delete std::exchange(m_keepalive, nullptr);
    failPending(reason);
    closeShell();
    // The sessions that ran through this one end with it.
    m_tunnels.clear();
    for (const auto &tenant : m_tenants)
        tenant->lost(reason);
    Q_EMIT connectionLost(reason);
}

void SshWorker::failPending(const QString &reason)
{
    // Both maps are emptied, so settle and late time-outs find nothing left to complete.
    for (const auto &[key, transfer] : m_transfers)
        transfer->fail(reason);
    m_transfers.clear();
    for (const auto &[id, command] : m_commands)
        command->fail(reason);
    m_commands.clear();
}

SessionTenant &
SshWorker::addTenant(const std::function<std::unique_ptr<SessionTenant>(ssh_session)> &make)
{
    requireUsable();
    // The factory gets the live session. The tenant is kept until close and hears of each pump and
    // of a loss.
    m_tenants.push_back(make(session()));
    return *m_tenants.back();
}

void SshWorker::close()
{
    // Their channels belong to the session, so they go first.
    m_tenants.clear();
    failPending(closedText);
    closeShell();
    m_sftp.clear();
    m_tunnels.clear();
    delete std::exchange(m_notifier, nullptr);
    delete std::exchange(m_keepalive, nullptr);
    m_alive.reset();
    if (m_session) {
        // The session leaves the event before either is freed.
        if (m_event)
            ssh_event_remove_session(m_event.get(), session());
        m_event.reset();
        // The goodbye is sent only on a session that is still connected.
        if (ssh_is_connected(session()))
            ssh_disconnect(session());
        m_session.reset();
        qCInfo(lcSsh) << "disconnected from" << m_host << m_port;
    }
    // The guard lets go of its descriptors last, after the session that used them has been freed.
    m_socketGuard->release();
}

} // namespace corvane::core::ssh
