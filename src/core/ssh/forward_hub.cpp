/*
 * Runs the port forwards of one SSH session, each kept under a caller's id as a Forward. A Forward
 * holds its rule, a QTcpServer for local and dynamic rules, SOCKS5 handshakes in progress, and the
 * ForwardLinks that each pair a socket with a channel. Local connections arrive through accept,
 * dynamic ones pass through handshake first, and remote ones are pulled in by acceptForwarded each
 * time pumped is called. All of them end in link. A timer publishes traffic counts every 250 ms.
 * stop or lost tear forwards down, links first.
 */
#include "core/ssh/forward_hub.h"

#include "core/app/failure.h"
#include "core/ssh/ssh_log.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace corvane::core::ssh {

namespace {

// Byte counts are published this often rather than per packet.
constexpr std::chrono::milliseconds reportInterval{250};

// The session's last libssh error as text, used in messages.
QString forwardError(ssh_session session)
{
    return QString::fromUtf8(ssh_get_error(session));
}

} // namespace

// The timer is a child of the hub, so it stops when the hub is destroyed. Each tick calls
// reportAll.
ForwardHub::ForwardHub(ssh_session session)
    : m_session(session)
    , m_reporter(new QTimer(this))
{
    m_reporter->setInterval(reportInterval);
    connect(m_reporter, &QTimer::timeout, this, &ForwardHub::reportAll);
    m_reporter->start();
}

// Clearing every forward's links here runs before m_forwards and the session-related members are
// destroyed.
ForwardHub::~ForwardHub()
{
    // Links first: their channels must be gone before anything they point into.
    for (auto &[id, forward] : m_forwards)
        forward->links.clear();
}

// Returns null once the id is stopped. Callers look it up again after anything that may have
// removed it, rather than keeping the pointer.
ForwardHub::Forward *ForwardHub::find(quint64 id)
{
    const auto it = m_forwards.find(id);
    return it == m_forwards.end() ? nullptr : it->second.get();
}

// Calling stop first means starting an id that is already in use replaces the old forward. If
// listen throws, the id stays absent and nothing is reported.
quint16 ForwardHub::start(quint64 id, const PortForward &rule)
{
    if (const QString problem = rule.problem(); !problem.isEmpty())
        throw Failure(problem);
    stop(id);
    auto forward = std::make_unique<Forward>();
    forward->rule = rule;
    listen(id, *forward);
    // The port actually bound: for bindPort 0 it is the one the server or the OS chose.
    const quint16 port = forward->boundPort;
    m_forwards.emplace(id, std::move(forward));
    qCInfo(lcSsh) << "forward started:" << rule.summary() << "on port" << port;
    report(id, true);
    return port;
}

void ForwardHub::listen(quint64 id, Forward &forward)
{
    const PortForward &rule = forward.rule;
    if (rule.kind == PortForward::Kind::remote) {
        const QByteArray address = rule.bindAddress.toUtf8();
        int bound = 0;
        if (ssh_channel_listen_forward(m_session, address.constData(), rule.bindPort, &bound)
            != SSH_OK) {
            throw Failure(QStringLiteral("The server refused to listen on %1 (%2)")
                              .arg(PortForward::endpoint(rule.bindAddress, rule.bindPort),
                                   forwardError(m_session)));
        }
        // With bindPort 0 the server picks a port. For example, a chosen 40123 becomes boundPort,
        // which acceptForwarded later matches against.
        forward.boundPort = quint16(rule.bindPort != 0 ? rule.bindPort : bound);
        return;
    }
    const QString typed = rule.bindAddress.trimmed();
    // Only "localhost", in any letter case, is resolved (to QHostAddress::LocalHost). Any other
    // text must be a literal address, so a host name gives a null address and the error below.
    const QHostAddress address
        = typed.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
              ? QHostAddress(QHostAddress::LocalHost)
              : QHostAddress(typed);
    if (address.isNull())
        throw Failure(QStringLiteral("\"%1\" is not an address of this computer").arg(typed));
    forward.server = std::make_unique<QTcpServer>();
    if (!forward.server->listen(address, quint16(rule.bindPort))) {
        if (forward.server->serverError() == QAbstractSocket::AddressInUseError) {
            throw Failure(QStringLiteral("Port %1 on %2 is already in use")
                              .arg(rule.bindPort)
                              .arg(address.toString()));
        }
        throw Failure(QStringLiteral("Cannot listen on %1: %2")
                          .arg(PortForward::endpoint(address.toString(), rule.bindPort),
                               forward.server->errorString()));
    }
    forward.boundPort = forward.server->serverPort();
    // The lambda captures the id, not the Forward, so accept finds the forward again and does
    // nothing once it is stopped.
    connect(forward.server.get(), &QTcpServer::newConnection, this, [this, id] { accept(id); });
}

void ForwardHub::stop(quint64 id)
{
    const auto it = m_forwards.find(id);
    if (it == m_forwards.end())
        return;
    // The forward is taken out of the map first, so during teardown find(id) already fails and
    // late signals are ignored.
    std::unique_ptr<Forward> forward = std::move(it->second);
    m_forwards.erase(it);
    const PortForward &rule = forward->rule;
    // Cancelling needs a live session. If the server refuses, it is only logged, because the
    // forward is gone locally anyway.
    if (rule.kind == PortForward::Kind::remote && ssh_is_connected(m_session)) {
        const QByteArray address = rule.bindAddress.toUtf8();
        if (ssh_channel_cancel_forward(m_session, address.constData(), forward->boundPort)
            != SSH_OK)
            qCInfo(lcSsh) << "the server kept listening:" << forwardError(m_session);
    }
    forward->links.clear();
    for (auto &[socket, state] : forward->handshakes)
        delete socket;
    qCInfo(lcSsh) << "forward stopped:" << rule.summary();
}

void ForwardHub::accept(quint64 id)
{
    Forward *forward = find(id);
    while (forward && forward->server->hasPendingConnections()) {
        QTcpSocket *socket = forward->server->nextPendingConnection();
        // A pending socket is a child of the QTcpServer and would be deleted with it. Without a
        // parent, its life follows the hub's own tables.
        socket->setParent(nullptr);
        if (forward->rule.kind == PortForward::Kind::dynamic) {
            forward->handshakes.emplace(socket, Socks5Handshake());
            connect(socket, &QTcpSocket::readyRead, this, [this, id, socket] {
                handshake(id, socket);
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, id, socket] {
                // The socket is deleted only if it was still in the handshake table. A socket that
                // handshake already handed on has been disconnected from these lambdas.
                if (Forward *owner = find(id); owner && owner->handshakes.erase(socket))
                    socket->deleteLater();
            });
            // Handles bytes that came in with the connection, since readyRead may not fire again
            // for them.
            handshake(id, socket);
            continue;
        }
        try {
            ChannelHandle channel
                = openChannel(forward->rule.targetHost, quint16(forward->rule.targetPort), *socket);
            // The channel open blocks for a round trip, so the forward is looked up again before
            // the socket is handed on.
            forward = find(id);
            if (!forward) {
                delete socket;
                return;
            }
            link(id, socket, std::move(channel));
        } catch (const Failure &failure) {
            delete socket;
            Q_EMIT problem(id, failure.message());
            // A failed connection is reported, and the loop goes on with the remaining pending
            // connections.
            forward = find(id);
        }
    }
}

void ForwardHub::handshake(quint64 id, QTcpSocket *socket)
{
    Forward *forward = find(id);
    if (!forward)
        return;
    const auto it = forward->handshakes.find(socket);
    if (it == forward->handshakes.end())
        return;
    // peek leaves the bytes in the socket. feed cuts what it consumes from input, and skip removes
    // exactly that: 13 bytes offered with 4 left over skips 9.
    QByteArray input = socket->peek(socket->bytesAvailable());
    const qsizetype offered = input.size();
    QByteArray reply;
    const Socks5Handshake::Step step = it->second.feed(input, reply);
    // Only what the handshake took is removed; the rest belongs to the connection.
    socket->skip(offered - input.size());
    if (!reply.isEmpty())
        socket->write(reply);
    // For needMore, the socket stays in the table and the next readyRead continues the handshake.
    if (step == Socks5Handshake::Step::needMore)
        return;
    // Copied before erase, which would invalidate the iterator it is read through.
    const Socks5Handshake request = it->second;
    forward->handshakes.erase(it);
    // Removes the readyRead and disconnected lambdas, so the socket is now handled only by the
    // code below.
    disconnect(socket, nullptr, this, nullptr);
    if (step == Socks5Handshake::Step::failed) {
        qCInfo(lcSsh) << "SOCKS client refused:" << request.problem();
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // An already unconnected socket will not emit disconnected again, so it is deleted here.
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
        return;
    }
    try {
        ChannelHandle channel = openChannel(request.host(), request.port(), *socket);
        if (!find(id)) {
            delete socket;
            return;
        }
        // The success reply is sent only once the server has opened the channel to the requested
        // host.
        socket->write(Socks5Handshake::connectReply(Socks5Handshake::succeeded));
        link(id, socket, std::move(channel));
    } catch (const Failure &failure) {
        socket->write(Socks5Handshake::connectReply(Socks5Handshake::connectionRefused));
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
        Q_EMIT problem(id, failure.message());
    }
}

// Opens a direct TCP/IP channel to host:port, giving the client's peer address and port as the
// origin. It throws a Failure naming the endpoint and the libssh error.
ChannelHandle ForwardHub::openChannel(const QString &host, quint16 port, QTcpSocket &client)
{
    ChannelHandle channel(ssh_channel_new(m_session));
    const QByteArray target = host.toUtf8();
    const QByteArray origin = client.peerAddress().toString().toUtf8();
    // Blocks this worker for one round trip; the connection is the forwards' own, so no
    // terminal waits behind it.
    if (!channel
        || ssh_channel_open_forward(
               channel.get(), target.constData(), port, origin.constData(), client.peerPort())
               != SSH_OK) {
        throw Failure(QStringLiteral("The server could not connect to %1 (%2)")
                          .arg(PortForward::endpoint(host, port), forwardError(m_session)));
    }
    return channel;
}

// Precondition: the forward for id exists, because forward is used unchecked. Every caller has
// just found it.
void ForwardHub::link(quint64 id, QTcpSocket *socket, ChannelHandle channel, QByteArray early)
{
    Forward *forward = find(id);
    // Ids only increase, so a late finished signal cannot match a newer link.
    const quint64 linkId = ++m_nextLinkId;
    auto link = std::make_unique<ForwardLink>(
        socket, std::move(channel), forward->traffic, std::move(early));
    // Queued: the link reports from its own turn, and must not be freed inside it.
    connect(
        link.get(),
        &ForwardLink::finished,
        this,
        [this, id, linkId](const QString &failure) {
            Forward *owner = find(id);
            // A link that stop or lost already cleared is not found here, and its signal is
            // ignored.
            if (!owner || !owner->links.erase(linkId))
                return;
            if (!failure.isEmpty()) {
                Q_EMIT problem(
                    id,
                    QStringLiteral("Could not connect to %1 on this computer: %2")
                        .arg(PortForward::endpoint(owner->rule.targetHost, owner->rule.targetPort),
                             failure));
            }
            report(id, true);
        },
        Qt::QueuedConnection);
    forward->links.emplace(linkId, std::move(link));
    // total counts every link ever made. The open count in reports is links.size().
    ++forward->total;
    report(id, true);
}

void ForwardHub::pumped()
{
    // Remote forwards get their connections only here, so the caller must call this regularly
    // while any remote forward exists.
    acceptForwarded();
}

// Takes the channels the server opened for connections to its remote listeners. A channel
// for a port no forward listens on any more (one just stopped) is closed.
void ForwardHub::acceptForwarded()
{
    const bool anyRemote
        = std::any_of(m_forwards.cbegin(), m_forwards.cend(), [](const auto &entry) {
              return entry.second->rule.kind == PortForward::Kind::remote;
          });
    // Without a remote forward, the polling call below is skipped.
    if (!anyRemote)
        return;
    for (;;) {
        int port = 0;
        char *originator = nullptr;
        int originatorPort = 0;
        ChannelHandle channel(
            ssh_channel_open_forward_port(m_session, 0, &port, &originator, &originatorPort));
        // The originator string is not used, so it is freed at once.
        ssh_string_free_char(originator);
        // A null channel means none is waiting (the timeout is 0), which ends the loop.
        if (!channel)
            return;
        const auto it
            = std::find_if(m_forwards.begin(), m_forwards.end(), [port](const auto &entry) {
                  return entry.second->rule.kind == PortForward::Kind::remote
                         && entry.second->boundPort == port;
              });
        // Leaving the unmatched channel here lets its handle go out of scope at the continue.
        if (it == m_forwards.end())
            continue;
        const PortForward &rule = it->second->rule;
        auto *socket = new QTcpSocket();
        // The connect is asynchronous and the link is made at once. A refused target shows up
        // later as the link's failure text.
        socket->connectToHost(rule.targetHost, quint16(rule.targetPort));
        link(it->first, socket, std::move(channel));
    }
}

void ForwardHub::lost(const QString &reason)
{
    // The ids are collected first, because erasing inside a loop over m_forwards would invalidate
    // it.
    std::vector<quint64> ids;
    for (const auto &entry : m_forwards)
        ids.push_back(entry.first);
    for (const quint64 id : ids) {
        if (Forward *forward = find(id)) {
            forward->links.clear();
            for (auto &[socket, state] : forward->handshakes)
                delete socket;
            m_forwards.erase(id);
        }
        // Emitted for every id held when the session was lost.
        Q_EMIT ended(id, reason);
    }
}

void ForwardHub::report(quint64 id, bool always)
{
    Forward *forward = find(id);
    if (!forward)
        return;
    const int open = int(forward->links.size());
    // Unless always is set, nothing is emitted when the open count, sent and received all match
    // the last report. For example, 2 open with 1000/500 bytes on two ticks in a row emits once.
    if (!always && open == forward->reportedOpen && forward->traffic.sent == forward->reported.sent
        && forward->traffic.received == forward->reported.received)
        return;
    forward->reportedOpen = open;
    forward->reported = forward->traffic;
    Q_EMIT trafficChanged(
        id, open, forward->total, forward->traffic.sent, forward->traffic.received);
}

void ForwardHub::reportAll()
{
    // Called by the timer with always false, so unchanged forwards stay quiet.
    for (const auto &entry : m_forwards)
        report(entry.first, false);
}

} // namespace corvane::core::ssh
