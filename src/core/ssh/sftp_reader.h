#pragma once

#include <libssh/sftp.h>

#include <QByteArray>

#include <deque>

namespace corvane::core::ssh {

// Reads a remote file from its current offset to the end with several requests in flight, so
// the transfer is not bound to one round trip per piece. Memory stays bounded by the requests
// in flight, whatever the file size. Throws Failure.
class SftpReader final
{
public:
    static constexpr quint32 pieceSize = 64 * 1024;
    static constexpr int depth = 32;

    explicit SftpReader(sftp_file file);
    SftpReader(const SftpReader &) = delete;
    SftpReader &operator=(const SftpReader &) = delete;
    ~SftpReader();

    quint64 expectedSize() const { return m_size; }
    // The next piece of the file in order; empty at the end.
    QByteArray next();

private:
    struct Request
    {
        int id;
        quint32 length;
    };

    void fill();
    void discardInFlight();
    [[noreturn]] void raise() const;

    sftp_file m_file;
    quint64 m_size = 0;
    quint64 m_requested = 0;
    quint64 m_received = 0;
    std::deque<Request> m_inFlight;
    bool m_atEnd = false;
};

} // namespace corvane::core::ssh
