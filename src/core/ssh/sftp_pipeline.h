#pragma once

#include "core/ssh/sftp_packet_codec.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <limits>
#include <map>
#include <optional>

namespace corvane::core::ssh {

class SftpByteTransport;

// Moves one file over an SFTP session with many requests in flight, so that the speed is bound
// by the link's bandwidth rather than its round trip. Replies are matched to requests by their
// id whatever their order, and every one is checked: a transfer only ends well once the server
// has acknowledged every write and the closing of the file.
//
// It never blocks: advance() handles what the transport has received and sends what the window
// allows. Memory stays bounded by the window: at most window requests are in flight, and a
// download keeps at most that many pieces that arrived ahead of their turn.
class SftpPipeline final
{
public:
    struct Limits
    {
        quint32 readPiece = 64 * 1024;
        // 32 KiB is what every server accepts in one write.
        quint32 writePiece = 32 * 1024;
        int window = 64;
    };
    // Where a transfer failed, so that the caller can name what it was doing.
    enum class Stage { none, open, transfer, finish, stopped };
    // The remote file's permission bits, when the server told them.
    using Opened = std::function<void(std::optional<quint32> permissions)>;
    // Local side of a download: the file's bytes in order.
    using Sink = std::function<void(QByteArrayView bytes)>;
    // Local side of an upload: fills the buffer, returns how much it filled, 0 at the end.
    using Source = std::function<qint64(char *buffer, qint64 capacity)>;
    // Bytes of an upload sent so far, after every piece.
    using Sent = std::function<void(qint64 sent)>;

    explicit SftpPipeline(SftpByteTransport &transport, Limits limits);
    SftpPipeline(const SftpPipeline &) = delete;
    SftpPipeline &operator=(const SftpPipeline &) = delete;

    // Reads from start on, to the end of the file or up to end, whichever comes first.
    void download(const QByteArray &path,
                  Opened onOpened,
                  Sink sink,
                  quint64 start = 0,
                  quint64 end = std::numeric_limits<quint64>::max());
    // Ends a download at end (or where it reached already, if further) instead.
    void limitTo(quint64 end);
    // Creates path, which must not exist, writes the source to it and leaves it with the given
    // permission bits.
    void upload(const QByteArray &path, quint32 permissions, Source source, Sent onSent);

    // True once the transfer is over, well or not. Throws what the local side throws.
    bool advance();
    // Abandons the transfer: nothing more is sent, replies still on their way are ignored.
    void stop();

    bool isOver() const { return m_over; }
    bool succeeded() const { return m_over && m_failedAt == Stage::none; }
    Stage failedAt() const { return m_failedAt; }
    const QString &reason() const { return m_reason; }
    // The server created the file an upload writes to.
    bool created() const { return !m_handle.isEmpty() && m_upload; }
    qint64 done() const { return m_upload ? qint64(m_acknowledged) : qint64(m_written - m_start); }
    // Where a download's bytes so far end in the file.
    quint64 reached() const { return m_written; }
    // The file ended before the end a bounded download asked for.
    bool endedEarly() const
    {
        return m_rangeEnd != std::numeric_limits<quint64>::max() && m_end < m_rangeEnd;
    }
    // A download's size as the server gave it when the file was opened.
    std::optional<quint64> expectedSize() const { return m_expectedSize; }
    // The most requests that were ever in flight at once.
    int peakInFlight() const { return m_peakInFlight; }

private:
    enum class Kind { open, fstat, read, write, setPermissions, close };
    struct Request
    {
        Kind kind;
        quint64 offset = 0;
        quint32 length = 0;
    };

    void begin(const QByteArray &path);
    quint32 send(Kind kind, QByteArray packet, quint64 offset = 0, quint32 length = 0);
    void handle(const SftpReply &reply);
    void handleStatus(const Request &request, const SftpReply &reply);
    void opened(const SftpReply &reply);
    void received(const Request &request, const SftpReply &reply);
    void reachedEnd(quint64 offset);
    void cutAt(quint64 offset);
    quint64 stopAt() const { return std::min(m_end, m_rangeEnd); }
    bool issue();
    bool issueReads();
    bool issueWrites();
    void writeInOrder();
    void finishIfDone();
    void fail(Stage stage, const QString &reason);
    void protocolError();
    int transfersInFlight() const { return m_reads + m_writes; }

    SftpByteTransport &m_transport;
    Limits m_limits;
    SftpPacketCodec m_codec;
    std::map<quint32, Request> m_inFlight;
    quint32 m_nextId = 0;
    QByteArray m_path;
    QByteArray m_handle;
    bool m_upload = false;
    bool m_awaitingVersion = false;
    bool m_ready = false;
    bool m_over = false;
    bool m_closing = false;
    bool m_closed = false;
    Stage m_failedAt = Stage::none;
    QString m_reason;
    int m_reads = 0;
    int m_writes = 0;
    int m_peakInFlight = 0;

    // Download
    Opened m_onOpened;
    Sink m_sink;
    bool m_sinkOpen = false;
    std::optional<quint64> m_expectedSize;
    quint64 m_requestLimit = std::numeric_limits<quint64>::max(); // reads start below it
    quint64 m_start = 0;
    quint64 m_rangeEnd = std::numeric_limits<quint64>::max();
    quint64 m_nextOffset = 0;
    quint64 m_end = std::numeric_limits<quint64>::max(); // where the server reported the end
    quint64 m_written = 0;
    std::map<quint64, QByteArray> m_ahead; // arrived before their turn
    std::map<quint64, quint32> m_retries;  // the rest of short reads, by offset

    // Upload
    Source m_source;
    Sent m_onSent;
    quint32 m_permissions = 0;
    QByteArray m_piece;
    bool m_sourceDone = false;
    quint64 m_sent = 0;
    quint64 m_acknowledged = 0;
};

} // namespace corvane::core::ssh
