#include "core/ssh/sftp_reader.h"

#include "core/app/failure.h"
#include "core/ssh/ssh_handles.h"

namespace corvane::core::ssh {

SftpReader::SftpReader(sftp_file file)
    : m_file(file)
    , m_requested(sftp_tell64(file))
    , m_received(m_requested)
{
    const SftpAttributesHandle attributes(sftp_fstat(file));
    if (attributes && (attributes->flags & SSH_FILEXFER_ATTR_SIZE))
        m_size = attributes->size;
}

// Every request sent must have its answer read, or libssh keeps the answers forever.
SftpReader::~SftpReader()
{
    discardInFlight();
}

void SftpReader::raise() const
{
    throw Failure(QStringLiteral("Cannot read: %1")
                      .arg(QString::fromUtf8(ssh_get_error(m_file->sftp->session))));
}

// Requests stay within the size the file had when it was opened; anything past it is read
// one piece at a time, which also detects the end.
void SftpReader::fill()
{
    while (int(m_inFlight.size()) < depth && m_requested < m_size) {
        const quint32 length = quint32(std::min<quint64>(pieceSize, m_size - m_requested));
        const int id = sftp_async_read_begin(m_file, length);
        if (id < 0)
            raise();
        m_inFlight.push_back({id, length});
        m_requested += length;
    }
}

void SftpReader::discardInFlight()
{
    QByteArray sink(pieceSize, Qt::Uninitialized);
    while (!m_inFlight.empty()) {
        const Request request = m_inFlight.front();
        m_inFlight.pop_front();
        if (sftp_async_read(m_file, sink.data(), request.length, uint32_t(request.id)) < 0)
            break;
    }
    m_inFlight.clear();
}

QByteArray SftpReader::next()
{
    if (m_atEnd)
        return {};
    fill();
    QByteArray piece(pieceSize, Qt::Uninitialized);
    if (m_inFlight.empty()) {
        const ssize_t read = sftp_read(m_file, piece.data(), pieceSize);
        if (read < 0)
            raise();
        m_atEnd = read == 0;
        m_received += quint64(read);
        piece.truncate(read);
        return piece;
    }
    const Request request = m_inFlight.front();
    m_inFlight.pop_front();
    const int read = sftp_async_read(m_file, piece.data(), request.length, uint32_t(request.id));
    if (read < 0)
        raise();
    m_received += quint64(read);
    piece.truncate(read);
    if (quint32(read) < request.length) {
        // A short answer leaves the requests behind it at the wrong offsets: drop them and go
        // on from where the data really ended.
        discardInFlight();
        m_atEnd = read == 0;
        m_requested = m_received;
        m_size = m_atEnd ? m_received : m_size;
        if (!m_atEnd && sftp_seek64(m_file, m_received) != 0)
            raise();
    }
    return piece;
}

} // namespace corvane::core::ssh
