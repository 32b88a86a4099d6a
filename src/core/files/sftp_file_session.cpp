/*
 * Implements the file session over one SSH service and its SFTP client, both owned for the
 * session's life. connect reaches the stored server and opens SFTP. Most path operations go
 * through onSession, which first reconnects if the link was reported lost, and on failure retries
 * once on a new connection when the link proves dead. Callers that need a reconnect at the same
 * time share a single attempt through a promise's future. Handle operations and streamed transfers
 * are never retried. Most awaits are followed by a check of a guarded pointer to the service, so
 * work that resumes after the session was destroyed throws instead of touching it.
 */
#include "core/files/sftp_file_session.h"

#include "core/app/failure.h"
#include "core/scripts/deploy_script.h"
#include "core/servers/server_connector.h"
#include "core/ssh/sftp_client.h"
#include "core/ssh/ssh_log.h"
#include "core/ssh/ssh_service.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QPromise>

namespace corvane::core {

namespace {

// Message for an operation that finds the session closed or destroyed while it waited.
const QString closedText = QStringLiteral("The file manager is closed");

} // namespace

// The m_dropped flag set by this handler is what reconnectIfDropped checks before the next
// operation.
SftpFileSession::SftpFileSession(std::unique_ptr<SSHService> ssh,
                                 const StorageService &storage,
                                 EncryptionService &vault)
    : m_ssh(std::move(ssh))
    , m_storage(storage)
    , m_vault(vault)
{
    // The service goes with this session, and the connection with it.
    QObject::connect(
        m_ssh.get(), &SSHService::connectionLost, m_ssh.get(), [this] { m_dropped = true; });
}

SftpFileSession::~SftpFileSession() = default;

// Shared ownership lets a running call keep its client alive even if a reconnect replaces m_sftp
// meanwhile.
std::shared_ptr<SftpClient> SftpFileSession::sftp() const
{
    if (!m_sftp)
        throw Failure(QStringLiteral("The SFTP session is not open"));
    return m_sftp;
}

QCoro::Task<void> SftpFileSession::connect(QString serverId)
{
    m_serverId = serverId;
    // The guard becomes null if the service is destroyed during an await, which happens when this
    // session is deleted; touching members after that would use freed memory.
    QPointer<SSHService> ssh(m_ssh.get());
    auto connecting = connectToServer(*m_ssh, m_storage, m_vault, serverId);
    co_await connecting;
    if (!ssh)
        throw Failure(closedText);
    auto opening = m_ssh->openSftp();
    std::unique_ptr<SftpClient> client = co_await opening;
    if (!ssh)
        throw Failure(closedText);
    // The client is stored only after both steps succeeded; a failure leaves m_sftp and the
    // dropped flag as they were.
    m_sftp = std::move(client);
    m_dropped = false;
}

QCoro::Task<void> SftpFileSession::close()
{
    // Set first, so reconnect and the retry path in onSession refuse to bring the session back
    // during or after closing.
    m_closed = true;
    if (const std::shared_ptr<SftpClient> client = m_sftp) {
        auto closing = client->close();
        try {
            co_await closing;
        } catch (const Failure &) {
            // The connection may be gone already; disconnecting below still tidies up.
        }
    }
    // Disconnect runs even without an SFTP client, as when connect failed after the SSH link came
    // up.
    auto disconnecting = m_ssh->disconnect();
    co_await disconnecting;
}

// One new connection for every operation that found the old one gone: an operation that
// comes while another is reconnecting waits for that one instead of replacing it.
QCoro::Task<void> SftpFileSession::reconnect()
{
    if (m_closed)
        throw Failure(closedText);
    QPointer<SSHService> ssh(m_ssh.get());
    // The future is copied out because the optional is reset when the attempt ends; after waking,
    // this caller rethrows the attempt's stored failure so both callers fail alike.
    if (m_reconnecting) {
        QFuture<void> pending = *m_reconnecting;
        co_await pending;
        if (!ssh)
            throw Failure(closedText);
        if (m_reconnectFailure)
            std::rethrow_exception(m_reconnectFailure);
        co_return;
    }
    qCInfo(lcSsh) << "reconnecting the file manager's session";
    QPromise<void> done;
    done.start();
    // Published before the first await so callers arriving during connect find it; the failure
    // slot is cleared so an earlier attempt's failure is not reported for this one.
    m_reconnecting = done.future();
    m_reconnectFailure = nullptr;
    std::exception_ptr failure;
    try {
        auto connecting = connect(m_serverId);
        co_await connecting;
    } catch (...) {
        failure = std::current_exception();
    }
    // Members are written only while the service, and so this session, still exists; finishing the
    // promise afterwards wakes the waiters, which then check their own guards.
    if (ssh) {
        m_reconnectFailure = failure;
        m_reconnecting.reset();
    }
    done.finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SftpFileSession::reconnectIfDropped()
{
    if (!m_dropped)
        co_return;
    QPointer<SSHService> ssh(m_ssh.get());
    auto reconnecting = reconnect();
    co_await reconnecting;
    if (!ssh)
        throw Failure(closedText);
}

template<class T>
QCoro::Task<T> SftpFileSession::onSession(Operation<T> operation, Retry retry)
{
    QPointer<SSHService> ssh(m_ssh.get());
    auto reconnectingFirst = reconnectIfDropped();
    co_await reconnectingFirst;
    std::exception_ptr failure;
    try {
        // The client is fetched inside the try, so a missing SFTP session counts as a failure that
        // may lead to a reconnect.
        const std::shared_ptr<SftpClient> client = sftp();
        auto running = operation(*client);
        if constexpr (std::is_void_v<T>) {
            co_await running;
            co_return;
        } else {
            T result = co_await running;
            co_return result;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Without a retry the operation's own failure is rethrown unchanged.
    if (retry == Retry::never || !ssh || m_closed)
        std::rethrow_exception(failure);
    // Only a connection that went away while the request was out earns a second try: a
    // refusal by the server would only be refused again.
    auto checking = m_ssh->isAlive();
    // Example: a listing sent as the link died fails, isAlive reports false, one reconnect runs
    // and the listing is sent again on the new client; a listing refused while the link is alive
    // is rethrown as it was.
    const bool alive = co_await checking;
    if (alive || !ssh || m_closed)
        std::rethrow_exception(failure);
    // If this reconnect fails, its error rather than the operation's reaches the caller; a failure
    // of the second attempt is passed on without a third.
    auto reconnecting = reconnect();
    co_await reconnecting;
    if (!ssh)
        throw Failure(closedText);
    const std::shared_ptr<SftpClient> client = sftp();
    auto again = operation(*client);
    if constexpr (std::is_void_v<T>) {
        co_await again;
    } else {
        T result = co_await again;
        co_return result;
    }
}

QCoro::Task<QList<SftpEntry>> SftpFileSession::listdir(QString path)
{
    // The path is captured by value so the operation can run again after a reconnect, once this
    // call has returned.
    return onSession<QList<SftpEntry>>([path](SftpClient &client) { return client.listdir(path); },
                                       Retry::afterLoss);
}

QCoro::Task<SftpFile> SftpFileSession::open(QString path, int flags)
{
    return onSession<SftpFile>(
        [path, flags](SftpClient &client) { return client.open(path, flags); }, Retry::afterLoss);
}

// A handle belongs to the SFTP session that opened it and dies with its connection: these
// never reconnect, the next operation on a path does.
QCoro::Task<QByteArray> SftpFileSession::readAll(SftpFile file)
{
    // Throws Failure without asking the server when no SFTP client is open.
    const std::shared_ptr<SftpClient> client = sftp();
    auto reading = client->readAll(file);
    co_return co_await reading;
}

QCoro::Task<void> SftpFileSession::write(SftpFile file, QByteArray data, qint64 offset)
{
    const std::shared_ptr<SftpClient> client = sftp();
    auto writing = client->write(file, data, offset);
    co_await writing;
}

QCoro::Task<void> SftpFileSession::closeFile(SftpFile file)
{
    const std::shared_ptr<SftpClient> client = sftp();
    auto closing = client->closeFile(file);
    co_await closing;
}

QCoro::Task<void> SftpFileSession::remove(QString path)
{
    return onSession<void>([path](SftpClient &client) { return client.remove(path); },
                           Retry::afterLoss);
}

QCoro::Task<void> SftpFileSession::rmdir(QString path)
{
    return onSession<void>([path](SftpClient &client) { return client.rmdir(path); },
                           Retry::afterLoss);
}

// Bypasses onSession: a refused command means the server offers no shell, so it is reported as
// false instead of retried.
QCoro::Task<bool> SftpFileSession::removeTree(QString path)
{
    QPointer<SSHService> ssh(m_ssh.get());
    auto reconnectingFirst = reconnectIfDropped();
    co_await reconnectingFirst;
    CommandResult result;
    try {
        // The path is shell-quoted and placed after --, so a name beginning with a dash is not
        // read as an option.
        auto running = m_ssh->runCommand(QStringLiteral("rm -rf --one-file-system -- ")
                                         + deployscript::shellQuoted(path));
        result = co_await running;
    } catch (const Failure &refusal) {
        // A server that only offers SFTP refuses the command; the caller walks the tree then.
        qCInfo(lcSsh).noquote() << "cannot run rm for a recursive delete:" << refusal.what();
        // Checked before returning false, so a destroyed session is reported as closed rather than
        // as a server that runs no commands.
        if (!ssh)
            throw Failure(closedText);
        co_return false;
    }
    // A nonzero exit means rm ran and failed; its trimmed output becomes the message.
    if (result.exitStatus != 0)
        throw Failure(
            QStringLiteral("Cannot delete the folder %1: %2").arg(path, result.output.trimmed()));
    co_return true;
}

QCoro::Task<void> SftpFileSession::mkdir(QString path)
{
    return onSession<void>([path](SftpClient &client) { return client.mkdir(path); },
                           Retry::afterLoss);
}

QCoro::Task<void> SftpFileSession::rename(QString from, QString to)
{
    return onSession<void>([from, to](SftpClient &client) { return client.rename(from, to); },
                           Retry::afterLoss);
}

QCoro::Task<std::optional<SftpAttributes>> SftpFileSession::stat(QString path)
{
    return onSession<std::optional<SftpAttributes>>(
        [path](SftpClient &client) { return client.stat(path); }, Retry::afterLoss);
}

QCoro::Task<QString> SftpFileSession::resolveLinks(QString path)
{
    return onSession<QString>([path](SftpClient &client) { return client.resolveLinks(path); },
                              Retry::afterLoss);
}

QCoro::Task<SftpFile> SftpFileSession::openTemporary(QString path)
{
    return onSession<SftpFile>([path](SftpClient &client) { return client.openTemporary(path); },
                               Retry::afterLoss);
}

QCoro::Task<void> SftpFileSession::setPermissions(QString path, quint32 permissions)
{
    return onSession<void>(
        [path, permissions](SftpClient &client) {
            return client.setPermissions(path, permissions);
        },
        Retry::afterLoss);
}

QCoro::Task<void> SftpFileSession::replace(QString from, QString to)
{
    return onSession<void>([from, to](SftpClient &client) { return client.replace(from, to); },
                           Retry::afterLoss);
}

// A transfer cut off half-way is reported rather than started over behind the user's back;
// one that starts after a loss gets a new connection like any other operation.
QCoro::Task<void> SftpFileSession::download(QString remotePath,
                                            QString localPath,
                                            Progress onProgress,
                                            std::stop_token stop)
{
    // The progress callback and stop token are moved into the operation, which onSession runs only
    // once because it never retries.
    return onSession<void>(
        [remotePath, localPath, onProgress = std::move(onProgress), stop = std::move(stop)](
            SftpClient &client) {
            return client.download(remotePath, localPath, onProgress, stop);
        },
        Retry::never);
}

QCoro::Task<void> SftpFileSession::upload(QString localPath,
                                          QString remotePath,
                                          Progress onProgress,
                                          std::stop_token stop)
{
    // As with download, there is a single attempt, preceded by a reconnect only when the link was
    // already marked dropped.
    return onSession<void>(
        [localPath, remotePath, onProgress = std::move(onProgress), stop = std::move(stop)](
            SftpClient &client) { return client.upload(localPath, remotePath, onProgress, stop); },
        Retry::never);
}

} // namespace corvane::core
