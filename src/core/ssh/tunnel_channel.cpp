#include "core/ssh/tunnel_channel.h"

#include "core/app/failure.h"

#include <QSocketNotifier>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace corvane::core::ssh {

namespace {

// Big enough that an SFTP pipeline of many requests fits in flight without the socket pair
// becoming the narrowest point of the route.
constexpr int socketBuffer = 1024 * 1024;
// The most one turn moves from the socket, so the session's other channels get theirs.
constexpr qsizetype chunkSize = 256 * 1024;

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

} // namespace

TunnelChannel::TunnelChannel(ssh_session session,
                             const QString &host,
                             int port,
                             std::function<void()> afterActivity)
    : m_session(session)
    , m_afterActivity(std::move(afterActivity))
    , m_channel(ssh_channel_new(session))
{
    const QByteArray hostBytes = host.toUtf8();
    if (!m_channel
        || ssh_channel_open_forward(m_channel.get(), hostBytes.constData(), port, "127.0.0.1", 0)
               != SSH_OK)
        throw Failure(QStringLiteral("Cannot open a connection to %1 port %2: %3")
                          .arg(host)
                          .arg(port)
                          .arg(QString::fromUtf8(ssh_get_error(session))));
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
        throw Failure(QStringLiteral("Cannot create a socket for the connection to %1 port %2")
                          .arg(host)
                          .arg(port));
    m_socket = pair[0];
    m_peer = pair[1];
    for (const int fd : pair) {
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &socketBuffer, sizeof socketBuffer);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &socketBuffer, sizeof socketBuffer);
    }
    m_readable = std::make_unique<QSocketNotifier>(qintptr(m_socket), QSocketNotifier::Read);
    // The worker's turn may end this tunnel, so the callback runs from a copy.
    QObject::connect(m_readable.get(), &QSocketNotifier::activated, [this] {
        const std::function<void()> after = m_afterActivity;
        readSocket();
        after();
    });
    m_writable = std::make_unique<QSocketNotifier>(qintptr(m_socket), QSocketNotifier::Write);
    m_writable->setEnabled(false);
    QObject::connect(m_writable.get(), &QSocketNotifier::activated, [this] {
        const std::function<void()> after = m_afterActivity;
        writeSocket();
        after();
    });
    m_callbacks.userdata = this;
    m_callbacks.channel_data_function = &TunnelChannel::onData;
    m_callbacks.channel_eof_function = &TunnelChannel::onEof;
    m_callbacks.channel_close_function = &TunnelChannel::onClose;
    ssh_callbacks_init(&m_callbacks);
    ssh_set_channel_callbacks(m_channel.get(), &m_callbacks);
}

// libssh keeps a channel that the server has not closed yet after it is freed, and would go
// on calling its callbacks; they must be gone first.
TunnelChannel::~TunnelChannel()
{
    if (m_channel)
        ssh_remove_channel_callbacks(m_channel.get(), &m_callbacks);
    // The tunnel may end while one of its notifiers is signalling: they go once that is over.
    for (QSocketNotifier *notifier : {m_readable.release(), m_writable.release()}) {
        if (!notifier)
            continue;
        notifier->setEnabled(false);
        QObject::disconnect(notifier, nullptr, nullptr, nullptr);
        notifier->deleteLater();
    }
    if (m_socket >= 0)
        ::close(m_socket);
    if (m_peer >= 0)
        ::close(m_peer);
}

int TunnelChannel::takePeerSocket()
{
    return std::exchange(m_peer, -1);
}

void TunnelChannel::flush()
{
    if (m_closed || m_readable->isEnabled() || m_socketEnded)
        return;
    if (ssh_channel_window_size(m_channel.get()) > 0)
        m_readable->setEnabled(true);
}

void TunnelChannel::readSocket()
{
    if (m_chunk.size() < chunkSize)
        m_chunk.resize(chunkSize);
    for (int round = 0; round < 4 && !m_closed; ++round) {
        const qsizetype room = qsizetype(ssh_channel_window_size(m_channel.get()));
        if (room == 0) {
            // The window update arrives as a packet; flush() then reads on.
            m_readable->setEnabled(false);
            return;
        }
        const ssize_t got = ::read(m_socket, m_chunk.data(), size_t(std::min(room, chunkSize)));
        if (got < 0 && wouldBlock())
            return;
        if (got <= 0) {
            // The session on the other end is over: the server learns that its side may end.
            m_socketEnded = true;
            m_readable->setEnabled(false);
            ssh_channel_send_eof(m_channel.get());
            return;
        }
        if (ssh_channel_write(m_channel.get(), m_chunk.constData(), uint32_t(got)) != int(got)) {
            m_socketEnded = true;
            m_readable->setEnabled(false);
            endSocket();
            return;
        }
    }
}

void TunnelChannel::writeSocket()
{
    if (m_chunk.size() < chunkSize)
        m_chunk.resize(chunkSize);
    for (;;) {
        if (!m_toSocket.isEmpty()) {
            const ssize_t written
                = ::write(m_socket, m_toSocket.constData(), size_t(m_toSocket.size()));
            if (written < 0 && wouldBlock())
                return;
            if (written < 0) {
                // Nobody reads the other end any more; what is left has no reader.
                m_toSocket.clear();
                break;
            }
            m_toSocket.remove(0, qsizetype(written));
            continue;
        }
        if (m_closed)
            break;
        // What libssh kept while the socket was full; reading it widens the window again.
        const int got = ssh_channel_read_nonblocking(
            m_channel.get(), m_chunk.data(), uint32_t(m_chunk.size()), 0);
        if (got <= 0)
            break;
        m_toSocket = m_chunk.left(got);
    }
    m_socketFull = false;
    m_writable->setEnabled(false);
    if (m_channelEnded)
        endSocket();
}

void TunnelChannel::endSocket()
{
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_WR);
}

// Returning less than length leaves the rest with libssh, which offers it again with the
// next data; writeSocket() collects it once the socket has room.
int TunnelChannel::onData(ssh_session, ssh_channel, void *data, uint32_t length, int, void *self)
{
    auto *tunnel = static_cast<TunnelChannel *>(self);
    if (tunnel->m_socketFull)
        return 0;
    ssize_t written = ::write(tunnel->m_socket, data, length);
    if (written < 0 && !wouldBlock())
        return int(length);
    written = std::max<ssize_t>(written, 0);
    if (written < ssize_t(length)) {
        tunnel->m_socketFull = true;
        tunnel->m_writable->setEnabled(true);
    }
    return int(written);
}

void TunnelChannel::onEof(ssh_session, ssh_channel, void *self)
{
    auto *tunnel = static_cast<TunnelChannel *>(self);
    tunnel->m_channelEnded = true;
    if (!tunnel->m_socketFull)
        tunnel->endSocket();
}

void TunnelChannel::onClose(ssh_session, ssh_channel, void *self)
{
    auto *tunnel = static_cast<TunnelChannel *>(self);
    tunnel->m_closed = true;
    tunnel->m_channelEnded = true;
    if (!tunnel->m_socketFull)
        tunnel->endSocket();
}

} // namespace corvane::core::ssh
