#pragma once

#include "core/ssh/sftp_reply.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace corvane::core::ssh {

// SFTP version 3 as the client speaks it: requests encoded as whole packets (a uint32 length,
// then the type), replies decoded from a byte stream that may arrive cut anywhere. Decoding
// throws Failure on a packet that does not parse, since nothing after it can be trusted.
class SftpPacketCodec final
{
public:
    enum Type : quint8 {
        init = 1,
        version = 2,
        open = 3,
        close = 4,
        read = 5,
        write = 6,
        fstat = 8,
        fsetstat = 10,
        status = 101,
        handle = 102,
        data = 103,
        attrs = 105,
    };
    enum Status : quint32 {
        ok = 0,
        endOfFile = 1,
        noSuchFile = 2,
        permissionDenied = 3,
        failure = 4,
        badMessage = 5,
    };
    enum OpenFlag : quint32 {
        openRead = 0x01,
        openWrite = 0x02,
        openCreate = 0x08,
        openTruncate = 0x10,
        openExclusive = 0x20,
    };
    static constexpr quint32 attributeSize = 0x01;
    static constexpr quint32 attributeOwner = 0x02;
    static constexpr quint32 attributePermissions = 0x04;
    static constexpr quint32 attributeTimes = 0x08;
    static constexpr quint32 attributeExtended = 0x80000000;
    // Servers send at most 256 KiB of data in one reply; anything far beyond is a broken stream.
    static constexpr quint32 maxPacket = 1024 * 1024;

    static QByteArray encodeInit();
    static QByteArray
    encodeOpen(quint32 id, QByteArrayView path, quint32 flags, std::optional<quint32> permissions);
    static QByteArray encodeClose(quint32 id, QByteArrayView handle);
    static QByteArray encodeRead(quint32 id, QByteArrayView handle, quint64 offset, quint32 length);
    static QByteArray
    encodeWrite(quint32 id, QByteArrayView handle, quint64 offset, QByteArrayView data);
    static QByteArray encodeFstat(quint32 id, QByteArrayView handle);
    static QByteArray encodeSetPermissions(quint32 id, QByteArrayView handle, quint32 permissions);

    void feed(QByteArrayView bytes);
    // The next whole reply, or nothing until more bytes arrive.
    std::optional<SftpReply> next();

private:
    QByteArray m_buffer;
    qsizetype m_consumed = 0;
};

} // namespace corvane::core::ssh
