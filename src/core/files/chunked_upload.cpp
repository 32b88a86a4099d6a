/*
 * Uploads a local file by reading it in blocks on a pool thread and writing each block to an open
 * remote file in pieces, each piece at its own offset. ChunkedUpload::run opens the local file on
 * a pool thread and then opens the remote one. It hands both to send, which drives sendBlocks and
 * waits for every write still queued if anything fails. sendBlocks reads the next block while the
 * current block is split, queued and written. PieceQueue holds the writes in flight and reports
 * progress as the oldest finishes. run closes the remote file whether sending succeeded or not.
 */
#include "core/files/chunked_upload.h"

#include "core/app/failure.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>

namespace corvane::core {

namespace {

// What the pool thread hands back: failures travel as text, exceptions stay on their thread.
struct LocalRead
{
    // Empty with no error marks the end of the file.
    QByteArray data;
    // Set only by open, to the file's size at that moment; it becomes the progress total.
    qint64 size = 0;
    QString error;
};

// The local side, only ever used by one pool thread at a time.
class LocalSource final
{
public:
    explicit LocalSource(const QString &path)
        : m_file(path)
    {}

    LocalRead open()
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return {{}, 0, failureText()};
        return {{}, m_file.size(), {}};
    }

    // QFile::read gives an empty array both at the end of the file and on failure, so the device's
    // error state tells the two apart.
    LocalRead read(qint64 length)
    {
        LocalRead result{m_file.read(length), 0, {}};
        if (result.data.isEmpty() && m_file.error() != QFileDevice::NoError)
            result.error = failureText();
        return result;
    }

private:
    QString failureText() const
    {
        return QStringLiteral("Cannot read %1: %2").arg(m_file.fileName(), m_file.errorString());
    }

    QFile m_file;
};

// The lambda holds its own copy of the shared pointer, so the source lives until the pool task
// ends even if the coroutine awaiting it is gone.
QFuture<LocalRead> readBlock(const std::shared_ptr<LocalSource> &source)
{
    return QtConcurrent::run([source] { return source->read(ChunkedUpload::blockSize); });
}

struct Piece
{
    QCoro::Task<void> writing;
    // Offset just past this piece: the byte count reported once its write is done.
    qint64 end;
};

class PieceQueue final
{
public:
    PieceQueue(qint64 total, FileSession::Progress onProgress)
        : m_total(total)
        , m_onProgress(std::move(onProgress))
    {}

    void push(QCoro::Task<void> writing, qint64 end)
    {
        m_pieces.push_back({std::move(writing), end});
    }
    bool empty() const { return m_pieces.empty(); }
    // Full, or the oldest write is done already and its progress can be told.
    bool due() const
    {
        // With piecesAhead 8, the eighth queued write makes this true. Completions then follow
        // until fewer than eight remain and the oldest is still running, so at most eight writes
        // are outstanding.
        return int(m_pieces.size()) >= ChunkedUpload::piecesAhead
               || (!m_pieces.empty() && m_pieces.front().writing.isReady());
    }

    QCoro::Task<void> completeOldest()
    {
        // A failed write throws here before the pop, so the piece stays at the front for settle to
        // meet.
        co_await m_pieces.front().writing;
        const qint64 written = m_pieces.front().end;
        m_pieces.pop_front();
        // The total never drops below what was written: if the file was 100 bytes at opening and
        // 150 were sent, the report is 150 of 150.
        if (m_onProgress)
            m_onProgress(written, std::max(m_total, written));
    }

    // Waits for every write still going, so that none outlives the handle it writes through.
    QCoro::Task<void> settle()
    {
        while (!m_pieces.empty()) {
            try {
                co_await m_pieces.front().writing;
            } catch (const std::exception &) {
                // The first failure is the one reported.
            }
            m_pieces.pop_front();
        }
    }

private:
    std::deque<Piece> m_pieces;
    qint64 m_total;
    FileSession::Progress m_onProgress;
};

QCoro::Task<void> sendBlocks(std::shared_ptr<FileSession> session,
                             std::shared_ptr<LocalSource> source,
                             SftpFile file,
                             PieceQueue &queue,
                             std::stop_token stop)
{
    qint64 offset = 0;
    // The first read starts before the loop. Each later one starts only after the previous one was
    // awaited, which keeps the source on one pool thread at a time.
    QFuture<LocalRead> next = readBlock(source);
    for (;;) {
        const LocalRead block = co_await next;
        if (!block.error.isEmpty())
            throw Failure(block.error);
        if (block.data.isEmpty())
            break;
        // Reading the next block overlaps sending this one.
        next = readBlock(source);
        // A full block of 1,048,576 bytes becomes 32 pieces; a last block of 40,000 bytes becomes
        // pieces of 32,768 and 7,232.
        for (qsizetype at = 0; at < block.data.size(); at += ChunkedUpload::pieceSize) {
            // Checked per piece, so a stop takes effect within one piece; writes already queued
            // are then settled by send.
            if (stop.stop_requested())
                throw Failure(QStringLiteral("Transfer cancelled"));
            const QByteArray piece = block.data.mid(at, ChunkedUpload::pieceSize);
            queue.push(session->write(file, piece, offset), offset + piece.size());
            offset += piece.size();
            while (queue.due()) {
                auto completing = queue.completeOldest();
                co_await completing;
            }
        }
    }
    // At the end of the file the remaining writes are awaited in order, each reporting its
    // progress. An empty file queues none and reports nothing.
    while (!queue.empty()) {
        auto completing = queue.completeOldest();
        co_await completing;
    }
}

QCoro::Task<void> send(std::shared_ptr<FileSession> session,
                       std::shared_ptr<LocalSource> source,
                       SftpFile file,
                       qint64 total,
                       FileSession::Progress onProgress,
                       std::stop_token stop)
{
    // The queue lives in this frame, so the reference sendBlocks holds stays valid through settle.
    PieceQueue queue(total, std::move(onProgress));
    // The exception is kept and handled after the catch because co_await is not allowed inside a
    // handler.
    std::exception_ptr failure;
    try {
        auto sending = sendBlocks(session, source, file, queue, stop);
        co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto settling = queue.settle();
        co_await settling;
        std::rethrow_exception(failure);
    }
}

} // namespace

QCoro::Task<void> ChunkedUpload::run(std::shared_ptr<FileSession> session,
                                     QString localPath,
                                     QString remotePath,
                                     FileSession::Progress onProgress,
                                     std::stop_token stop)
{
    auto source = std::make_shared<LocalSource>(localPath);
    QFuture<LocalRead> opened = QtConcurrent::run([source] { return source->open(); });
    const LocalRead local = co_await opened;
    if (!local.error.isEmpty())
        throw Failure(local.error);
    // The remote file is opened, and truncated, only after the local one opened, so an unreadable
    // local file leaves the server untouched.
    auto opening
        = session->open(remotePath, SftpOpen::create | SftpOpen::write | SftpOpen::truncate);
    const SftpFile file = co_await opening;
    std::exception_ptr failure;
    try {
        auto sending = send(session, source, file, local.size, onProgress, stop);
        co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    // Both paths close the file; a close failure is reported only when sending succeeded.
    auto closing = session->closeFile(file);
    if (failure) {
        try {
            co_await closing;
        } catch (const std::exception &) {
            // The write's failure says more than the close's.
        }
        std::rethrow_exception(failure);
    }
    co_await closing;
}

} // namespace corvane::core
