#pragma once

#include <QByteArray>

namespace corvane::core::ssh {

// The byte stream an SFTP session runs over. Neither side ever blocks: what is sent is queued
// and written as the peer accepts it, and receiving hands over whatever has arrived.
class SftpByteTransport
{
public:
    SftpByteTransport() = default;
    SftpByteTransport(const SftpByteTransport &) = delete;
    SftpByteTransport &operator=(const SftpByteTransport &) = delete;
    virtual ~SftpByteTransport() = default;

    virtual void send(QByteArray bytes) = 0;
    // Writes what the peer accepts now of what was sent.
    virtual void flush() = 0;
    // Everything that arrived since the last call.
    virtual QByteArray receive() = 0;
    virtual bool hasInput() const = 0;
    virtual bool isClosed() const = 0;
};

} // namespace corvane::core::ssh
