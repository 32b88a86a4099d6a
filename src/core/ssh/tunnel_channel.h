#pragma once

#include "core/ssh/ssh_handles.h"

#include <libssh/callbacks.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace corvane::core::ssh {

// A `direct-tcpip` channel to host:port seen from the server, joined to one end of a local
// socket pair: whatever the channel delivers is written to the socket, whatever arrives on the
// socket goes out on the channel. The other end of the pair stands in for a TCP connection to
// host:port, so another SSH session can run over it (a jump host).
//
// Both directions are flow-controlled: the socket is read only as far as the channel window
// allows, and data the socket cannot take stays with libssh, which then stops widening the
// window, so a slow reader on either side holds the sender back instead of piling up here.
// Lives on its connection's worker thread, like the session it belongs to.
class TunnelChannel final
{
public:
    // Opens the channel; throws Failure naming the destination when the server refuses it.
    // afterActivity runs after the socket side moved data, so the session gets its turn.
    TunnelChannel(ssh_session session,
                  const QString &host,
                  int port,
                  std::function<void()> afterActivity);
    ~TunnelChannel();
    TunnelChannel(const TunnelChannel &) = delete;
    TunnelChannel &operator=(const TunnelChannel &) = delete;

    // The other end of the pair, for the caller to own and close.
    int takePeerSocket();
    // Resumes reading the socket once the channel window opened again, and ends the socket
    // once the channel ended; the worker calls it after every round of packets.
    void flush();
    // True once the channel closed and the socket took everything it delivered.
    bool isFinished() const { return m_closed && !m_socketFull; }

private:
    void readSocket();
    void writeSocket();
    void endSocket();
    static int onData(ssh_session, ssh_channel, void *data, uint32_t length, int, void *self);
    static void onEof(ssh_session, ssh_channel, void *self);
    static void onClose(ssh_session, ssh_channel, void *self);

    ssh_session m_session;
    std::function<void()> m_afterActivity;
    int m_socket = -1;
    int m_peer = -1;
    // Bytes taken from libssh that the socket has not accepted yet.
    QByteArray m_toSocket;
    QByteArray m_chunk;
    bool m_socketFull = false;
    // The socket's reader ended (or went away): nothing more comes from it.
    bool m_socketEnded = false;
    bool m_channelEnded = false;
    bool m_closed = false;
    std::unique_ptr<QSocketNotifier> m_readable;
    std::unique_ptr<QSocketNotifier> m_writable;
    ssh_channel_callbacks_struct m_callbacks{};
    // Declared last: the channel goes before the callbacks it points to.
    ChannelHandle m_channel;
};

} // namespace corvane::core::ssh
