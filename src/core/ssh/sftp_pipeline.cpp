/*
 * Runs one SFTP download or upload as a state machine driven by repeated advance() calls.
 * download() or upload() records the job and sends init. The version reply triggers open, and for
 * downloads the handle triggers fstat. From then on issue() keeps reads or writes in flight up to
 * the window, while handle() matches each reply to its request in m_inFlight by id. Downloads park
 * out-of-order pieces in m_ahead and pass them to the sink strictly by offset. finishIfDone()
 * sends setPermissions for uploads, then close. Success needs the close acknowledged with nothing
 * left in flight, and the first failure fixes the stage and reason.
 */
#include "core/ssh/sftp_pipeline.h"

#include "core/app/failure.h"
#include "core/ssh/sftp_byte_transport.h"
#include "core/ssh/sftp_connection.h"

namespace corvane::core::ssh {

namespace {

// Rounds of receiving and sending in one advance() before the event loop gets its turn back.
constexpr int roundsPerAdvance = 32;

// Preference order: a known text for the status code, then the server's own message, then the bare
// number.
QString statusText(const SftpReply &reply)
{
    QString text = sftpErrorText(int(reply.status));
    if (text.isEmpty())
        text = reply.message;
    if (text.isEmpty())
        text = QStringLiteral("the server reported error %1").arg(reply.status);
    return text;
}

} // namespace

SftpPipeline::SftpPipeline(SftpByteTransport &transport, Limits limits)
    : m_transport(transport)
    , m_limits(limits)
{}

void SftpPipeline::download(
    const QByteArray &path, Opened onOpened, Sink sink, quint64 start, quint64 end)
{
    m_upload = false;
    m_start = start;
    // Offsets are absolute in the file; done() subtracts m_start.
    m_written = start;
    m_nextOffset = start;
    // An end below start collapses the range to empty rather than wrapping.
    m_rangeEnd = std::max(start, end);
    m_onOpened = std::move(onOpened);
    m_sink = std::move(sink);
    begin(path);
}

void SftpPipeline::upload(const QByteArray &path, quint32 permissions, Source source, Sent onSent)
{
    m_upload = true;
    m_permissions = permissions;
    m_source = std::move(source);
    m_onSent = std::move(onSent);
    begin(path);
}

void SftpPipeline::begin(const QByteArray &path)
{
    m_path = path;
    m_awaitingVersion = true;
    // Nothing else goes out until the version reply arrives; handle() sends the open from there.
    m_transport.send(SftpPacketCodec::encodeInit());
    m_transport.flush();
}

quint32 SftpPipeline::send(Kind kind, QByteArray packet, quint64 offset, quint32 length)
{
    // The id went into the packet already: the caller takes it from m_nextId.
    const quint32 id = m_nextId++;
    m_inFlight.emplace(id, Request{kind, offset, length});
    if (kind == Kind::read)
        ++m_reads;
    else if (kind == Kind::write)
        ++m_writes;
    // The peak counts only reads and writes, not open, fstat, setPermissions or close.
    m_peakInFlight = std::max(m_peakInFlight, transfersInFlight());
    m_transport.send(std::move(packet));
    return id;
}

void SftpPipeline::stop()
{
    fail(Stage::stopped, QStringLiteral("Transfer cancelled"));
}

void SftpPipeline::fail(Stage stage, const QString &reason)
{
    // Only the first outcome sticks: a stop() after an error, or any failure after success,
    // changes nothing.
    if (m_over)
        return;
    m_over = true;
    m_failedAt = stage;
    m_reason = reason;
}

void SftpPipeline::protocolError()
{
    fail(Stage::transfer, QStringLiteral("the server sent a reply that matches no request"));
}

bool SftpPipeline::advance()
{
    // Each round receives, decodes every complete reply, then issues requests and flushes. A round
    // that brought no bytes and sent nothing ends the call early instead of spinning.
    for (int round = 0; round < roundsPerAdvance && !m_over; ++round) {
        const QByteArray bytes = m_transport.receive();
        m_codec.feed(bytes);
        while (!m_over) {
            std::optional<SftpReply> reply;
            try {
                reply = m_codec.next();
            } catch (const Failure &malformed) {
                // Only malformed packets are caught here; exceptions thrown by the sink or source
                // pass through to the caller.
                fail(Stage::transfer, malformed.message());
                break;
            }
            if (!reply)
                break;
            handle(*reply);
            // This is the only place a transfer ends successfully.
            if (m_closed && m_inFlight.empty())
                m_over = true;
        }
        if (m_over)
            break;
        const bool sent = issue();
        finishIfDone();
        m_transport.flush();
        if (bytes.isEmpty() && !sent)
            break;
    }
    // A closed connection counts as lost only once no received bytes remain to be handled.
    if (!m_over && m_transport.isClosed() && !m_transport.hasInput())
        fail(Stage::transfer, QStringLiteral("the connection was lost"));
    return m_over;
}

void SftpPipeline::handle(const SftpReply &reply)
{
    if (reply.type == SftpPacketCodec::version) {
        if (!m_awaitingVersion)
            return protocolError();
        m_awaitingVersion = false;
        if (reply.version < 3)
            return fail(Stage::open, QStringLiteral("the server speaks an older SFTP version"));
        // send() gives the open this same id, since it takes m_nextId.
        const quint32 id = m_nextId;
        if (m_upload) {
            // Readable and writable by its owner only until it is complete.
            const quint32 flags = SftpPacketCodec::openWrite | SftpPacketCodec::openCreate
                                  | SftpPacketCodec::openExclusive;
            send(Kind::open, SftpPacketCodec::encodeOpen(id, m_path, flags, 0600));
        } else {
            send(Kind::open,
                 SftpPacketCodec::encodeOpen(id, m_path, SftpPacketCodec::openRead, std::nullopt));
        }
        return;
    }
    const auto it = m_inFlight.find(reply.id);
    // An unknown id, including a second reply to a request already answered, is a protocol error.
    if (it == m_inFlight.end())
        return protocolError();
    // Copied before erase, since erasing destroys the map's element.
    const Request request = it->second;
    m_inFlight.erase(it);
    if (request.kind == Kind::read)
        --m_reads;
    else if (request.kind == Kind::write)
        --m_writes;

    if (reply.type == SftpPacketCodec::status) {
        handleStatus(request, reply);
        return;
    }
    switch (request.kind) {
    case Kind::open:
        if (reply.type != SftpPacketCodec::handle)
            return protocolError();
        return opened(reply);
    case Kind::fstat:
        if (reply.type != SftpPacketCodec::attrs)
            return protocolError();
        // The limit never drops below what was written already, so a start past the file's size
        // still gets one read. With size 131072 and 64 KiB pieces, reads go out at 0, 65536 and
        // 131072, and the last answers end of file.
        m_expectedSize = reply.size;
        if (reply.size)
            m_requestLimit = std::max(*reply.size, m_written);
        m_onOpened(reply.permissions);
        // The sink opens only after onOpened, so pieces that arrived before this wait in m_ahead.
        m_sinkOpen = true;
        return writeInOrder();
    case Kind::read:
        if (reply.type != SftpPacketCodec::data)
            return protocolError();
        return received(request, reply);
    default:
        return protocolError();
    }
}

void SftpPipeline::handleStatus(const Request &request, const SftpReply &reply)
{
    const bool ok = reply.status == SftpPacketCodec::ok;
    switch (request.kind) {
    case Kind::open:
        // Even an ok status fails an open, because a successful open must answer with a handle.
        return fail(Stage::open, statusText(reply));
    case Kind::fstat:
        // The transfer does without the size and the permission bits.
        m_onOpened(std::nullopt);
        m_sinkOpen = true;
        return writeInOrder();
    case Kind::read:
        // End of file on a read marks the end at that read's offset.
        if (reply.status == SftpPacketCodec::endOfFile)
            return reachedEnd(request.offset);
        return fail(Stage::transfer, statusText(reply));
    case Kind::write:
        if (!ok)
            return fail(Stage::transfer, statusText(reply));
        // done() reports acknowledged bytes for uploads, not bytes sent.
        m_acknowledged += request.length;
        return;
    case Kind::setPermissions:
        if (!ok)
            return fail(Stage::finish, statusText(reply));
        return;
    case Kind::close:
        if (!ok)
            return fail(Stage::finish, statusText(reply));
        // advance() ends the transfer once this is set and nothing else is in flight.
        m_closed = true;
        return;
    }
}

void SftpPipeline::opened(const SftpReply &reply)
{
    m_handle = reply.handle;
    // m_ready gates issue() and finishIfDone().
    m_ready = true;
    if (!m_upload)
        send(Kind::fstat, SftpPacketCodec::encodeFstat(m_nextId, m_handle));
}

void SftpPipeline::received(const Request &request, const SftpReply &reply)
{
    const auto length = quint32(reply.data.size());
    // More data than was asked for is a protocol error, and empty data counts as end of file.
    if (length > request.length)
        return protocolError();
    if (length == 0)
        return reachedEnd(request.offset);
    const quint64 end = request.offset + length;
    // The file grew past the size it had when it was opened: read on until the server says
    // where it ends now.
    if (end > m_requestLimit)
        m_requestLimit = std::numeric_limits<quint64>::max();
    const quint64 stop = stopAt();
    // Pieces at or past the stop point are dropped, and so are pieces below m_written, which were
    // delivered already.
    if (request.offset >= stop || request.offset < m_written)
        return;
    // A short answer before the end: the rest is asked for again.
    if (length < request.length && end < stop)
        m_retries.emplace(end, request.length - length);
    // A piece crossing stop is trimmed: with stop at 100, a 64-byte piece at 64 keeps 36 bytes.
    m_ahead.emplace(request.offset,
                    end > stop ? reply.data.left(qsizetype(stop - request.offset)) : reply.data);
    writeInOrder();
}

void SftpPipeline::limitTo(quint64 end)
{
    // The range cannot end before bytes already handed to the sink.
    m_rangeEnd = std::max(end, m_written);
    cutAt(m_rangeEnd);
}

// The file is taken to end where the server first said so; pieces read past that point
// belong to a later state of the file and are dropped, so that what lands is one whole prefix.
void SftpPipeline::reachedEnd(quint64 offset)
{
    // m_end only moves down, and never below m_written. After end of file at 131072, a later one
    // at 196608 leaves it at 131072.
    m_end = std::max(std::min(m_end, offset), m_written);
    cutAt(m_end);
    writeInOrder();
}

// Drops what was read at or past offset.
void SftpPipeline::cutAt(quint64 offset)
{
    // Removes pieces starting at or after offset, then trims the highest remaining piece if it
    // reaches past offset.
    m_ahead.erase(m_ahead.lower_bound(offset), m_ahead.end());
    if (!m_ahead.empty()) {
        auto last = std::prev(m_ahead.end());
        const quint64 over = last->first + quint64(last->second.size());
        if (over > offset)
            last->second.truncate(qsizetype(offset - last->first));
    }
    // A retry that starts below offset is kept even if it reaches past offset.
    std::erase_if(m_retries, [offset](const auto &retry) { return retry.first >= offset; });
}

void SftpPipeline::writeInOrder()
{
    if (!m_sinkOpen)
        return;
    // Delivery stops at a gap and resumes only when the piece starting exactly at m_written
    // arrives.
    while (!m_ahead.empty() && m_ahead.begin()->first == m_written) {
        const QByteArray piece = std::move(m_ahead.begin()->second);
        m_ahead.erase(m_ahead.begin());
        m_sink(piece);
        m_written += quint64(piece.size());
    }
}

bool SftpPipeline::issue()
{
    // Nothing is issued before the open succeeds or after close has begun.
    if (m_over || !m_ready || m_closing)
        return false;
    return m_upload ? issueWrites() : issueReads();
}

// Pieces that wait for an earlier one count against the window too, so that a slow reply
// cannot make them pile up. The missing piece they wait for is always the lowest retry, and
// it may go out even when they fill the window: with nothing in flight, nothing else would
// ever move.
bool SftpPipeline::issueReads()
{
    bool sent = false;
    while (transfersInFlight() + int(m_ahead.size()) < m_limits.window
           || (transfersInFlight() == 0 && !m_retries.empty())) {
        quint64 offset = 0;
        quint32 length = 0;
        if (!m_retries.empty()) {
            std::tie(offset, length) = *m_retries.begin();
            m_retries.erase(m_retries.begin());
        } else if (m_end == std::numeric_limits<quint64>::max() && m_nextOffset <= m_requestLimit
                   && m_nextOffset < m_rangeEnd) {
            offset = m_nextOffset;
            // The last piece is shortened to the range: with the range ending at 100000 and the
            // next offset at 65536, it asks for 34464.
            length = quint32(std::min<quint64>(m_limits.readPiece, m_rangeEnd - offset));
            m_nextOffset += length;
        } else {
            break;
        }
        send(Kind::read,
             SftpPacketCodec::encodeRead(m_nextId, m_handle, offset, length),
             offset,
             length);
        sent = true;
    }
    return sent;
}

bool SftpPipeline::issueWrites()
{
    bool sent = false;
    // One buffer is reused for every source call; encodeWrite copies its bytes into the packet
    // before the next fill.
    m_piece.resize(qsizetype(m_limits.writePiece));
    // The upload window counts writes only.
    while (!m_sourceDone && m_writes < m_limits.window) {
        const qint64 read = m_source(m_piece.data(), qint64(m_limits.writePiece));
        // A negative return ends the source just as 0 does.
        if (read <= 0) {
            m_sourceDone = true;
            break;
        }
        const QByteArrayView data(m_piece.constData(), qsizetype(read));
        send(Kind::write,
             SftpPacketCodec::encodeWrite(m_nextId, m_handle, m_sent, data),
             m_sent,
             quint32(read));
        m_sent += quint64(read);
        sent = true;
        // Reports bytes sent, which may be ahead of what the server has acknowledged.
        if (m_onSent)
            m_onSent(qint64(m_sent));
    }
    return sent;
}

void SftpPipeline::finishIfDone()
{
    if (m_over || !m_ready || m_closing)
        return;
    if (m_upload) {
        if (!m_sourceDone || m_writes > 0)
            return;
        // Close follows in the same step without waiting for this reply, and advance() still waits
        // for both replies before it reports success.
        send(Kind::setPermissions,
             SftpPacketCodec::encodeSetPermissions(m_nextId, m_handle, m_permissions));
    } else {
        // Done once the server said where the file ends or the range is complete, and every
        // read has its answer.
        if (!m_sinkOpen || m_reads > 0 || !m_retries.empty())
            return;
        // A range fully written ends the download even when the server never reported the end of
        // the file.
        if (m_end == std::numeric_limits<quint64>::max() && m_written < m_rangeEnd)
            return;
        writeInOrder();
        // A gap left between pieces makes m_written fall short of the stop point, so the download
        // fails instead of closing.
        if (m_written != stopAt())
            return fail(Stage::transfer, QStringLiteral("the server left out part of the file"));
    }
    // m_closing stops issue() and finishIfDone() from sending anything more.
    m_closing = true;
    send(Kind::close, SftpPacketCodec::encodeClose(m_nextId, m_handle));
}

} // namespace corvane::core::ssh
