#pragma once

#include "core/ssh/ssh_handles.h"

#include <libssh/callbacks.h>

#include <QByteArray>
#include <QObject>

class QTcpSocket;

namespace corvane::core::ssh {

// Bytes a forward moved: sent from its listening side towards the target, and received back.
struct ForwardTraffic
{
    qint64 sent = 0;
    qint64 received = 0;
};

// One forwarded connection: a TCP socket on this computer joined to an open SSH channel.
// Both ends are driven without ever blocking the worker: the socket is read only as far as
// the channel window allows (the rest waits in the socket, so a fast client is slowed down
// by TCP instead of piling up here), and an end of input on one side is passed on to the
// other as an end of input.
//
// libssh calls the channel callbacks while it processes packets, when nothing may be freed
// and no other libssh call may be made; they only record what happened and leave the rest to
// a queued turn of this object.
class ForwardLink final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForwardLink)

public:
    // Takes the socket, which may still be connecting (the remote forward's connection back to
    // this computer); what the channel sends meanwhile is held until it is connected. early is
    // what was read from the socket before the channel was open.
    ForwardLink(QTcpSocket *socket,
                ChannelHandle channel,
                ForwardTraffic &traffic,
                QByteArray early = {});
    ~ForwardLink() override;

Q_SIGNALS:
    // Both sides are done; the link can go. failure is set when the socket never connected.
    void finished(QString failure);

private:
    void schedule();
    void turn();
    void toChannel();
    void finish(const QString &failure = {});

    static int onData(ssh_session, ssh_channel, void *data, uint32_t length, int, void *self);
    static void onEof(ssh_session, ssh_channel, void *self);
    static void onClose(ssh_session, ssh_channel, void *self);
    static int onWritable(ssh_session, ssh_channel, uint32_t bytes, void *self);

    QTcpSocket *m_socket;
    ForwardTraffic &m_traffic;
    QByteArray m_toChannel; // read from the socket, not yet written to the channel
    QByteArray m_toSocket;  // from the channel while the socket is still connecting
    bool m_scheduled = false;
    bool m_remoteEof = false;
    bool m_remoteClosed = false;
    bool m_socketShut = false; // our write side of the socket is shut down after the end of input
    bool m_socketGone = false;
    bool m_everConnected = false;
    bool m_eofSent = false;
    bool m_finished = false;
    ssh_channel_callbacks_struct m_callbacks{};
    // Declared last: the channel goes before the callbacks it points to.
    ChannelHandle m_channel;
};

} // namespace corvane::core::ssh
