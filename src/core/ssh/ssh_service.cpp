#include "core/ssh/ssh_service.h"

#include "core/app/dialogs.h"
#include "core/app/failure.h"
#include "core/ssh/connect_failure.h"
#include "core/ssh/sftp_client.h"
#include "core/ssh/ssh_connection.h"
#include "core/ssh/ssh_credentials.h"
#include "core/ssh/ssh_log.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFutureWatcher>
#include <QPointer>

#include <unistd.h>

// Every awaited value below is named first: GCC 12 destroys the temporaries of an expression
// that contains co_await twice.

namespace corvane::core {

using ssh::SharedPromise;
using ssh::SshConnection;
using ssh::SshWorker;

namespace {

QString messageOf(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->message();
    return QString::fromUtf8(error.what());
}

std::optional<QByteArray> utf8(const std::optional<QString> &text)
{
    return text ? std::optional(text->toUtf8()) : std::nullopt;
}

// How long a connection may take to say goodbye before its socket is cut: a server that
// stopped answering must not hold up leaving a page.
constexpr std::chrono::seconds closeGrace{3};
// The connection test's probe is trivial; a server that takes longer has a problem worth
// reporting rather than a spinner that never stops.
constexpr std::chrono::seconds probeTimeout{30};

// True when the future finished within the time given.
QCoro::Task<bool> finishesWithin(QFuture<void> future, std::chrono::milliseconds limit)
{
    if (future.isFinished())
        co_return true;
    QFutureWatcher<void> watcher;
    // A future that finished meanwhile is reported by the watcher all the same.
    watcher.setFuture(future);
    auto finished = qCoro(&watcher, &QFutureWatcher<void>::finished, limit);
    co_await finished;
    co_return future.isFinished();
}

// Lets the worker end the shell and send its goodbye to the server. The worker may be stuck
// in a call waiting for a server that no longer answers; after the grace period the socket is
// cut, which breaks that call, and the close follows at once.
QCoro::Task<void> closeConnection(std::shared_ptr<SshConnection> connection)
{
    QFuture<void> closing = connection->call<void>([](SshWorker &worker) { worker.close(); });
    auto closedInTime = finishesWithin(closing, closeGrace);
    const bool closed = co_await closedInTime;
    if (closed)
        co_return;
    qCWarning(lcSsh) << "the server did not let the connection close; cutting it";
    connection->abort();
    auto closedAfterCut = finishesWithin(closing, closeGrace);
    co_await closedAfterCut;
    // Whatever is still running on the worker ends with the connection's last owner.
}

// Ends the connection, then the jump hosts it ran through, each politely.
QCoro::Task<void> closeRoute(std::shared_ptr<SshConnection> connection)
{
    for (std::shared_ptr<SshConnection> hop = std::move(connection); hop;) {
        auto closing = closeConnection(hop);
        co_await closing;
        hop = hop->jumpHost();
    }
}

QCoro::Task<ssh::ExecResult>
execute(std::shared_ptr<SshConnection> connection, QByteArray command, CommandOptions options)
{
    QFuture<ssh::ExecResult> running = connection->callLater<ssh::ExecResult>(
        [command = std::move(command), options](SshWorker &worker,
                                                SharedPromise<ssh::ExecResult> promise) {
            worker.execute(command, options, std::move(promise));
        });
    ssh::ExecResult result = co_await running;
    co_return result;
}

// How messages name a jump host: by its name and where it is.
QString jumpHostLabel(const ConnectionParams &hop)
{
    const QString endpoint = QStringLiteral("%1:%2").arg(hop.host).arg(hop.port);
    if (hop.name.isEmpty() || hop.name == hop.host)
        return endpoint;
    return QStringLiteral("%1 (%2)").arg(hop.name, endpoint);
}

QString jumpHostFailure(const ConnectionParams &hop, const QString &message)
{
    return QStringLiteral("Jump host %1: %2").arg(jumpHostLabel(hop), message);
}

std::shared_ptr<ssh::SshCredentials> credentialsOf(const ConnectionParams &params)
{
    auto credentials = std::make_shared<ssh::SshCredentials>();
    credentials->username = params.username;
    credentials->password = utf8(params.password);
    credentials->privateKey = utf8(params.privateKey);
    credentials->passphrase = utf8(params.passphrase);
    credentials->certificate = utf8(params.certificate);
    credentials->agentSocket = qgetenv("SSH_AUTH_SOCK");
    return credentials;
}

// Opens one session of the route (over the tunnel when the server lies behind a jump host),
// checks its host key like any other and logs in. A jump host's failures name it; they keep
// their stage, so a refused key is never retried on a timer.
QCoro::Task<void> logIn(std::shared_ptr<SshConnection> connection,
                        ConnectionParams params,
                        std::optional<int> tunnel,
                        QPointer<SSHService> owner,
                        Dialogs &dialogs,
                        bool isJumpHost)
{
    const auto named = [&](const QString &message) {
        return isJumpHost ? jumpHostFailure(params, message) : message;
    };
    try {
        QFuture<std::optional<HostKeyPrompt>> opening
            = connection->call<std::optional<HostKeyPrompt>>(
                [tunnel, host = params.host, port = params.port, username = params.username](
                    SshWorker &worker) {
                    return tunnel ? worker.openOver(*tunnel, host, port, username)
                                  : worker.open(host, port, username);
                });
        std::optional<HostKeyPrompt> unknownKey = co_await opening;
        if (unknownKey) {
            if (!owner)
                throw Failure(QStringLiteral("The connection was closed"));
            if (isJumpHost)
                unknownKey->jumpHost = jumpHostLabel(params);
            auto asking = dialogs.confirmHostKey(*unknownKey);
            const bool accepted = co_await asking;
            if (!accepted)
                throw ConnectFailure(ConnectFailure::Stage::hostKey,
                                     QStringLiteral("Host key not accepted"));
            QFuture<void> trusting
                = connection->call<void>([](SshWorker &worker) { worker.trustHostKey(); });
            co_await trusting;
        }
        QFuture<void> login = connection->call<void>(
            [credentials = credentialsOf(params), keepalive = params.keepalive](SshWorker &worker) {
                worker.setKeepalive(keepalive);
                worker.authenticate(*credentials);
            });
        co_await login;
    } catch (const std::exception &error) {
        throw ConnectFailure(ConnectFailure::stageOf(error), named(messageOf(error)));
    }
}

} // namespace

SSHService::SSHService(Dialogs &dialogs, SshSettings settings, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_settings(std::move(settings))
{}

SSHService::~SSHService()
{
    release();
}

void SSHService::setStatus(ConnectionStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT connectionStatusChanged(status);
}

bool SSHService::isConnected() const
{
    return m_connection && m_status == ConnectionStatus::connected;
}

QCoro::Task<void> SSHService::connect(ConnectionParams params)
{
    QPointer<SSHService> self(this);
    const quint64 attempt = ++m_connectAttempt;
    if (m_connection) {
        QObject::disconnect(m_connection->worker(), nullptr, this, nullptr);
        closeRoute(std::exchange(m_connection, nullptr));
    }
    release();
    setStatus(ConnectionStatus::connecting);

    // Each server of the route, jump hosts first, is reached through the one before it.
    std::vector<ConnectionParams> route = std::move(params.jumpHosts);
    route.push_back(std::move(params));
    const SshSettings settings = m_settings;
    std::shared_ptr<SshConnection> connection;
    QString failure;
    ConnectFailure::Stage stage = ConnectFailure::Stage::transport;
    for (std::size_t index = 0; index < route.size() && failure.isEmpty(); ++index) {
        const ConnectionParams &step = route[index];
        const bool isJumpHost = index + 1 < route.size();
        try {
            std::optional<int> tunnel;
            if (connection) {
                try {
                    QFuture<int> opening = connection->call<int>(
                        [host = step.host, port = step.port](SshWorker &worker) {
                            return worker.openTunnel(host, port);
                        });
                    tunnel = co_await opening;
                } catch (const std::exception &error) {
                    throw ConnectFailure(ConnectFailure::Stage::transport,
                                         jumpHostFailure(route[index - 1], messageOf(error)));
                }
            }
            if (!self || self->m_closed || attempt != m_connectAttempt) {
                if (tunnel)
                    ::close(*tunnel);
                break;
            }
            auto next = std::make_shared<SshConnection>(settings);
            if (connection)
                next->runThrough(std::move(connection));
            connection = std::move(next);
            m_pending = connection;
            auto loggingIn = logIn(connection, step, tunnel, self, m_dialogs, isJumpHost);
            co_await loggingIn;
        } catch (const std::exception &error) {
            failure = messageOf(error);
            stage = ConnectFailure::stageOf(error);
            if (isJumpHost && !dynamic_cast<const ConnectFailure *>(&error))
                failure = jumpHostFailure(step, failure);
        }
    }
    if (failure.isEmpty() && (!self || self->m_closed))
        failure = QStringLiteral("The connection was closed");
    else if (failure.isEmpty() && attempt != m_connectAttempt)
        failure = QStringLiteral("A newer connection attempt replaced this one");
    if (!failure.isEmpty()) {
        if (self && attempt == m_connectAttempt)
            setStatus(ConnectionStatus::error);
        throw ConnectFailure(stage, QStringLiteral("Failed to connect: ") + failure);
    }
    // Held from now on: a later disconnect closes it politely instead of cutting it.
    m_pending.reset();
    adopt(std::move(connection));
    setStatus(ConnectionStatus::connected);
}

void SSHService::setInBackground(bool background)
{
    if (background == m_inBackground)
        return;
    m_inBackground = background;
    if (m_connection)
        m_connection->post([background](SshWorker &worker) { worker.setInBackground(background); });
}

void SSHService::adopt(std::shared_ptr<SshConnection> connection)
{
    m_connection = std::move(connection);
    if (m_inBackground)
        m_connection->post([](SshWorker &worker) { worker.setInBackground(true); });
    SshWorker *worker = m_connection->worker();
    // Queued signals of a connection that was replaced meanwhile are recognised and dropped.
    const auto isCurrent
        = [this, worker] { return !m_closed && m_connection && m_connection->worker() == worker; };
    QObject::connect(
        worker, &SshWorker::shellOutput, this, [this, isCurrent](quint64 id, QByteArray chunk) {
            if (isCurrent() && id == m_shellId)
                Q_EMIT rawOutput(chunk);
        });
    QObject::connect(worker, &SshWorker::shellEnded, this, [this, isCurrent](quint64 id) {
        if (isCurrent() && id == m_shellId)
            Q_EMIT shellEnded();
    });
    QObject::connect(worker, &SshWorker::connectionLost, this, [this, isCurrent](QString reason) {
        if (isCurrent())
            Q_EMIT connectionLost(reason);
    });
}

// Drops the held connection at once; anything still running on it fails.
void SSHService::release()
{
    if (const auto pending = m_pending.lock())
        pending->abort();
    m_pending.reset();
    m_shellId = 0;
    m_shellActive = false;
    if (m_connection) {
        QObject::disconnect(m_connection->worker(), nullptr, this, nullptr);
        m_connection->abort();
        m_connection.reset();
    }
}

QCoro::Task<QString> SSHService::executeCommand(QString command)
{
    auto running = runCommand(std::move(command));
    CommandResult result = co_await running;
    co_return std::move(result.output);
}

QCoro::Task<CommandResult> SSHService::runCommand(QString command, CommandOptions options)
{
    if (!m_connection)
        throw Failure(QStringLiteral("Not connected"));
    ssh::ExecResult result;
    try {
        auto running = execute(m_connection, command.toUtf8(), options);
        result = co_await running;
    } catch (const std::exception &error) {
        throw Failure(QStringLiteral("Failed to execute command: ") + messageOf(error));
    }
    co_return CommandResult{QString::fromUtf8(result.output),
                            QString::fromUtf8(result.errorOutput),
                            result.exitStatus,
                            result.truncated};
}

QCoro::Task<bool> SSHService::testConnection(ConnectionParams params)
{
    bool answered = false;
    try {
        auto probing = probeConnection(std::move(params));
        answered = co_await probing;
    } catch (const std::exception &error) {
        qCInfo(lcSsh) << "connection test failed:" << messageOf(error);
    }
    co_return answered;
}

QCoro::Task<bool> SSHService::probeConnection(ConnectionParams params)
{
    QPointer<SSHService> self(this);
    bool answered = false;
    std::exception_ptr failure;
    try {
        auto connecting = connect(std::move(params));
        co_await connecting;
        if (!self || !m_connection)
            throw Failure(QStringLiteral("Failed to connect: The connection was closed"));
        CommandOptions options;
        options.timeout = probeTimeout;
        try {
            auto probing = execute(m_connection, QByteArrayLiteral("echo \"connected\""), options);
            const ssh::ExecResult result = co_await probing;
            // Each output byte taken as one character: the probe only has to match ASCII.
            answered = QString::fromLatin1(result.output).trimmed() == QLatin1String("connected");
        } catch (const std::exception &error) {
            throw Failure(QStringLiteral("Failed to execute command: ") + messageOf(error));
        }
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (self) {
        auto closing = self->disconnect();
        co_await closing;
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return answered;
}

QCoro::Task<void> SSHService::startInteractiveShell()
{
    auto starting = startInteractiveShell(defaultShellColumns, defaultShellRows);
    co_await starting;
}

QCoro::Task<void> SSHService::startInteractiveShell(int columns, int rows)
{
    if (!m_connection)
        throw Failure(QStringLiteral("Not connected"));
    QPointer<SSHService> self(this);
    if (m_shellId != 0) {
        auto closing = closeShell();
        co_await closing;
    }
    if (!self || !m_connection)
        throw Failure(QStringLiteral("Failed to start shell: Not connected"));
    const std::shared_ptr<SshConnection> connection = m_connection;
    // Numbered here, before the worker starts it, so its first output is already recognised.
    const quint64 id = ++m_nextShellId;
    QString failure;
    try {
        m_shellId = id;
        QFuture<void> starting = connection->call<void>(
            [id, columns, rows](SshWorker &worker) { worker.startShell(id, columns, rows); });
        co_await starting;
        if (!self || self->m_shellId != id)
            throw Failure(QStringLiteral("The shell was closed"));
        m_shellActive = true;
        // The shell prints its prompt once it sees a line feed.
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(200));
        co_await pause;
        if (!self || self->m_shellId != id)
            throw Failure(QStringLiteral("The shell was closed"));
        sendCommand(QString());
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (!failure.isEmpty()) {
        if (self && self->m_shellId == id)
            m_shellActive = false;
        throw Failure(QStringLiteral("Failed to start shell: ") + failure);
    }
}

void SSHService::sendCommand(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (!text.endsWith(QLatin1Char('\n')))
        bytes.append('\n');
    sendRawBytes(bytes);
}

void SSHService::sendRawBytes(const QByteArray &bytes)
{
    if (!m_connection || m_shellId == 0 || !m_shellActive)
        return;
    m_connection->post([bytes](SshWorker &worker) { worker.writeShell(bytes); });
}

void SSHService::resizeTerminal(int columns, int rows)
{
    if (!m_connection || m_shellId == 0 || !m_shellActive)
        return;
    m_connection->post([columns, rows](SshWorker &worker) { worker.resizeShell(columns, rows); });
}

void SSHService::pauseOutput(bool paused)
{
    if (!m_connection || m_shellId == 0 || !m_shellActive)
        return;
    m_connection->post([paused](SshWorker &worker) { worker.pauseShellOutput(paused); });
}

QCoro::Task<void> SSHService::closeShell()
{
    m_shellActive = false;
    if (m_shellId == 0 || !m_connection)
        co_return;
    m_shellId = 0;
    const std::shared_ptr<SshConnection> connection = m_connection;
    try {
        QFuture<void> closing
            = connection->call<void>([](SshWorker &worker) { worker.closeShell(); });
        co_await closing;
    } catch (const std::exception &) {
        // A shell that cannot be closed is gone with its connection anyway.
    }
}

QCoro::Task<bool> SSHService::isAlive()
{
    if (!m_connection)
        co_return false;
    const std::shared_ptr<SshConnection> connection = m_connection;
    // Queued behind whatever the worker is doing, so a loss it has already seen is known here
    // even when its signal has not arrived yet.
    QFuture<void> checking
        = connection->call<void>([](SshWorker &worker) { worker.requireUsable(); });
    try {
        co_await checking;
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::unique_ptr<SftpClient>> SSHService::openSftp()
{
    if (!m_connection)
        throw Failure(QStringLiteral("Not connected"));
    const std::shared_ptr<SshConnection> connection = m_connection;
    QFuture<quint64> opening
        = connection->call<quint64>([](SshWorker &worker) { return worker.openSftp(); });
    const quint64 id = co_await opening;
    co_return std::make_unique<SftpClient>(connection, id);
}

QCoro::Task<void> SSHService::disconnect()
{
    // Everything this call ends is taken now: by the time the close below completes, the page
    // may have come back and connected anew, and that connection is not this call's to end.
    ++m_connectAttempt;
    if (const auto pending = std::exchange(m_pending, {}).lock())
        pending->abort();
    m_shellId = 0;
    m_shellActive = false;
    std::shared_ptr<SshConnection> connection = std::exchange(m_connection, nullptr);
    setStatus(ConnectionStatus::disconnected);
    if (!connection)
        co_return;
    QObject::disconnect(connection->worker(), nullptr, this, nullptr);
    // The worker ends the shell before the connection.
    auto closing = closeRoute(std::move(connection));
    co_await closing;
}

void SSHService::onClose()
{
    m_closed = true;
    disconnect();
}

} // namespace corvane::core
