/*
 * Encodes SFTP version 3 requests into whole length-prefixed packets and decodes replies from a
 * byte stream that arrives in arbitrary pieces. PacketWriter keeps four bytes free for the length,
 * appends the type and big-endian fields, and writes the length in take(). PacketReader walks one
 * reply body and throws Failure as soon as a field would run past it. feed() appends received
 * bytes and next() hands out one reply whenever a whole packet is buffered. next() only advances
 * m_consumed; the decoded bytes are removed at the following feed(), and each reply copies what it
 * keeps out of the buffer.
 */
#include "core/ssh/sftp_packet_codec.h"

#include "core/app/failure.h"

#include <QtEndian>

namespace corvane::core::ssh {

namespace {

// Builds one packet; its length field is filled in once the body is complete.
class PacketWriter final
{
public:
    // The extra 9 bytes cover the length slot, the type byte and the uint32 request id; bodyHint
    // is the rest.
    PacketWriter(quint8 type, qsizetype bodyHint)
    {
        m_bytes.reserve(9 + bodyHint);
        // Placeholder for the length, overwritten in take() once the size is known.
        m_bytes.append(4, '\0');
        m_bytes.append(char(type));
    }

    PacketWriter &u32(quint32 value)
    {
        char raw[4];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 4);
        return *this;
    }

    PacketWriter &u64(quint64 value)
    {
        char raw[8];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 8);
        return *this;
    }

    PacketWriter &string(QByteArrayView text)
    {
        // An SFTP string is a uint32 byte count followed by the bytes, with no terminator.
        u32(quint32(text.size()));
        m_bytes.append(text.data(), text.size());
        return *this;
    }

    QByteArray take()
    {
        // The length counts everything after its own four bytes. For example, an init packet is 4
        // + 1 + 4 = 9 bytes, and its length field reads 5.
        qToBigEndian(quint32(m_bytes.size() - 4), m_bytes.data());
        // The writer is emptied here, so take() belongs last in a chain.
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
};

// Reads the body of one packet; running past its end means the packet is malformed.
class PacketReader final
{
public:
    explicit PacketReader(QByteArrayView body)
        : m_body(body)
    {}

    quint8 u8() { return quint8(take(1)[0]); }
    quint32 u32() { return qFromBigEndian<quint32>(take(4).data()); }
    quint64 u64() { return qFromBigEndian<quint64>(take(8).data()); }
    QByteArrayView string() { return take(u32()); }
    bool atEnd() const { return m_position == m_body.size(); }

private:
    QByteArrayView take(quint32 length)
    {
        // Comparing against what is left, rather than adding to m_position, cannot overflow. With
        // a 10-byte body at position 8, asking for 4 throws because 4 > 2.
        if (qsizetype(length) > m_body.size() - m_position)
            throw Failure(QStringLiteral("The SFTP server sent a malformed packet"));
        const QByteArrayView part = m_body.sliced(m_position, qsizetype(length));
        m_position += qsizetype(length);
        return part;
    }

    QByteArrayView m_body;
    qsizetype m_position = 0;
};

// Fields come in flag order, so owner ids and times are read and dropped only to keep later fields
// aligned; extended name and value pairs are skipped the same way.
void readAttributes(PacketReader &reader, SftpReply &reply)
{
    const quint32 flags = reader.u32();
    if (flags & SftpPacketCodec::attributeSize)
        reply.size = reader.u64();
    if (flags & SftpPacketCodec::attributeOwner) {
        reader.u32();
        reader.u32();
    }
    if (flags & SftpPacketCodec::attributePermissions)
        reply.permissions = reader.u32();
    if (flags & SftpPacketCodec::attributeTimes) {
        reader.u32();
        reader.u32();
    }
    if (flags & SftpPacketCodec::attributeExtended) {
        // Each pair consumes at least eight bytes, so an inflated count throws once the body runs
        // out.
        for (quint32 count = reader.u32(); count > 0; --count) {
            reader.string();
            reader.string();
        }
    }
}

// A version reply carries no request id, so it returns before the id is read. Unknown reply types
// keep only their type and id.
SftpReply decode(QByteArrayView body)
{
    PacketReader reader(body);
    SftpReply reply;
    reply.type = reader.u8();
    if (reply.type == SftpPacketCodec::version) {
        // Extensions may follow; this client uses none of them.
        reply.version = reader.u32();
        return reply;
    }
    reply.id = reader.u32();
    switch (reply.type) {
    case SftpPacketCodec::status:
        // Only the message is taken; a language tag after it is left unread.
        reply.status = reader.u32();
        // Version 3 servers may leave out the message and language tag.
        if (!reader.atEnd())
            reply.message = QString::fromUtf8(reader.string());
        break;
    case SftpPacketCodec::handle:
        reply.handle = reader.string().toByteArray();
        break;
    case SftpPacketCodec::data:
        reply.data = reader.string().toByteArray();
        break;
    case SftpPacketCodec::attrs:
        readAttributes(reader, reply);
        break;
    default:
        break;
    }
    return reply;
}

} // namespace

QByteArray SftpPacketCodec::encodeInit()
{
    // The only field is the client's protocol version, 3.
    return PacketWriter(init, 4).u32(3).take();
}

QByteArray SftpPacketCodec::encodeOpen(quint32 id,
                                       QByteArrayView path,
                                       quint32 flags,
                                       std::optional<quint32> permissions)
{
    PacketWriter writer(open, path.size() + 20);
    writer.u32(id).string(path).u32(flags);
    // With permissions, the attribute block holds the permission flag and the bits; otherwise it
    // is a flags word of 0, meaning no attributes.
    if (permissions)
        writer.u32(attributePermissions).u32(*permissions);
    else
        writer.u32(0);
    return writer.take();
}

QByteArray SftpPacketCodec::encodeClose(quint32 id, QByteArrayView handle)
{
    return PacketWriter(close, handle.size() + 8).u32(id).string(handle).take();
}

QByteArray
SftpPacketCodec::encodeRead(quint32 id, QByteArrayView handle, quint64 offset, quint32 length)
{
    return PacketWriter(read, handle.size() + 20)
        .u32(id)
        .string(handle)
        .u64(offset)
        .u32(length)
        .take();
}

QByteArray
SftpPacketCodec::encodeWrite(quint32 id, QByteArrayView handle, quint64 offset, QByteArrayView data)
{
    return PacketWriter(write, handle.size() + data.size() + 20)
        .u32(id)
        .string(handle)
        .u64(offset)
        .string(data)
        .take();
}

QByteArray SftpPacketCodec::encodeFstat(quint32 id, QByteArrayView handle)
{
    return PacketWriter(fstat, handle.size() + 8).u32(id).string(handle).take();
}

QByteArray
SftpPacketCodec::encodeSetPermissions(quint32 id, QByteArrayView handle, quint32 permissions)
{
    // An attribute block with only the permission flag set, so size, owner and times stay as they
    // are.
    return PacketWriter(fsetstat, handle.size() + 16)
        .u32(id)
        .string(handle)
        .u32(attributePermissions)
        .u32(permissions)
        .take();
}

void SftpPacketCodec::feed(QByteArrayView bytes)
{
    // What was decoded already goes before the buffer grows again, so that it holds little
    // more than one packet.
    if (m_consumed > 0) {
        // Compacting once per feed, instead of after every reply, shifts the buffer once however
        // many replies were decoded.
        m_buffer.remove(0, m_consumed);
        m_consumed = 0;
    }
    m_buffer.append(bytes.data(), bytes.size());
}

std::optional<SftpReply> SftpPacketCodec::next()
{
    // Bytes before m_consumed belong to replies handed out already.
    const qsizetype available = m_buffer.size() - m_consumed;
    if (available < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_consumed);
    // A zero length cannot hold even the type byte. A length over maxPacket throws at once, so the
    // buffer never grows while waiting for a corrupt length.
    if (length == 0 || length > maxPacket)
        throw Failure(QStringLiteral("The SFTP server sent a malformed packet"));
    // An incomplete packet consumes nothing; the caller feeds more bytes and asks again.
    if (available < 4 + qsizetype(length))
        return std::nullopt;
    const QByteArrayView body(m_buffer.constData() + m_consumed + 4, qsizetype(length));
    // The packet counts as consumed before it is decoded, so it stays consumed even when decode
    // throws.
    m_consumed += 4 + qsizetype(length);
    return decode(body);
}

} // namespace corvane::core::ssh
