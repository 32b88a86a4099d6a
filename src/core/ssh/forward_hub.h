#pragma once

#include "core/records/port_forward.h"
#include "core/ssh/forward_link.h"
#include "core/ssh/session_tenant.h"
#include "core/ssh/socks5_handshake.h"

#include <libssh/libssh.h>

#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace corvane::core::ssh {

// The port forwards running on one connection, on its worker thread. Local and dynamic
// forwards listen here and open a direct-tcpip channel per connection; remote forwards ask the
// server to listen and take the forwarded-tcpip channels it opens. Every forward reports its
// open and total connections and the bytes it moved.
class ForwardHub final : public SessionTenant
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForwardHub)

public:
    explicit ForwardHub(ssh_session session);
    ~ForwardHub() override;

    // Starts the forward under the given number and returns the port it listens on (the one
    // picked for port 0). Throws Failure saying why it cannot: a port already taken, an
    // address that does not exist here, a listen the server refused.
    quint16 start(quint64 id, const PortForward &forward);
    // Ends the forward and every connection it carries.
    void stop(quint64 id);

    void pumped() override;
    void lost(const QString &reason) override;

Q_SIGNALS:
    void trafficChanged(quint64 id, int open, int total, qint64 sent, qint64 received);
    // A connection through the forward could not be made; the forward itself goes on.
    void problem(quint64 id, QString message);
    // The forward ended by itself: the connection is gone.
    void ended(quint64 id, QString reason);

private:
    struct Forward
    {
        PortForward rule;
        quint16 boundPort = 0;
        std::unique_ptr<QTcpServer> server;
        std::map<QTcpSocket *, Socks5Handshake> handshakes;
        // Before the links, which count into it.
        ForwardTraffic traffic;
        std::map<quint64, std::unique_ptr<ForwardLink>> links;
        int total = 0;
        ForwardTraffic reported;
        int reportedOpen = -1;
    };

    void listen(quint64 id, Forward &forward);
    void accept(quint64 id);
    void handshake(quint64 id, QTcpSocket *socket);
    void acceptForwarded();
    // Opens a direct-tcpip channel to host:port as seen from the server; throws Failure.
    ChannelHandle openChannel(const QString &host, quint16 port, QTcpSocket &client);
    void link(quint64 id, QTcpSocket *socket, ChannelHandle channel, QByteArray early = {});
    void report(quint64 id, bool always);
    void reportAll();
    Forward *find(quint64 id);

    ssh_session m_session;
    std::map<quint64, std::unique_ptr<Forward>> m_forwards;
    quint64 m_nextLinkId = 0;
    QTimer *m_reporter = nullptr;
};

} // namespace corvane::core::ssh
