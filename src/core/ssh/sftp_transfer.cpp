#include "core/ssh/sftp_transfer.h"

#include "core/app/failure.h"
#include "core/ssh/sftp_connection.h"
#include "core/ssh/sftp_entry.h"
#include "core/ssh/sftp_reader.h"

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
                           SharedPromise<void> promise)
    : m_sftp(sftp)
    , m_direction(direction)
    , m_remotePath(remotePath)
    , m_local(localPath)
    , m_stop(std::move(stop))
    , m_promise(std::move(promise))
{}

SftpTransfer::~SftpTransfer()
{
    if (!m_promise->isSettled())
        fail(QStringLiteral("The connection was closed"));
}

void SftpTransfer::start()
{
    m_started = true;
    if (m_direction == Direction::download) {
        m_remote = m_sftp.openStream(m_remotePath, SftpOpen::read, 0);
        if (!m_local.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Failure(QStringLiteral("Cannot write %1: %2")
                              .arg(m_local.fileName(), m_local.errorString()));
        m_targetOpened = true;
        m_reader = std::make_unique<SftpReader>(m_remote.get());
        m_total = qint64(m_reader->expectedSize());
    } else {
        if (!m_local.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("Cannot read %1: %2")
                              .arg(m_local.fileName(), m_local.errorString()));
        m_total = m_local.size();
        m_remote = m_sftp.openStream(
            m_remotePath, SftpOpen::write | SftpOpen::create | SftpOpen::truncate, 0644);
        m_targetOpened = true;
    }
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
            throw Failure(QStringLiteral("Cannot write %1: %2")
                              .arg(m_local.fileName(), m_local.errorString()));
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
            throw Failure(QStringLiteral("Cannot read %1: %2")
                              .arg(m_local.fileName(), m_local.errorString()));
        if (read == 0)
            return true;
        writeFully(m_remote.get(), piece.constData(), read);
        moved += read;
        m_done += read;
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
            QStringLiteral("Cannot write %1: %2").arg(m_local.fileName(), m_local.errorString()));
    if (sftp_close(m_remote.release()) != SSH_NO_ERROR)
        throw Failure(QStringLiteral("Cannot finish %1").arg(m_remotePath));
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
    // A target this transfer never opened is still the user's own file, untouched.
    if (!m_targetOpened)
        return;
    if (m_direction == Direction::download)
        m_local.remove();
    else
        try {
            m_sftp.remove(m_remotePath);
        } catch (const Failure &) {
            // Best effort: the connection may be gone already.
        }
}

} // namespace corvane::core::ssh
