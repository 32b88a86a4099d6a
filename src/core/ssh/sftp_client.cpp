/*
 * Gives the UI thread coroutine access to one SFTP session, identified by m_id, on an SSH
 * connection's worker. Each file operation wraps a lambda in onWorker, which runs it on the worker
 * and resumes the caller with its result or exception. Streamed transfers instead register a
 * progress callback under a fresh transfer id and hand the work to the worker along with a
 * promise. The worker's transferProgress signals are forwarded to that callback until the transfer
 * settles and the reports already posted are drained. close and the destructor both ask the worker
 * to close the session. close also clears m_connection, so later calls throw.
 */
#include "core/ssh/sftp_client.h"

#include "core/app/failure.h"
#include "core/ssh/sftp_connection.h"
#include "core/ssh/sftp_transfer.h"
#include "core/ssh/ssh_connection.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

namespace corvane::core {

using ssh::SftpConnection;
using ssh::SharedPromise;
using ssh::SshWorker;

namespace {

// Finishes once every event already posted to context has been delivered. The worker reports
// a transfer's progress before it settles the outcome, but the outcome can be seen first (even
// before the caller suspends), so the last reports would otherwise arrive after the end.
QFuture<void> afterPostedEvents(QObject *context)
{
    // Shared, so that the queued lambda keeps the promise alive. Started, so that the future stays
    // unfinished until that lambda runs.
    const auto reached = std::make_shared<QPromise<void>>();
    reached->start();
    // Dropped with its context, the promise cancels the future, which also ends the wait.
    QMetaObject::invokeMethod(
        context, [reached] { reached->finish(); }, Qt::QueuedConnection);
    return reached->future();
}

} // namespace

qint64 SftpClient::transferMemoryBound()
{
    // Requests in flight plus pieces waiting for their turn, with room for libssh's own buffers.
    return ssh::SftpTransfer::memoryBound() + 8 * 1024 * 1024;
}

SftpClient::SftpClient(std::shared_ptr<ssh::SshConnection> connection, quint64 id, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_id(id)
{
    // Progress arrives for every SFTP session of the worker. It is forwarded only when the id is
    // this client's and a non-empty callback is still registered for the transfer.
    QObject::connect(m_connection->worker(),
                     &SshWorker::transferProgress,
                     this,
                     [this](quint64 sftpId, quint64 transferId, qint64 done, qint64 total) {
                         const auto it = m_progress.find(transferId);
                         if (sftpId == m_id && it != m_progress.end() && it->second)
                             it->second(done, total);
                     });
}

SftpClient::~SftpClient()
{
    // Closing is posted without waiting. The id is captured by value because this object is gone
    // before the worker runs it. After close(), m_connection is null and nothing is posted.
    if (m_connection)
        m_connection->post([id = m_id](SshWorker &worker) { worker.closeSftp(id); });
}

// Runs fn(sftp connection) on the worker. Awaited values are always named first: GCC 12
// destroys temporaries of an expression that contains co_await twice.
template<class T, class Fn>
QCoro::Task<T> SftpClient::onWorker(Fn fn)
{
    // The local copy keeps the connection alive across the suspension, even if close() clears
    // m_connection meanwhile.
    const std::shared_ptr<ssh::SshConnection> held = m_connection;
    if (!held)
        throw Failure(QStringLiteral("The SFTP session is closed"));
    QFuture<T> future = held->call<T>(
        [id = m_id, fn = std::move(fn)](SshWorker &worker) { return fn(worker.sftp(id)); });
    // A void future yields no value to co_return, so the two cases are split at compile time.
    if constexpr (std::is_void_v<T>)
        co_await future;
    else
        co_return co_await future;
}

QCoro::Task<QList<SftpEntry>> SftpClient::listdir(QString path)
{
    return onWorker<QList<SftpEntry>>([path](SftpConnection &sftp) { return sftp.listdir(path); });
}

QCoro::Task<SftpFile> SftpClient::open(QString path, int flags, std::optional<quint32> permissions)
{
    return onWorker<SftpFile>([path, flags, permissions](SftpConnection &sftp) {
        return SftpFile{sftp.open(path, flags, permissions)};
    });
}

QCoro::Task<QByteArray> SftpClient::readAll(SftpFile file)
{
    return onWorker<QByteArray>([file](SftpConnection &sftp) { return sftp.readAll(file.id); });
}

QCoro::Task<void> SftpClient::write(SftpFile file, QByteArray data, qint64 offset)
{
    return onWorker<void>(
        [file, data, offset](SftpConnection &sftp) { sftp.write(file.id, data, quint64(offset)); });
}

QCoro::Task<void> SftpClient::closeFile(SftpFile file)
{
    return onWorker<void>([file](SftpConnection &sftp) { sftp.closeFile(file.id); });
}

QCoro::Task<void> SftpClient::mkdir(QString path, quint32 permissions)
{
    return onWorker<void>(
        [path, permissions](SftpConnection &sftp) { sftp.mkdir(path, permissions); });
}

QCoro::Task<void> SftpClient::remove(QString path)
{
    return onWorker<void>([path](SftpConnection &sftp) { sftp.remove(path); });
}

QCoro::Task<void> SftpClient::rmdir(QString path)
{
    return onWorker<void>([path](SftpConnection &sftp) { sftp.rmdir(path); });
}

QCoro::Task<void> SftpClient::rename(QString oldPath, QString newPath)
{
    return onWorker<void>(
        [oldPath, newPath](SftpConnection &sftp) { sftp.rename(oldPath, newPath); });
}

QCoro::Task<std::optional<SftpAttributes>> SftpClient::stat(QString path)
{
    return onWorker<std::optional<SftpAttributes>>(
        [path](SftpConnection &sftp) { return sftp.stat(path); });
}

QCoro::Task<QString> SftpClient::resolveLinks(QString path)
{
    return onWorker<QString>([path](SftpConnection &sftp) { return sftp.resolveLinks(path); });
}

QCoro::Task<void> SftpClient::setPermissions(QString path, quint32 permissions)
{
    return onWorker<void>(
        [path, permissions](SftpConnection &sftp) { sftp.setPermissions(path, permissions); });
}

QCoro::Task<SftpFile> SftpClient::openTemporary(QString path)
{
    return onWorker<SftpFile>(
        [path](SftpConnection &sftp) { return SftpFile{sftp.openTemporary(path)}; });
}

QCoro::Task<void> SftpClient::replace(QString from, QString to)
{
    return onWorker<void>([from, to](SftpConnection &sftp) { sftp.replace(from, to); });
}

QCoro::Task<void> SftpClient::close()
{
    // Exchanging first means a second close, or the destructor afterwards, finds no connection and
    // does nothing.
    const std::shared_ptr<ssh::SshConnection> connection = std::exchange(m_connection, nullptr);
    if (!connection)
        co_return;
    auto pending = connection->call<void>([id = m_id](SshWorker &worker) { worker.closeSftp(id); });
    co_await pending;
}

QCoro::Task<void> SftpClient::download(QString remotePath,
                                       QString localPath,
                                       Progress onProgress,
                                       std::stop_token stop)
{
    return transfer(true, remotePath, localPath, std::move(onProgress), std::move(stop));
}

QCoro::Task<void>
SftpClient::upload(QString localPath, QString remotePath, Progress onProgress, std::stop_token stop)
{
    return transfer(false, remotePath, localPath, std::move(onProgress), std::move(stop));
}

QCoro::Task<void> SftpClient::transfer(
    bool download, QString remotePath, QString localPath, Progress onProgress, std::stop_token stop)
{
    const std::shared_ptr<ssh::SshConnection> held = m_connection;
    if (!held)
        throw Failure(QStringLiteral("The SFTP session is closed"));
    // Ids start at 1 and are never reused by this client, so a late report for a finished transfer
    // finds no entry.
    const quint64 transferId = ++m_nextTransfer;
    m_progress[transferId] = std::move(onProgress);
    const auto direction
        = download ? ssh::SftpTransfer::Direction::download : ssh::SftpTransfer::Direction::upload;
    QFuture<void> done
        = held->callLater<void>([id = m_id, transferId, direction, remotePath, localPath, stop](
                                    SshWorker &worker, SharedPromise<void> promise) {
              worker.startTransfer(id, transferId, direction, remotePath, localPath, stop, promise);
          });
    QPointer<SftpClient> self(this);
    // The failure is kept rather than rethrown at once, so that the drain and the callback removal
    // below still run.
    std::exception_ptr failure;
    try {
        co_await done;
    } catch (...) {
        failure = std::current_exception();
    }
    // Draining the posted events lets the last progress reports reach onProgress before the caller
    // resumes. The drain is skipped when the client is already destroyed.
    if (self) {
        QFuture<void> reported = afterPostedEvents(this);
        co_await reported;
    }
    // Checked again, because the client can be destroyed while waiting for the drain.
    if (self)
        m_progress.erase(transferId);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace corvane::core
