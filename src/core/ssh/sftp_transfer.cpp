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
// libssh lets a server send a channel about 1 MB ahead of what was read, which caps one channel
// at about 1 MB per round trip; ranges read side by side get that much each. Opening each
// costs two round trips, so only files that take long enough are split.
constexpr int stripes = 3;
constexpr quint64 stripeThreshold = 8 * 1024 * 1024;

} // namespace

qint64 SftpTransfer::memoryBound()
{
    // In flight and waiting for their turn, in every range.
    return 2 * qint64(stripes) * limits.window * limits.readPiece;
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
    // Ranges are added from within the first one's callback: their places must stay put.
    m_stripes.reserve(stripes);
    Stripe &first = m_stripes.emplace_back();
    first.channel = std::make_unique<SftpSubsystemChannel>(m_sftp.session());
    first.pipeline = std::make_unique<SftpPipeline>(*first.channel, limits);
    first.pipeline->download(
        m_remotePath.toUtf8(),
        [this](std::optional<quint32> permissions) { openLocalTarget(permissions); },
        [this](QByteArrayView bytes) { writeLocal(0, bytes); });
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
    const std::optional<quint64> size = m_stripes.front().pipeline->expectedSize();
    if (size)
        m_total = qint64(*size);
    // A pipe takes its bytes in order only.
    if (size && *size >= stripeThreshold && !m_local.isSequential())
        splitDownload(*size);
}

void SftpTransfer::splitDownload(quint64 size)
{
    const quint64 piece = limits.readPiece;
    const quint64 share = (size / stripes + piece - 1) / piece * piece;
    m_stripes.front().pipeline->limitTo(share);
    for (int index = 1; index < stripes; ++index) {
        const quint64 start = quint64(index) * share;
        // The last range reads on to wherever the file ends by then.
        const quint64 end
            = index + 1 == stripes ? std::numeric_limits<quint64>::max() : start + share;
        Stripe &stripe = m_stripes.emplace_back();
        stripe.start = start;
        stripe.channel = std::make_unique<SftpSubsystemChannel>(m_sftp.session());
        stripe.pipeline = std::make_unique<SftpPipeline>(*stripe.channel, limits);
        stripe.pipeline->download(
            m_remotePath.toUtf8(),
            [](std::optional<quint32>) {},
            [this, at = std::size_t(index)](QByteArrayView bytes) { writeLocal(at, bytes); },
            start,
            end);
    }
}

void SftpTransfer::writeLocal(std::size_t stripe, QByteArrayView bytes)
{
    // Ranges land side by side, each where its bytes belong.
    if (m_stripes.size() > 1 && !m_local.seek(qint64(m_stripes[stripe].pipeline->reached())))
        throw Failure(
            QStringLiteral("Cannot write %1: %2").arg(m_localPath, m_local.errorString()));
    if (m_local.write(bytes.data(), bytes.size()) != bytes.size())
        throw Failure(
            QStringLiteral("Cannot write %1: %2").arg(m_localPath, m_local.errorString()));
}

// Each range read what the file held when it got there. A range that met the end of the file
// early ends the copy, so that it is one prefix of the file rather than pieces of several
// states of it.
void SftpTransfer::cutToConsistentEnd()
{
    if (m_stripes.size() < 2)
        return;
    for (const Stripe &stripe : m_stripes) {
        if (stripe.pipeline->endedEarly() || &stripe == &m_stripes.back()) {
            const auto end = qint64(stripe.pipeline->reached());
            if (m_local.size() != end && !m_local.resize(end))
                throw Failure(
                    QStringLiteral("Cannot write %1: %2").arg(m_localPath, m_local.errorString()));
            m_done = end;
            return;
        }
    }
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
    Stripe &only = m_stripes.emplace_back();
    only.channel = std::make_unique<SftpSubsystemChannel>(m_sftp.session());
    only.pipeline = std::make_unique<SftpPipeline>(*only.channel, limits);
    // From the moment it is asked for, the temporary file is this transfer's to remove.
    m_temporary = RemotePath::temporaryBeside(m_target);
    m_targetOpened = true;
    only.pipeline->upload(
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
        // By index: the first range's advance may add the others.
        bool over = true;
        for (std::size_t index = 0; index < m_stripes.size(); ++index) {
            if (!m_stripes[index].pipeline->advance())
                over = false;
            else if (!m_stripes[index].pipeline->succeeded())
                throwIfFailed(*m_stripes[index].pipeline);
        }
        if (m_direction == Direction::download) {
            m_done = 0;
            for (const Stripe &stripe : m_stripes)
                m_done += stripe.pipeline->done();
        }
        if (over) {
            if (m_direction == Direction::download)
                cutToConsistentEnd();
            finish();
        }
        if (m_direction == Direction::download)
            m_total = std::max(m_total, m_done);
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
    return std::any_of(m_stripes.cbegin(), m_stripes.cend(), [](const Stripe &stripe) {
        return stripe.channel->hasInput();
    });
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

void SftpTransfer::throwIfFailed(const SftpPipeline &pipeline) const
{
    const QString &reason = pipeline.reason();
    const bool upload = m_direction == Direction::upload;
    switch (pipeline.failedAt()) {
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
    m_stripes.clear();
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
    // Closing the sessions abandons whatever was still in flight.
    m_stripes.clear();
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
