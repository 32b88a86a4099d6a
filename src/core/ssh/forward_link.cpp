#include "core/ssh/forward_link.h"

#include "core/ssh/ssh_log.h"

#include <QTcpSocket>

#include <algorithm>

#include <sys/socket.h>

namespace corvane::core::ssh {

namespace {

// One write to the channel at most; libssh splits it into packets anyway.
constexpr qint64 chunkSize = 64 * 1024;

} // namespace

ForwardLink::ForwardLink(QTcpSocket *socket,
                         ChannelHandle channel,
                         ForwardTraffic &traffic,
                         QByteArray early)
    : m_socket(socket)
    , m_traffic(traffic)
    , m_toChannel(std::move(early))
    , m_channel(std::move(channel))
{
    m_socket->setParent(this);
    m_callbacks.userdata = this;
    m_callbacks.channel_data_function = &ForwardLink::onData;
    m_callbacks.channel_eof_function = &ForwardLink::onEof;
    m_callbacks.channel_close_function = &ForwardLink::onClose;
    m_callbacks.channel_write_wontblock_function = &ForwardLink::onWritable;
    ssh_callbacks_init(&m_callbacks);
    ssh_set_channel_callbacks(m_channel.get(), &m_callbacks);

    connect(m_socket, &QTcpSocket::readyRead, this, &ForwardLink::schedule);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &ForwardLink::schedule);
    m_everConnected = m_socket->state() == QAbstractSocket::ConnectedState;
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_everConnected = true;
        m_socket->write(std::exchange(m_toSocket, {}));
        schedule();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_socketGone = true;
        schedule();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            m_socketGone = true;
        schedule();
    });
    // Data may have arrived before the link took the socket over.
    schedule();
}

ForwardLink::~ForwardLink()
{
    if (m_channel)
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
}

void ForwardLink::schedule()
{
    if (std::exchange(m_scheduled, true))
        return;
    QMetaObject::invokeMethod(this, &ForwardLink::turn, Qt::QueuedConnection);
}

void ForwardLink::turn()
{
    m_scheduled = false;
    if (m_finished)
        return;
    const bool connecting = m_socket->state() == QAbstractSocket::ConnectingState
                            || m_socket->state() == QAbstractSocket::HostLookupState;
    if (connecting && !m_remoteClosed)
        return;
    toChannel();
    if (m_finished)
        return;

    // The target said it sends no more: once its data is out, our side ends its output too,
    // while the client may still send.
    if (m_remoteEof && !m_socketShut && !m_socketGone && m_socket->bytesToWrite() == 0) {
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
        m_socketShut = true;
    }
    if (m_remoteClosed) {
        if (connecting) {
            m_socket->abort();
            finish();
            return;
        }
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            // Lets the socket write what it holds, then close; its disconnect brings us back.
            m_socket->disconnectFromHost();
            if (m_socket->state() == QAbstractSocket::ConnectedState)
                return;
        }
        finish();
        return;
    }
    if (m_socketGone && m_toChannel.isEmpty() && m_socket->bytesAvailable() == 0) {
        if (!m_eofSent) {
            ssh_channel_send_eof(m_channel.get());
            m_eofSent = true;
        }
        // A socket that never connected leaves a message for whoever started the link.
        finish(m_everConnected ? QString() : m_socket->errorString());
    }
}

// Moves what the client sent into the channel, as far as the window allows; the write
// callback brings us back when the server has widened it.
void ForwardLink::toChannel()
{
    while (!m_eofSent && !m_remoteClosed) {
        if (m_toChannel.isEmpty() && m_socket->bytesAvailable() > 0)
            m_toChannel = m_socket->read(chunkSize);
        if (m_toChannel.isEmpty())
            return;
        const uint32_t window = ssh_channel_window_size(m_channel.get());
        if (window == 0)
            return;
        const qsizetype size = std::min<qsizetype>(m_toChannel.size(), qsizetype(window));
        const int written
            = ssh_channel_write(m_channel.get(), m_toChannel.constData(), uint32_t(size));
        if (written == SSH_ERROR) {
            qCInfo(lcSsh) << "forwarded connection ended:"
                          << ssh_get_error(ssh_channel_get_session(m_channel.get()));
            m_socket->abort();
            finish();
            return;
        }
        m_toChannel.remove(0, written);
        m_traffic.sent += written;
    }
}

void ForwardLink::finish(const QString &failure)
{
    if (std::exchange(m_finished, true))
        return;
    Q_EMIT finished(failure);
}

int ForwardLink::onData(ssh_session, ssh_channel, void *data, uint32_t length, int, void *self)
{
    auto *link = static_cast<ForwardLink *>(self);
    const auto *bytes = static_cast<const char *>(data);
    if (link->m_socketGone) {
        // Nobody is left to read it; taken so the server can go on until it hears the end.
        return int(length);
    }
    if (link->m_socket->state() == QAbstractSocket::ConnectedState)
        link->m_socket->write(bytes, qint64(length));
    else
        link->m_toSocket.append(bytes, qsizetype(length));
    link->m_traffic.received += length;
    return int(length);
}

void ForwardLink::onEof(ssh_session, ssh_channel, void *self)
{
    auto *link = static_cast<ForwardLink *>(self);
    link->m_remoteEof = true;
    link->schedule();
}

void ForwardLink::onClose(ssh_session, ssh_channel, void *self)
{
    auto *link = static_cast<ForwardLink *>(self);
    link->m_remoteClosed = true;
    link->schedule();
}

int ForwardLink::onWritable(ssh_session, ssh_channel, uint32_t, void *self)
{
    static_cast<ForwardLink *>(self)->schedule();
    return 0;
}

} // namespace corvane::core::ssh
