#include "core/ssh/sftp_transfer.h"

#include "core/app/failure.h"
#include "core/ssh/remote_path.h"
#include "core/ssh/sftp_connection.h"
#include "core/ssh/sftp_entry.h"
#include "core/ssh/sftp_reader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::core::ssh {

namespace {

// How much one slice moves before the event loop gets its turn.
constexpr qint64 sliceBytes = 1024 * 1024;
// Upload pieces: 32,768 bytes, a write every SFTP server accepts, each at the offset where the
// one before it ended.
constexpr qint64 uploadPiece = 32 * 1024;

} // namespace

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
    m_remote = m_sftp.openStream(m_remotePath, SftpOpen::read, 0);
    const SftpAttributesHandle attributes(sftp_fstat(m_remote.get()));
    const mode_t permissions = attributes && (attributes->flags & SSH_FILEXFER_ATTR_PERMISSIONS)
                                   ? mode_t(attributes->permissions & 0777)
                                   : mode_t(0666);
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
    m_reader = std::make_unique<SftpReader>(m_remote.get());
    m_total = qint64(m_reader->expectedSize());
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
    const QString temporary = RemotePath::temporaryBeside(m_target);
    m_remote = m_sftp.createTemporary(temporary);
    m_temporary = temporary;
    m_targetOpened = true;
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
        const bool over = m_direction == Direction::download ? downloadSlice() : uploadSlice();
        if (over)
            finish();
        report();
        return over;
    } catch (const std::exception &error) {
        discardTarget();
        m_error = QString::fromUtf8(error.what());
        return true;
    }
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

bool SftpTransfer::downloadSlice()
{
    for (qint64 moved = 0; moved < sliceBytes;) {
        throwIfStopped();
        const QByteArray piece = m_reader->next();
        if (piece.isEmpty())
            return true;
        if (m_local.write(piece) != piece.size())
            throw Failure(
                QStringLiteral("Cannot write %1: %2").arg(m_localPath, m_local.errorString()));
        moved += piece.size();
        m_done += piece.size();
        m_total = std::max(m_total, m_done);
    }
    return false;
}

bool SftpTransfer::uploadSlice()
{
    QByteArray piece(uploadPiece, Qt::Uninitialized);
    for (qint64 moved = 0; moved < sliceBytes;) {
        throwIfStopped();
        const qint64 read = m_local.read(piece.data(), uploadPiece);
        if (read < 0)
            throw Failure(
                QStringLiteral("Cannot read %1: %2").arg(m_localPath, m_local.errorString()));
        if (read == 0)
            return true;
        writeFully(m_remote.get(), piece.constData(), read);
        moved += read;
        m_done += read;
        // The last piece is reported once the file is in place: until then the upload can
        // still fail.
        if (m_done < m_total)
            report();
        m_total = std::max(m_total, m_done);
    }
    return false;
}

void SftpTransfer::finish()
{
    m_reader.reset();
    m_local.close();
    if (m_local.error() != QFileDevice::NoError)
        throw Failure(
            QStringLiteral("Cannot write %1: %2").arg(m_localPath, m_local.errorString()));
    if (sftp_close(m_remote.release()) != SSH_NO_ERROR)
        throw Failure(QStringLiteral("Cannot finish %1").arg(m_remotePath));
    if (m_direction == Direction::upload) {
        m_sftp.setPermissions(m_temporary, m_permissions);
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
    m_reader.reset();
    m_remote.reset();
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
            // Best effort: the connection may be gone already.
        }
}

} // namespace corvane::core::ssh
