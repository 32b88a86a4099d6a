/*
 * Carries SFTP bytes over an "sftp" subsystem channel. The libssh callbacks append the server's
 * standard output to an input buffer and mark the channel closed. receive() takes that buffer
 * whole. send() queues outgoing pieces, and flush() writes them only as far as the channel window
 * allows. The callbacks point at this object, so they are attached before the subsystem request
 * and removed before the channel is freed.
 */
#include "core/ssh/sftp_subsystem_channel.h"

#include "core/app/failure.h"

namespace corvane::core::ssh {

SftpSubsystemChannel::SftpSubsystemChannel(ssh_session session)
    : m_session(session)
{
    // libssh hands userdata back as self to onData and onClose, which cast it to this object.
    m_callbacks.userdata = this;
    m_callbacks.channel_data_function = &SftpSubsystemChannel::onData;
    m_callbacks.channel_close_function = &SftpSubsystemChannel::onClose;
    ssh_callbacks_init(&m_callbacks);
    m_channel.reset(ssh_channel_new(session));
    if (!m_channel || ssh_channel_open_session(m_channel.get()) != SSH_OK)
        throw Failure(
            QStringLiteral("Cannot start SFTP: %1").arg(QString::fromUtf8(ssh_get_error(session))));
    ssh_set_channel_callbacks(m_channel.get(), &m_callbacks);
    if (ssh_channel_request_subsystem(m_channel.get(), "sftp") != SSH_OK) {
        // No destructor runs for a half-built object: detach the callbacks here.
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
        throw Failure(
            QStringLiteral("Cannot start SFTP: %1").arg(QString::fromUtf8(ssh_get_error(session))));
    }
}

// libssh keeps a channel the server has not closed yet after it is freed, and would go on
// calling its callbacks; they must be gone first.
SftpSubsystemChannel::~SftpSubsystemChannel()
{
    if (m_channel)
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
}

void SftpSubsystemChannel::send(QByteArray bytes)
{
    if (!bytes.isEmpty())
        m_output.push_back(std::move(bytes));
}

void SftpSubsystemChannel::flush()
{
    while (!m_closed && !m_output.empty()) {
        const QByteArray &first = m_output.front();
        const auto room = qsizetype(ssh_channel_window_size(m_channel.get()));
        // Example: with a 100000-byte first piece, offset 40000 and room 32768, this writes 32768
        // and the offset becomes 72768, so the piece stays queued.
        const qsizetype length = std::min(room, first.size() - m_outputOffset);
        // A zero window stops here, and the queue waits for a later flush after packets widen it.
        if (length <= 0)
            return;
        const int written = ssh_channel_write(
            m_channel.get(), first.constData() + m_outputOffset, uint32_t(length));
        // A write error marks the channel closed and drops all queued output, so later flushes do
        // nothing.
        if (written < 0) {
            m_closed = true;
            m_output.clear();
            return;
        }
        m_outputOffset += written;
        if (m_outputOffset == first.size()) {
            m_output.pop_front();
            m_outputOffset = 0;
        }
    }
}

QByteArray SftpSubsystemChannel::receive()
{
    // Leaves the buffer empty, so hasInput() is false until more arrives.
    return std::exchange(m_input, QByteArray());
}

int SftpSubsystemChannel::onData(
    ssh_session, ssh_channel, void *data, uint32_t length, int isStderr, void *self)
{
    // The server's diagnostics on standard error are no part of the protocol.
    if (!isStderr)
        static_cast<SftpSubsystemChannel *>(self)->m_input.append(static_cast<const char *>(data),
                                                                  qsizetype(length));
    // Reporting the whole length, standard error included, tells libssh that everything was
    // consumed.
    return int(length);
}

void SftpSubsystemChannel::onClose(ssh_session, ssh_channel, void *self)
{
    static_cast<SftpSubsystemChannel *>(self)->m_closed = true;
}

} // namespace corvane::core::ssh
