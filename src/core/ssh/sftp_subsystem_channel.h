#pragma once

#include "core/ssh/sftp_byte_transport.h"
#include "core/ssh/ssh_handles.h"

#include <libssh/callbacks.h>

#include <deque>

namespace corvane::core::ssh {

// An "sftp" subsystem channel of a session, as the byte stream of an SftpPipeline. What the
// server sends is collected by libssh's callbacks whenever the session processes packets; what
// is sent goes out only as far as the channel window allows, so writing never blocks the
// worker thread while the server catches up.
class SftpSubsystemChannel final : public SftpByteTransport
{
public:
    // Opens the channel and starts the subsystem; throws Failure when the server refuses.
    explicit SftpSubsystemChannel(ssh_session session);
    ~SftpSubsystemChannel() override;

    void send(QByteArray bytes) override;
    void flush() override;
    QByteArray receive() override;
    bool hasInput() const override { return !m_input.isEmpty(); }
    bool isClosed() const override { return m_closed; }

private:
    static int onData(ssh_session, ssh_channel, void *data, uint32_t length, int, void *self);
    static void onClose(ssh_session, ssh_channel, void *self);

    ssh_session m_session;
    std::deque<QByteArray> m_output;
    qsizetype m_outputOffset = 0; // of the first queued piece, already written
    QByteArray m_input;
    bool m_closed = false;
    ssh_channel_callbacks_struct m_callbacks{};
    // Declared last: the channel goes before the callbacks it points to.
    ChannelHandle m_channel;
};

} // namespace corvane::core::ssh
