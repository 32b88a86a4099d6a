/*
 * Implements an in-memory SFTP server behind a byte transport. send splits the incoming stream
 * into length-prefixed packets and queues them, and receive answers the queued packets in one
 * batch. answer decodes each packet with Reader, dispatches on its type and builds the reply with
 * Writer. Open handles map to paths in files, so reads, writes and attribute requests act on the
 * same content the test sets up and inspects. The public failure switches are checked while
 * answering, and the counters record what the client did.
 */
#include "support/scripted_sftp_server.h"

#include "core/ssh/sftp_packet_codec.h"

#include <QtEndian>

#include <algorithm>

namespace corvane::test {

using Codec = core::ssh::SftpPacketCodec;

namespace {

// Each call consumes one big-endian field and moves past it; the reader holds a reference, so the
// packet must outlive it.
class Reader final
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_bytes(bytes)
    {}

    quint8 u8() { return quint8(m_bytes.at(m_at++)); }
    quint32 u32()
    {
        const auto value = qFromBigEndian<quint32>(m_bytes.constData() + m_at);
        m_at += 4;
        return value;
    }
    quint64 u64()
    {
        const auto value = qFromBigEndian<quint64>(m_bytes.constData() + m_at);
        m_at += 8;
        return value;
    }
    QByteArray string()
    {
        // An SFTP string is a four-byte length followed by that many bytes.
        const quint32 length = u32();
        const QByteArray text = m_bytes.mid(m_at, qsizetype(length));
        m_at += qsizetype(length);
        return text;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
};

class Writer final
{
public:
    // Four zero bytes hold the place of the packet length until take fills them in.
    explicit Writer(quint8 type) { m_bytes.append(4, '\0').append(char(type)); }
    Writer &u32(quint32 value)
    {
        char raw[4];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 4);
        return *this;
    }
    Writer &u64(quint64 value)
    {
        char raw[8];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 8);
        return *this;
    }
    Writer &string(const QByteArray &text)
    {
        u32(quint32(text.size()));
        m_bytes.append(text);
        return *this;
    }
    QByteArray take()
    {
        // The length counts everything after the prefix: a status reply is 1 + 4 + 4 + (4 + 8) +
        // (4 + 2) = 27 bytes.
        qToBigEndian(quint32(m_bytes.size() - 4), m_bytes.data());
        return m_bytes;
    }

private:
    QByteArray m_bytes;
};

QByteArray status(quint32 id, quint32 code)
{
    return Writer(Codec::status).u32(id).u32(code).string("scripted").string("en").take();
}

} // namespace

void ScriptedSftpServer::send(QByteArray bytes)
{
    m_incoming.append(bytes);
    // Packets may arrive split across calls or several at once. Each complete packet moves to the
    // queue without its prefix, and a partial tail waits for the next send.
    while (m_incoming.size() >= 4) {
        const auto length = qFromBigEndian<quint32>(m_incoming.constData());
        if (m_incoming.size() < 4 + qsizetype(length))
            break;
        m_pending.push_back(m_incoming.mid(4, qsizetype(length)));
        m_incoming.remove(0, 4 + qsizetype(length));
        ++requests;
    }
    peakOutstanding = std::max(peakOutstanding, int(m_pending.size()));
}

QByteArray ScriptedSftpServer::receive()
{
    std::vector<QByteArray> replies;
    // holdAfter counts answers over the server's whole life, not per batch. For example, with
    // holdAfter at 2 and five requests queued, two are answered and three wait for release.
    while (!m_pending.empty() && !m_dropped && (!holdAfter || m_answered < *holdAfter)) {
        const QByteArray request = std::move(m_pending.front());
        m_pending.pop_front();
        ++m_answered;
        replies.push_back(answer(request));
    }
    if (reverseReplies)
        std::reverse(replies.begin(), replies.end());
    QByteArray bytes;
    for (const QByteArray &reply : replies)
        bytes.append(reply);
    return bytes;
}

void ScriptedSftpServer::release()
{
    holdAfter.reset();
}

QByteArray ScriptedSftpServer::answer(const QByteArray &request)
{
    Reader reader(request);
    const quint8 type = reader.u8();
    // init carries no request id and is answered with version 3.
    if (type == Codec::init)
        return Writer(Codec::version).u32(3).take();
    const quint32 id = reader.u32();
    if (type == Codec::open) {
        const QByteArray path = reader.string();
        const quint32 flags = reader.u32();
        const quint32 attributes = reader.u32();
        const quint32 permissions = attributes & Codec::attributePermissions ? reader.u32() : 0;
        return open(id, path, flags, attributes, permissions);
    }
    // Every other request names a handle after its id. An unknown handle is refused before the
    // type is looked at.
    const QByteArray handle = reader.string();
    if (!m_handles.contains(handle))
        return status(id, Codec::failure);
    File &file = files[m_handles[handle]];
    switch (type) {
    case Codec::close:
        ++closes;
        m_handles.erase(handle);
        // The handle is forgotten even when failClose reports a failure.
        return status(id, failClose ? Codec::failure : Codec::ok);
    case Codec::read: {
        const quint64 offset = reader.u64();
        return read(id, file, offset, reader.u32());
    }
    case Codec::write: {
        const quint64 offset = reader.u64();
        return write(id, file, offset, reader.string());
    }
    case Codec::fstat:
        // The permissions are reported with the regular-file type bits added, so 0644 goes out as
        // 0100644.
        return Writer(Codec::attrs)
            .u32(id)
            .u32(Codec::attributeSize | Codec::attributePermissions)
            .u64(quint64(file.content.size()))
            .u32(0100000 | file.permissions)
            .take();
    case Codec::fsetstat:
        if (reader.u32() & Codec::attributePermissions)
            setPermissions = reader.u32();
        return status(id, failSetPermissions ? Codec::failure : Codec::ok);
    default:
        return status(id, 8); // not supported
    }
}

QByteArray ScriptedSftpServer::open(
    quint32 id, const QByteArray &path, quint32 flags, quint32 attributes, quint32 permissions)
{
    const bool exists = files.contains(path);
    if (!exists && !(flags & Codec::openCreate))
        return status(id, Codec::noSuchFile);
    if (exists && (flags & Codec::openCreate) && (flags & Codec::openExclusive))
        return status(id, Codec::failure);
    if (!exists) {
        // A new file starts empty with the requested permissions, or 0 when none were sent.
        // createdWith is set only when the request carried permissions.
        files[path] = {{}, permissions};
        if (attributes & Codec::attributePermissions)
            createdWith = permissions;
    }
    // The handle is still returned in this reply, but receive answers nothing after it.
    if (dropAfterOpen)
        m_dropped = true;
    // The handle is derived from the request id: id 7 gives "handle-7".
    const QByteArray handle = "handle-" + QByteArray::number(id);
    m_handles[handle] = path;
    return Writer(Codec::handle).u32(id).string(handle).take();
}

QByteArray ScriptedSftpServer::read(quint32 id, File &file, quint64 offset, quint32 length)
{
    // beforeRead may change the content before its size is taken, so a file can grow or shrink
    // between reads.
    if (beforeRead)
        beforeRead(m_reads, file.content);
    ++m_reads;
    const auto size = quint64(file.content.size());
    if (offset >= size)
        return status(id, Codec::endOfFile);
    // With size 100, offset 90 and length 32, ten bytes go back, or four when readCap is 4.
    quint64 count = std::min<quint64>(length, size - offset);
    if (readCap > 0)
        count = std::min<quint64>(count, readCap);
    return Writer(Codec::data)
        .u32(id)
        .string(file.content.mid(qsizetype(offset), qsizetype(count)))
        .take();
}

QByteArray ScriptedSftpServer::write(quint32 id, File &file, quint64 offset, const QByteArray &data)
{
    // A write is refused when its byte range covers failWriteAt. With failWriteAt at 10, a
    // four-byte write at offset 8 is refused and nothing is written, but a write at offset 12
    // succeeds.
    if (failWriteAt && *failWriteAt >= offset && *failWriteAt < offset + quint64(data.size()))
        return status(id, Codec::failure);
    const qsizetype end = qsizetype(offset) + data.size();
    // A write past the end pads the gap with zero bytes, which later read back as zeros.
    if (file.content.size() < end)
        file.content.resize(end, '\0');
    file.content.replace(qsizetype(offset), data.size(), data);
    return status(id, Codec::ok);
}

} // namespace corvane::test
