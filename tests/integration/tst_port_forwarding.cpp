// Port forwards against real sshd servers: each kind carrying data both ways to a loopback echo
// server, the reasons a forward cannot start, refused connections, targets that hang up,
// stopping under open connections and many SOCKS clients at once.
#include "core/app/failure.h"
#include "core/forwarding/forwarding_service.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "support/echo_server.h"
#include "support/free_port.h"
#include "support/private_sshd.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using corvane::core::ConnectionParams;
using corvane::core::ForwardingService;
using corvane::core::ForwardStatus;
using corvane::core::PortForward;
using corvane::core::SSHService;
using Kind = corvane::core::PortForward::Kind;
using State = corvane::core::ForwardStatus::State;

// Registers Kind with Qt's meta-type system, which QTest::addColumn<Kind> and QFETCH need to hold
// it in data rows.
Q_DECLARE_METATYPE(corvane::core::PortForward::Kind)

namespace corvane::test {

namespace {

// The upper bound, in milliseconds, for every wait in the helpers below and for most timed checks
// in the tests.
constexpr int waitMs = 20000;

// SOCKS5 addresses as a client puts them in its CONNECT request.
QByteArray socksIpv4Loopback()
{
    return QByteArray::fromHex("017f000001");
}

QByteArray socksIpv6Loopback()
{
    // An address-type byte, then sixteen bytes made of fifteen zeros and a final 1, which is the
    // IPv6 loopback ::1 the echo server is bound to in the IPv6 data row.
    return QByteArray::fromHex("04") + QByteArray(15, '\0') + QByteArray(1, '\1');
}

QByteArray socksName(const QByteArray &name)
{
    // The domain-name form: a type byte, then the name's length in one byte, then the name with no
    // terminator, so a name must be shorter than 256 bytes; "localhost" gives 1 + 1 + 9 = 11
    // bytes.
    return QByteArray::fromHex("03") + char(name.size()) + name;
}

// Reads until size bytes have arrived or waitMs has passed, and stops early once nothing is
// buffered, no data came within 200 ms and the socket is no longer connected. It can therefore
// return fewer bytes than asked, and callers catch this by comparing the result or its size.
QByteArray readExactly(QTcpSocket &socket, qsizetype size)
{
    QByteArray data;
    QElapsedTimer waited;
    waited.start();
    while (data.size() < size && waited.elapsed() < waitMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(200)
            && socket.state() != QAbstractSocket::ConnectedState)
            break;
        // Asks only for the remainder, so bytes of any following message stay in the socket for
        // the next read.
        data += socket.read(size - data.size());
    }
    return data;
}

// Sends the payload and returns what came back, as much of it as arrived in time.
QByteArray echoThrough(QTcpSocket &socket, const QByteArray &payload)
{
    // The whole payload goes into Qt's write buffer at once; the loop then alternates short
    // flushes and reads, so the echoed data is drained while the rest is still being sent.
    socket.write(payload);
    QByteArray back;
    QElapsedTimer waited;
    waited.start();
    // Ends once as many bytes have come back as were sent, or at waitMs; the caller compares the
    // sizes to detect a short echo.
    while (back.size() < payload.size() && waited.elapsed() < waitMs) {
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(50);
        socket.waitForReadyRead(50);
        back += socket.readAll();
    }
    return back;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(bytes.data());
    // Fills size / 4 whole 32-bit words; the 3 MiB payload gives 786432 words and so covers every
    // byte.
    QRandomGenerator::global()->fillRange(words, size / qsizetype(sizeof(quint32)));
    return bytes;
}

// The client's side of a SOCKS5 CONNECT; returns the reply code, or -1 when none came.
int socksConnect(QTcpSocket &socket, const QByteArray &address, quint16 port)
{
    // The greeting offers a single method, and the server must answer with exactly the two bytes
    // checked next; anything else, or nothing within waitMs, ends the handshake with -1.
    socket.write(QByteArray::fromHex("050100"));
    if (readExactly(socket, 2) != QByteArray::fromHex("0500"))
        return -1;
    // The CONNECT request starts with the same three bytes, then the address, then the port with
    // its high byte first: port 8080 is sent as 0x1f then 0x90.
    socket.write(QByteArray::fromHex("050100") + address + char(port >> 8) + char(port & 0xff));
    const QByteArray reply = readExactly(socket, 10);
    // A reply carrying an IPv4 bound address is 10 bytes long and its second byte is the reply
    // code: 0 when the target was reached, and 5 in the tests below when the target refuses.
    return reply.size() == 10 ? int(quint8(reply.at(1))) : -1;
}

// Polls every 100 ms, for up to waitMs, until the socket is unconnected; data still arriving is
// read and dropped, so a peer that sends something before hanging up does not stall the check.
bool closedByPeer(QTcpSocket &socket)
{
    if (socket.state() == QAbstractSocket::UnconnectedState)
        return true;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < waitMs) {
        socket.waitForReadyRead(100);
        socket.readAll();
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return true;
    }
    return false;
}

} // namespace

class TestPortForwarding final : public QObject
{
    Q_OBJECT

private:
    // Loaded once in initTestCase; servers() dereferences it in every test.
    std::optional<TestServers> m_servers;
    // One folder per service: each starts with a known-hosts file of its own server.
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
    ScriptedDialogs m_dialogs;

    const TestServers &servers() const { return *m_servers; }

    // Connects either to the shared test server or, when one is given, to a private sshd started
    // with its own settings. The params are captured by value in the connect function, so the
    // service can connect at any later time without relying on locals of this call.
    std::unique_ptr<ForwardingService> makeService(const PrivateSshd *sshd = nullptr)
    {
        const ConnectionParams params{.host = sshd ? sshd->host() : servers().sshHost(),
                                      .port = sshd ? sshd->port() : servers().sshPort(),
                                      .username = servers().sshUser(),
                                      .password = servers().sshPassword()};
        // Kept in the member vector instead of a local, so the folder the settings point into
        // lasts as long as the test object and is not removed while a service still uses it.
        m_dirs.push_back(std::make_unique<QTemporaryDir>());
        return std::make_unique<ForwardingService>(
            m_dialogs,
            privateSettings(*m_dirs.back(),
                            sshd ? sshd->knownHostsFile() : servers().knownHostsFile()),
            [params](SSHService &ssh) { return ssh.connect(params); });
    }

    static PortForward forwardTo(Kind kind,
                                 quint16 targetPort,
                                 const QString &targetHost = QStringLiteral("127.0.0.1"))
    {
        PortForward forward;
        forward.kind = kind;
        // Each call picks a fresh free local port; a dynamic forward gets no target at all, so the
        // targetPort passed for it (0 or the echo port) is ignored.
        forward.bindPort = freePort();
        if (kind != Kind::dynamic) {
            forward.targetHost = targetHost;
            forward.targetPort = targetPort;
        }
        return forward;
    }

    // A client connected through the forward to the echo server (by SOCKS for a dynamic one).
    static std::unique_ptr<QTcpSocket>
    connectThrough(const PortForward &forward, quint16 port, quint16 echoPort)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        // Returns nullptr on any failure, and every caller checks the result with QVERIFY before
        // using it.
        if (!socket->waitForConnected(waitMs))
            return nullptr;
        if (forward.kind == Kind::dynamic
            && socksConnect(*socket, socksIpv4Loopback(), echoPort) != 0)
            return nullptr;
        return socket;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load()); }

    void movesDataBothWays_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("echoAddress");
        QTest::addColumn<QByteArray>("socksAddress");
        QTest::newRow("local") << Kind::local << QStringLiteral("127.0.0.1") << QByteArray();
        QTest::newRow("remote") << Kind::remote << QStringLiteral("127.0.0.1") << QByteArray();
        QTest::newRow("SOCKS to IPv4")
            << Kind::dynamic << QStringLiteral("127.0.0.1") << socksIpv4Loopback();
        // The echo server listens only on ::1 in this row, so data comes back only when the
        // forward really connects over IPv6.
        QTest::newRow("SOCKS to IPv6")
            << Kind::dynamic << QStringLiteral("::1") << socksIpv6Loopback();
        QTest::newRow("SOCKS to a name")
            << Kind::dynamic << QStringLiteral("127.0.0.1") << socksName("localhost");
    }

    void movesDataBothWays()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, echoAddress);
        QFETCH(QByteArray, socksAddress);
        EchoServer echo{QHostAddress(echoAddress)};
        auto service = makeService();
        service->add(forwardTo(kind, echo.port()));
        // start returns the port that was actually bound; the two checks below require the status
        // to report the same port and the running state.
        const quint16 port = run(service->start(0));
        QCOMPARE(service->status(0).state, State::running);
        QCOMPARE(service->status(0).port, port);

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(waitMs));
        if (kind == Kind::dynamic)
            QCOMPARE(socksConnect(client, socksAddress, echo.port()), 0);
        // More than the channel window, so that flow control has to work in both directions.
        const QByteArray payload = randomBytes(3 * 1024 * 1024);
        const QByteArray back = echoThrough(client, payload);
        QCOMPARE(back.size(), payload.size());
        QVERIFY(back == payload);

        // openConnections stays at 1 while the client is still connected after the echo, and drops
        // to 0 only after the disconnect below.
        QTRY_COMPARE_WITH_TIMEOUT(service->status(0).openConnections, 1, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(service->status(0).bytesSent >= payload.size(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(service->status(0).bytesReceived >= payload.size(), waitMs);
        client.disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(service->status(0).openConnections, 0, waitMs);
        // totalConnections counts each client once, so it stays at 1 after the open count has
        // dropped back to 0.
        QCOMPARE(service->status(0).totalConnections, 1);
        run(service->stop(0));
        QCOMPARE(service->status(0).state, State::stopped);
    }

    void startFailsWithItsReason_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArrayList>("sshdSettings");
        QTest::addColumn<bool>("portTaken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local port taken")
            << Kind::local << QByteArrayList() << true << QStringLiteral("is already in use");
        QTest::newRow("SOCKS port taken")
            << Kind::dynamic << QByteArrayList() << true << QStringLiteral("is already in use");
        QTest::newRow("remote listen refused: local forwarding only")
            << Kind::remote << QByteArrayList{"AllowTcpForwarding local"} << false
            << QStringLiteral("The server refused to listen on 127.0.0.1:");
        QTest::newRow("remote listen refused: other port permitted")
            << Kind::remote << QByteArrayList{"PermitListen 1"} << false
            << QStringLiteral("The server refused to listen on 127.0.0.1:");
    }

    void startFailsWithItsReason()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArrayList, sshdSettings);
        QFETCH(bool, portTaken);
        QFETCH(QString, expected);
        std::unique_ptr<PrivateSshd> sshd;
        if (!sshdSettings.isEmpty()) {
            sshd = std::make_unique<PrivateSshd>(servers(), sshdSettings);
            QVERIFY_THROWS_NO_EXCEPTION(sshd->start());
        }
        // The target port plays no part here, since start fails before any connection is made.
        PortForward forward = forwardTo(kind, 7);
        QTcpServer holder;
        if (portTaken) {
            // Port 0 lets the system choose; holder keeps listening until the test ends, so the
            // forward's bind on that same port fails.
            QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
            forward.bindPort = holder.serverPort();
        }
        auto service = makeService(sshd.get());
        service->add(forward);
        const QString failure = failureOf(service->start(0));
        QVERIFY2(failure.contains(expected), qPrintable(failure));
        // A taken port must also be named in the message by its number.
        if (portTaken)
            QVERIFY2(failure.contains(QString::number(forward.bindPort)), qPrintable(failure));
        QCOMPARE(service->status(0).state, State::failed);
        // The failure is also kept as the forward's status message, word for word.
        QCOMPARE(service->status(0).message, failure);
    }

    void refusedConnectionIsReported_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArrayList>("sshdSettings");
        QTest::addColumn<bool>("targetListens");
        QTest::newRow("local to a closed port") << Kind::local << QByteArrayList() << false;
        QTest::newRow("SOCKS to a closed port") << Kind::dynamic << QByteArrayList() << false;
        // The target does listen here, so the refusal can come only from sshd, which allows remote
        // forwarding alone.
        QTest::newRow("local channel prohibited")
            << Kind::local << QByteArrayList{"AllowTcpForwarding remote"} << true;
        QTest::newRow("remote to a closed port on this computer")
            << Kind::remote << QByteArrayList() << false;
    }

    void refusedConnectionIsReported()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArrayList, sshdSettings);
        QFETCH(bool, targetListens);
        std::unique_ptr<PrivateSshd> sshd;
        if (!sshdSettings.isEmpty()) {
            sshd = std::make_unique<PrivateSshd>(servers(), sshdSettings);
            QVERIFY_THROWS_NO_EXCEPTION(sshd->start());
        }
        EchoServer echo;
        // freePort gives a port with no listener, so a connection to it is refused unless the row
        // wants a listening target.
        const quint16 target = targetListens ? echo.port() : freePort();
        auto service = makeService(sshd.get());
        service->add(forwardTo(kind, target));
        // Created before start so that no report is missed.
        QSignalSpy problems(service.get(), &ForwardingService::problemOccurred);
        const quint16 port = run(service->start(0));

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(waitMs));
        if (kind == Kind::dynamic)
            QCOMPARE(socksConnect(client, socksIpv4Loopback(), target), 5);
        QVERIFY(closedByPeer(client));
        QTRY_COMPARE_WITH_TIMEOUT(problems.count(), 1, waitMs);
        // The message is the signal's second argument, and it must name the target host and port.
        const QString message = problems.at(0).at(1).toString();
        const QString where = QStringLiteral("127.0.0.1:%1").arg(target);
        QVERIFY2(message.contains(where), qPrintable(message));
        QCOMPARE(service->status(0).message, message);
        // One refused connection does not end the forward.
        QCOMPARE(service->status(0).state, State::running);
        QTRY_COMPARE_WITH_TIMEOUT(service->status(0).openConnections, 0, waitMs);
    }

    void targetHangingUpEndsTheClientConnection_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("local") << Kind::local;
        QTest::newRow("remote") << Kind::remote;
        QTest::newRow("SOCKS") << Kind::dynamic;
    }

    void targetHangingUpEndsTheClientConnection()
    {
        QFETCH(Kind, kind);
        EchoServer echo;
        auto service = makeService();
        service->add(forwardTo(kind, echo.port()));
        const quint16 port = run(service->start(0));
        auto client = connectThrough(service->forward(0), port, echo.port());
        QVERIFY(client);
        // A first round trip shows the connection works before the target is made to hang up.
        QCOMPARE(echoThrough(*client, "hello\n"), QByteArray("hello\n"));
        // The test expects this line to make the target end the connection, and the forward to
        // pass the hang-up on to the client.
        client->write("close\n");
        QVERIFY(closedByPeer(*client));
        QTRY_COMPARE_WITH_TIMEOUT(service->status(0).openConnections, 0, waitMs);
        // The forward itself goes on serving.
        auto next = connectThrough(service->forward(0), port, echo.port());
        QVERIFY(next);
        QCOMPARE(echoThrough(*next, "again\n"), QByteArray("again\n"));
        QCOMPARE(service->status(0).state, State::running);
    }

    void stoppingEndsOpenConnections()
    {
        EchoServer echo;
        auto service = makeService();
        service->add(forwardTo(Kind::local, echo.port()));
        // A second forward on the same service and connection; as a dynamic one it ignores the
        // target port 0.
        service->add(forwardTo(Kind::dynamic, 0));
        const quint16 localPort = run(service->start(0));
        const quint16 socksPort = run(service->start(1));
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < 3; ++i) {
            clients.push_back(connectThrough(service->forward(0), localPort, echo.port()));
            QVERIFY(clients.back());
            // Each client must get its echo before the next one is made, so all three connections
            // are established before the count is checked.
            QCOMPARE(echoThrough(*clients.back(), "open\n"), QByteArray("open\n"));
        }
        // This client goes through forward 1, so status(0) counts only the three local clients.
        auto socksClient = connectThrough(service->forward(1), socksPort, echo.port());
        QVERIFY(socksClient);
        QTRY_COMPARE_WITH_TIMEOUT(service->status(0).openConnections, 3, waitMs);

        run(service->stop(0));
        QCOMPARE(service->status(0).state, State::stopped);
        // The open count is already 0 when stop's task finishes, not some time later.
        QCOMPARE(service->status(0).openConnections, 0);
        for (const auto &client : clients)
            QVERIFY(closedByPeer(*client));
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, localPort);
        // The listening port is closed too: a new client gets no connection within 2 s.
        QVERIFY(!late.waitForConnected(2000));
        // The other forward on the same connection is untouched.
        QCOMPARE(echoThrough(*socksClient, "still\n"), QByteArray("still\n"));
        QCOMPARE(service->status(1).state, State::running);

        // And a stopped forward starts again.
        QCOMPARE(run(service->start(0)), localPort);
        auto again = connectThrough(service->forward(0), localPort, echo.port());
        QVERIFY(again);
        QCOMPARE(echoThrough(*again, "back\n"), QByteArray("back\n"));
        run(service->stopAll());
    }

    void hundredSocksConnectionsComplete()
    {
        constexpr int clients = 100;
        EchoServer echo;
        auto service = makeService();
        service->add(forwardTo(Kind::dynamic, 0));
        const quint16 port = run(service->start(0));

        // All at once, driven by the event loop rather than one after the other.
        struct Client
        {
            QTcpSocket socket;
            int step = 0; // 0 greeting sent, 1 request sent, 2 payload sent, 3 done
            QByteArray received;
            QByteArray payload;
        };
        std::vector<std::unique_ptr<Client>> all;
        const QByteArray request = QByteArray::fromHex("050100") + socksIpv4Loopback()
                                   + char(echo.port() >> 8) + char(echo.port() & 0xff);
        for (int i = 0; i < clients; ++i) {
            auto client = std::make_unique<Client>();
            client->payload = "client " + QByteArray::number(i) + '\n';
            // Each Client lives in its own heap allocation owned by all, so the raw pointer the
            // lambdas hold stays valid while the vector grows.
            Client *c = client.get();
            connect(&c->socket, &QTcpSocket::connected, this, [c] {
                c->socket.write(QByteArray::fromHex("050100"));
            });
            // Data can arrive in pieces, so it is collected in received and each step runs only
            // once enough bytes are there; when a single read carries several messages, the steps
            // run one after another in the same call.
            connect(&c->socket, &QTcpSocket::readyRead, this, [c, request] {
                c->received += c->socket.readAll();
                if (c->step == 0 && c->received.size() >= 2) {
                    // Drops the two greeting-reply bytes so the next reply starts at offset 0.
                    c->received.remove(0, 2);
                    c->socket.write(request);
                    c->step = 1;
                }
                if (c->step == 1 && c->received.size() >= 10) {
                    // A nonzero reply code leaves the client at step 1 for good, so it never
                    // counts as completed and the check on completed() fails.
                    if (c->received.at(1) != 0)
                        return;
                    c->received.remove(0, 10);
                    c->socket.write(c->payload);
                    c->step = 2;
                }
                // The echo must equal the payload exactly, with the SOCKS reply already removed,
                // before the client disconnects.
                if (c->step == 2 && c->received == c->payload) {
                    c->socket.disconnectFromHost();
                    c->step = 3;
                }
            });
            c->socket.connectToHost(QHostAddress::LocalHost, port);
            all.push_back(std::move(client));
        }
        const auto completed = [&all] {
            return int(std::count_if(
                all.cbegin(), all.cend(), [](const auto &c) { return c->step == 3; }));
        };
        // All hundred must complete within 60 s, and each one is counted once in totalConnections.
        QTRY_COMPARE_WITH_TIMEOUT(completed(), clients, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(service->status(0).totalConnections, clients, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(service->status(0).openConnections, 0, waitMs);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestPortForwarding)
#include "tst_port_forwarding.moc"
