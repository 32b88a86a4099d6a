#pragma once

#include "core/app/dialogs.h"
#include "core/ssh/command_options.h"
#include "core/ssh/exec_result.h"
#include "core/ssh/keepalive_settings.h"
#include "core/ssh/sftp_transfer.h"
#include "core/ssh/ssh_handles.h"
#include "core/ssh/ssh_settings.h"
#include "core/ssh/worker_promise.h"

#include <QByteArray>
#include <QObject>

#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace corvane::core::ssh {

class ExecChannel;
class SessionTenant;
class ShellChannel;
class ServerAliveMonitor;
class TunnelChannel;
class SftpConnection;
class SocketGuard;
struct SshCredentials;

// Owns one libssh session and lives on that connection's own thread; every member runs there.
// Requests arrive as queued calls from SshConnection. Between requests the thread's event loop
// watches the socket and lets libssh process whatever arrived, which feeds the callbacks of
// every open channel: that one loop multiplexes all commands, the shell and SFTP.
class SshWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SshWorker)

public:
    SshWorker(SshSettings settings, std::shared_ptr<SocketGuard> socketGuard);
    ~SshWorker() override;

    // Opens the socket and the SSH transport; returns the question to ask when the host key
    // is not known yet. Throws Failure.
    std::optional<HostKeyPrompt> open(const QString &host, int port, const QString &username);
    // The same over a socket that already leads to the server (through a jump host); the
    // session owns fd from now on.
    std::optional<HostKeyPrompt>
    openOver(int fd, const QString &host, int port, const QString &username);
    // Opens a `direct-tcpip` channel from the server to host:port and returns a local socket
    // that stands for it, for the next session of a chain of jump hosts. Throws Failure.
    int openTunnel(const QString &host, int port);
    void trustHostKey();
    // Watching the server starts with a successful login; set before that.
    void setKeepalive(KeepaliveSettings keepalive);
    void authenticate(const SshCredentials &credentials);

    // Starts the command; the promise is settled when its channel closes, or fails when the
    // command outlives its time-out (the command is then ended).
    void execute(const QByteArray &command,
                 const CommandOptions &options,
                 SharedPromise<ExecResult> promise);

    // Replaces any open shell with a new one; its output is signalled under shellId.
    void startShell(quint64 shellId, int columns, int rows);
    void closeShell();
    void writeShell(const QByteArray &bytes);
    void resizeShell(int columns, int rows);
    void pauseShellOutput(bool paused);
    // Moves this connection's thread to the idle scheduling class or back to the normal one.
    void setInBackground(bool background);

    quint64 openSftp();
    SftpConnection &sftp(quint64 id);
    void closeSftp(quint64 id);
    // Runs a streamed copy slice by slice, reporting its progress as it goes.
    void startTransfer(quint64 sftpId,
                       quint64 transferId,
                       SftpTransfer::Direction direction,
                       const QString &remotePath,
                       const QString &localPath,
                       std::stop_token stop,
                       SharedPromise<void> promise);

    // Adds work that runs channels of its own on this session; make receives the session.
    // The tenant stays until the connection closes. Throws Failure when it is not usable.
    SessionTenant &
    addTenant(const std::function<std::unique_ptr<SessionTenant>(ssh_session)> &make);

    // Ends the connection; every pending request fails.
    void close();

    // Throws the reason the connection is no longer usable, if it is not.
    void requireUsable() const;
    // Lets libssh process what arrived, hands shell input on and finishes ended commands.
    // Runs after every request and whenever the socket has data.
    void pump();

Q_SIGNALS:
    void shellOutput(quint64 shellId, QByteArray chunk);
    void shellEnded(quint64 shellId);
    void connectionLost(QString reason);
    void transferProgress(quint64 sftpId, quint64 transferId, qint64 done, qint64 total);

private:
    void configure(const QString &host, int port, const QString &username, int fd);
    void startWatching();
    void settle();
    void sendKeepalive();
    void continueTransfer(std::pair<quint64, quint64> key);
    void scheduleTransfer(std::pair<quint64, quint64> key);
    void continueTransfers();
    void timeOutCommand(quint64 id, std::chrono::milliseconds timeout);
    void markLost(const QString &reason);
    void failPending(const QString &reason);
    ssh_session session() const;

    SshSettings m_settings;
    std::shared_ptr<SocketGuard> m_socketGuard;
    SessionHandle m_session;
    EventHandle m_event;
    QString m_host;
    int m_port = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_keepalive = nullptr;
    KeepaliveSettings m_keepaliveSettings;
    std::unique_ptr<ServerAliveMonitor> m_alive;
    // Keyed by a number of their own, so that a time-out can never hit a later command.
    std::map<quint64, std::unique_ptr<ExecChannel>> m_commands;
    quint64 m_nextCommandId = 0;
    std::unique_ptr<ShellChannel> m_shell;
    quint64 m_shellId = 0;
    std::map<quint64, std::unique_ptr<SftpConnection>> m_sftp;
    quint64 m_nextSftpId = 0;
    // Keyed by SFTP session and transfer number; declared after m_sftp so they go first.
    std::map<std::pair<quint64, quint64>, std::unique_ptr<SftpTransfer>> m_transfers;
    // Transfers with a turn already queued, so that none is queued twice.
    std::set<std::pair<quint64, quint64>> m_scheduled;
    // Channels that carry the sessions of the next hops of a chain of jump hosts.
    std::vector<std::unique_ptr<TunnelChannel>> m_tunnels;
    std::vector<std::unique_ptr<SessionTenant>> m_tenants;
    QString m_lostReason;
    bool m_pumping = false;
};

} // namespace corvane::core::ssh
