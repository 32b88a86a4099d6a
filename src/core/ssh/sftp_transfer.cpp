#include "core/ssh/sftp_transfer.h"

#include "core/app/failure.h"
#include "core/ssh/remote_path.h"
#include "core/ssh/sftp_connection.h"
#include "core/ssh/sftp_entry.h"
#include "core/ssh/sftp_pipeline.h"
#include "core/ssh/sftp_subsystem_channel.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::core::ssh {

namespace {

// 64 requests of 64 KiB keep a link of 50 ms round trip busy up to about 80 MB/s.
// Uploads go in 32 KiB pieces, a write every SFTP server accepts, each at the offset where the
// one before it ended.
constexpr SftpPipeline::Limits limits{
    .readPiece = 64 * 1024, .writePiece = 32 * 1024, .window = 64};

} // namespace

int SftpTransfer::window()
{
    return limits.window;
}

qint64 SftpTransfer::pieceSize()
{
    return qint64(std::max(limits.readPiece, limits.writePiece));
}

SftpTransfer::SftpTransfer(SftpConnection &sftp,
                           Direction direction,
                           const QString &remotePath,
                           const QString &localPath,
                           std::stop_token stop,
                           SharedPromise<void> promise,
                           Progress onProgress)
    : m_sftp(sftp)
    , m_direction(direction)
    , m_remotePath(remotePath)
    , m_localPath(localPath)
    , m_local(localPath)
    , m_stop(std::move(stop))
    , m_promise(std::move(promise))
    , m_onProgress(std::move(onProgress))
{}

SftpTransfer::~SftpTransfer()
{
    if (!m_promise->isSettled())
        fail(QStringLiteral("The connection was closed"));
}

void SftpTransfer::start()
{
    m_started = true;
    if (m_direction == Direction::download)
        startDownload();
    else
        startUpload();
}

void SftpTransfer::startDownload()
{
    m_channel = std::make_unique<SftpSubsystemChannel>(m_sftp.session());
    m_pipeline = std::make_unique<SftpPipeline>(*m_channel, limits);
    m_pipeline->download(
        m_remotePath.toUtf8(),
        [this](std::optional<quint32> permissions) { openLocalTarget(permissions); },
        [this](QByteArrayView bytes) { writeLocal(bytes); });
}

void SftpTransfer::openLocalTarget(std::optional<quint32> remotePermissions)
{
    const mode_t permissions = remotePermissions ? mode_t(*remotePermissions & 0777) : mode_t(0666);
    // Created with the remote bits, so that the kernel applies the umask as for any new file.
    const int fd = ::open(QFile::encodeName(m_localPath).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          permissions);
    if (fd < 0 || !m_local.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        const QString reason
            = fd < 0 ? QString::fromLocal8Bit(strerror(errno)) : m_local.errorString();
        if (fd >= 0)
            ::close(fd);
        throw Failure(QStringLiteral("Cannot write %1: %2").arg(m_localPath, reason));
    }
    m_targetOpened = true;
    if (const std::optional<quint64> size = m_pipeline->expectedSize())
        m_total = qint64(*size);
}

void SftpTransfer::writeLocal(QByteArrayView bytes)
{
    if (m_local.write(bytes.data(), bytes.size()) != bytes.size())
        throw Failure(
            QStringLiteral("Cannot write %1: %2").arg(m_localPath, m_local.errorString()));
}

void SftpTransfer::startUpload()
{
    if (!m_local.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot read %1: %2").arg(m_localPath, m_local.errorString()));
    m_total = m_local.size();
    struct stat source = {};
    const bool sourceKnown = ::fstat(m_local.handle(), &source) == 0;
    m_target = m_sftp.resolveLinks(m_remotePath);
    const std::optional<SftpAttributes> existing = m_sftp.stat(m_target);
    if (existing && existing->hasType(SftpAttributes::directoryType))
        throw Failure(QStringLiteral("Cannot open %1: a folder has that name").arg(m_remotePath));
    if (existing && !existing->hasType(SftpAttributes::regularType))
        throw Failure(QStringLiteral("Cannot open %1: it is not a regular file").arg(m_remotePath));
    if (existing && existing->mode)
        m_permissions = *existing->mode & 07777;
    else if (sourceKnown)
        m_permissions = quint32(source.st_mode & 07777);
    m_channel = std::make_unique<SftpSubsystemChannel>(m_sftp.session());
    m_pipeline = std::make_unique<SftpPipeline>(*m_channel, limits);
    // From the moment it is asked for, the temporary file is this transfer's to remove.
    m_temporary = RemotePath::temporaryBeside(m_target);
    m_targetOpened = true;
    m_pipeline->upload(
        m_temporary.toUtf8(),
        m_permissions,
        [this](char *buffer, qint64 capacity) { return readLocal(buffer, capacity); },
        [this](qint64 bytes) { sent(bytes); });
}

qint64 SftpTransfer::readLocal(char *buffer, qint64 capacity)
{
    const qint64 read = m_local.read(buffer, capacity);
    if (read < 0)
        throw Failure(QStringLiteral("Cannot read %1: %2").arg(m_localPath, m_local.errorString()));
    return read;
}

void SftpTransfer::sent(qint64 bytes)
{
    m_done = bytes;
    // The last piece is reported once the file is in place: until then the upload can still
    // fail.
    if (m_done < m_total)
        report();
    m_total = std::max(m_total, m_done);
}

void SftpTransfer::report()
{
    if (m_done == m_reported)
        return;
    m_reported = m_done;
    if (m_onProgress)
        m_onProgress(m_done, m_total);
}

bool SftpTransfer::step()
{
    try {
        throwIfStopped();
        if (!m_started)
            start();
        const bool over = m_pipeline->advance();
        if (m_direction == Direction::download) {
            m_done = m_pipeline->done();
            m_total = std::max(m_total, m_done);
        }
        if (over) {
            throwIfFailed();
            finish();
        }
        if (over || m_direction == Direction::download)
            report();
        return over;
    } catch (const std::exception &error) {
        discardTarget();
        m_error = QString::fromUtf8(error.what());
        return true;
    }
}

bool SftpTransfer::wantsTurn() const
{
    return m_channel && m_channel->hasInput();
}

void SftpTransfer::settle()
{
    if (m_error.isEmpty())
        m_promise->resolve();
    else
        m_promise->fail(m_error);
}

void SftpTransfer::throwIfStopped() const
{
    if (m_stop.stop_requested())
        throw Failure(QStringLiteral("Transfer cancelled"));
}

void SftpTransfer::throwIfFailed() const
{
    const QString &reason = m_pipeline->reason();
    const bool upload = m_direction == Direction::upload;
    switch (m_pipeline->failedAt()) {
    case SftpPipeline::Stage::none:
        return;
    case SftpPipeline::Stage::stopped:
        throw Failure(QStringLiteral("Transfer cancelled"));
    case SftpPipeline::Stage::open:
        if (upload)
            throw Failure(QStringLiteral("Cannot create a temporary file in %1: %2")
                              .arg(RemotePath::parent(m_temporary), reason));
        throw Failure(QStringLiteral("Cannot open %1: %2").arg(m_remotePath, reason));
    case SftpPipeline::Stage::transfer:
        throw Failure(
            (upload ? QStringLiteral("Cannot write %1: %2") : QStringLiteral("Cannot read %1: %2"))
                .arg(m_remotePath, reason));
    case SftpPipeline::Stage::finish:
        throw Failure(QStringLiteral("Cannot finish %1: %2").arg(m_remotePath, reason));
    }
}

void SftpTransfer::finish()
{
    m_pipeline.reset();
    m_channel.reset();
    m_local.close();
    if (m_local.error() != QFileDevice::NoError)
        throw Failure(
            QStringLiteral("Cannot write %1: %2").arg(m_localPath, m_local.errorString()));
    if (m_direction == Direction::upload) {
        m_sftp.replace(m_temporary, m_target);
        m_temporary.clear();
    }
}

void SftpTransfer::fail(const QString &reason)
{
    discardTarget();
    m_promise->fail(reason);
}

void SftpTransfer::discardTarget()
{
    // Closing the session abandons whatever was still in flight.
    m_pipeline.reset();
    m_channel.reset();
    m_local.close();
    // A target this transfer never opened is still the user's own file, untouched; an upload
    // only ever removes the temporary file it created itself.
    if (!m_targetOpened)
        return;
    if (m_direction == Direction::download)
        QFile::remove(m_localPath);
    else if (!m_temporary.isEmpty())
        try {
            m_sftp.remove(std::exchange(m_temporary, QString()));
        } catch (const Failure &) {
            // Best effort: the connection may be gone already, or the file never came to be.
        }
}

} // namespace corvane::core::ssh
