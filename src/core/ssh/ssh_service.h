#pragma once

#include "core/app/lifecycle.h"
#include "core/ssh/command_options.h"
#include "core/ssh/command_result.h"
#include "core/ssh/connection_params.h"
#include "core/ssh/sftp_client.h"
#include "core/ssh/ssh_settings.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::core {

class Dialogs;

namespace ssh {
class SshConnection;
}

// Holds one SSH connection at a time and offers what the features need on it: running
// commands, an interactive shell and SFTP. The connection lives on its own worker thread;
// every operation here is called from the UI thread and never blocks it.
//
// Host keys are checked against the known-hosts files before any credential is sent; an
// unknown key is shown to the user through Dialogs::confirmHostKey, a changed one is refused.
class SSHService final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SSHService)
    Q_PROPERTY(
        ConnectionStatus connectionStatus READ connectionStatus NOTIFY connectionStatusChanged)

public:
    enum class ConnectionStatus { disconnected, connecting, connected, error };
    Q_ENUM(ConnectionStatus)

    SSHService(Dialogs &dialogs, SshSettings settings, QObject *parent = nullptr);
    ~SSHService() override;

    // Opens the connection, checks the host key and logs in: with the key when one is given
    // and readable, else with the password; through the SSH agent that SSH_AUTH_SOCK names
    // when neither is given or the server refused them. Throws ConnectFailure "Failed to
    // connect: ...", which tells a server that could not be reached from a key or login it
    // refused.
    QCoro::Task<void> connect(ConnectionParams params);
    bool isConnected() const;
    // The command's standard output and standard error, as UTF-8 text; runCommand with the
    // default options.
    QCoro::Task<QString> executeCommand(QString command);
    // Runs the command, hands it the options' input, closes its standard input and reports its
    // output and exit status.
    // Throws Failure "Not connected", or "Failed to execute command: ..." when the command
    // cannot be run, the connection goes, or the time-out of the options passes first.
    QCoro::Task<CommandResult> runCommand(QString command, CommandOptions options = {});
    // Connects, runs a probe command and disconnects; never throws.
    QCoro::Task<bool> testConnection(ConnectionParams params);
    // testConnection that says why: a connection that cannot be made (refused or changed host
    // key, failed login, unreachable server) or a probe that cannot be run throws its Failure.
    // False means the probe ran but answered something else. Disconnects in every case.
    QCoro::Task<bool> probeConnection(ConnectionParams params);

    static constexpr int defaultShellColumns = 132;
    static constexpr int defaultShellRows = 43;

    // Opens a shell on an xterm terminal of 132 columns and 43 rows, or of the given size (a
    // view that is already laid out gets its prompt drawn at its own width from the start).
    QCoro::Task<void> startInteractiveShell();
    QCoro::Task<void> startInteractiveShell(int columns, int rows);
    void sendCommand(const QString &text);
    void sendRawBytes(const QByteArray &bytes);
    void resizeTerminal(int columns, int rows);
    // Flow control for a consumer that falls behind: while paused the server holds the shell's
    // output back (the program writing it blocks), so nothing piles up on this side.
    void pauseOutput(bool paused);
    // A connection in the background (a terminal without the keyboard focus) reads and decrypts
    // only when nothing more urgent wants the processor; kept across reconnects.
    void setInBackground(bool background);
    QCoro::Task<void> closeShell();
    bool isShellActive() const { return m_shellActive; }

    // Whether the held connection still works as far as this side knows; a loss already seen
    // counts even when connectionLost has not been delivered yet. Never throws.
    QCoro::Task<bool> isAlive();

    // An SFTP client on the held connection. Throws Failure.
    QCoro::Task<std::unique_ptr<SftpClient>> openSftp();

    // Ends the shell and the connection. Whatever the server does, it completes within a few
    // seconds: a connection that does not close in time is cut.
    QCoro::Task<void> disconnect();

    ConnectionStatus connectionStatus() const { return m_status; }
    // The held connection, for services that run channels of their own on it; null when none.
    std::shared_ptr<ssh::SshConnection> connection() const { return m_connection; }

    void onClose() override;

Q_SIGNALS:
    // Every chunk the shell writes, standard output and standard error, in arrival order.
    void rawOutput(QByteArray chunk);
    void connectionStatusChanged(corvane::core::SSHService::ConnectionStatus status);
    // The server ended the shell (for example after "exit").
    void shellEnded();
    // The connection dropped by itself; the next operation will fail.
    void connectionLost(QString reason);

private:
    void setStatus(ConnectionStatus status);
    void adopt(std::shared_ptr<ssh::SshConnection> connection);
    void release();

    Dialogs &m_dialogs;
    SshSettings m_settings;
    std::shared_ptr<ssh::SshConnection> m_connection;
    // The connection a running connect() is setting up, aborted when that attempt is dropped.
    std::weak_ptr<ssh::SshConnection> m_pending;
    quint64 m_connectAttempt = 0;
    quint64 m_shellId = 0; // the shell whose output is forwarded; 0 when none is held
    quint64 m_nextShellId = 0;
    bool m_shellActive = false;
    bool m_inBackground = false;
    bool m_closed = false;
    ConnectionStatus m_status = ConnectionStatus::disconnected;
};

} // namespace corvane::core
