// Connections through a chain of jump hosts, against real sshd instances: the target and the
// second jump host serve inside a network namespace of their own, which only a relay into the
// second jump host's port leads into. So the target can be reached only from the second jump
// host, and that one only through the first.
#include "core/app/dialogs.h"
#include "core/records/server_model.h"
#include "core/records/storage_service.h"
#include "core/servers/server_connector.h"
#include "core/ssh/connect_failure.h"
#include "core/ssh/sftp_client.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "support/fresh_key.h"
#include "support/memory_secure_store.h"
#include "support/namespace_relay.h"
#include "support/network_namespace.h"
#include "support/private_sshd.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using corvane::core::ConnectFailure;
using corvane::core::ConnectionParams;
using corvane::core::ServerModel;
using corvane::core::SSHService;

namespace corvane::test {

// initTestCase builds the whole route once; init() gives each test a fresh directory and dialogs,
// and each test writes its own known-hosts file into that directory, either through trustingAll or
// by hand.
class TestSshJumpHosts final : public QObject
{
    Q_OBJECT

private:
    std::optional<TestServers> m_servers;
    // The two inner servers and the relay are built on this namespace, so cleanupTestCase resets
    // them first and the namespace last.
    std::unique_ptr<NetworkNamespace> m_network;
    std::unique_ptr<PrivateSshd> m_target;
    std::unique_ptr<PrivateSshd> m_secondHop;
    std::unique_ptr<NamespaceRelay> m_relay;
    std::unique_ptr<PrivateSshd> m_firstHop;
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;

    ConnectionParams login(const QString &name, quint16 port) const
    {
        ConnectionParams params;
        params.name = name;
        params.host = QStringLiteral("127.0.0.1");
        params.port = port;
        params.username = m_servers->sshUser();
        params.password = m_servers->sshPassword();
        return params;
    }
    ConnectionParams firstHop() const
    {
        return login(QStringLiteral("bastion"), m_firstHop->port());
    }
    // The second jump host as the first one sees it.
    ConnectionParams secondHop() const { return login(QStringLiteral("inner"), m_relay->port()); }
    // The target as the second jump host sees it.
    ConnectionParams target() const { return login(QStringLiteral("target"), m_target->port()); }

    // The hops are used in list order. The client reaches the first hop, the first hop dials the
    // relay port, and the second hop dials the target's port inside the namespace.
    ConnectionParams throughBoth() const
    {
        ConnectionParams params = target();
        params.jumpHosts = {firstHop(), secondHop()};
        return params;
    }

    // Every sshd of the route presents the key from this one file, so a single key serves for all
    // three known-hosts lines. The comment field is dropped.
    QByteArray hostKey() const
    {
        const QList<QByteArray> fields = readFile(m_servers->hostKeyFile()).trimmed().split(' ');
        return fields.value(0) + ' ' + fields.value(1);
    }

    static QByteArray knownLine(quint16 port, const QByteArray &key)
    {
        return "[127.0.0.1]:" + QByteArray::number(port) + ' ' + key + '\n';
    }

    // Settings whose known-hosts file trusts every server of the route.
    core::SshSettings trustingAll() const
    {
        // The second hop is listed under the relay's port, because that is the address the first
        // hop dials and so the one its key is checked against. Opening WriteOnly truncates, so
        // each call replaces the file in the test's directory.
        core::SshSettings settings = privateSettings(*m_dir);
        QDir().mkpath(QFileInfo(settings.knownHostsFile).absolutePath());
        QFile file(settings.knownHostsFile);
        file.open(QIODevice::WriteOnly);
        for (const quint16 port : {m_firstHop->port(), m_relay->port(), m_target->port()})
            file.write(knownLine(port, hostKey()));
        return settings;
    }

    QByteArray otherKey() const
    {
        return test::freshPublicKey(m_dir->filePath(QStringLiteral("other_key")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // load() may throw; wrapping it turns a throw into a test failure with a message instead
        // of an aborted run.
        QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load());
        m_network = std::make_unique<NetworkNamespace>();
        m_target = std::make_unique<PrivateSshd>(*m_servers, QByteArray(), m_network.get());
        m_secondHop = std::make_unique<PrivateSshd>(*m_servers, QByteArray(), m_network.get());
        // The relay needs the second hop's port, so it is made after that server. All servers are
        // constructed before any is started.
        m_relay = std::make_unique<NamespaceRelay>(*m_network, m_secondHop->port());
        m_firstHop = std::make_unique<PrivateSshd>(*m_servers);
        m_target->start();
        m_secondHop->start();
        m_firstHop->start();
    }

    void cleanupTestCase()
    {
        // Torn down in reverse dependency order: the outer hop and the relay before the servers
        // they lead to, and the namespace last.
        m_firstHop.reset();
        m_relay.reset();
        m_secondHop.reset();
        m_target.reset();
        m_network.reset();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_dialogs = ScriptedDialogs();
    }

    void twoJumpHostsReachTheTarget()
    {
        SSHService service(m_dialogs, trustingAll());
        run(service.connect(throughBoth()));
        QVERIFY(service.isConnected());
        // whoami proves the login went all the way through. The last field of SSH_CONNECTION is
        // the port the serving sshd accepted on, which identifies the target.
        QCOMPARE(run(service.executeCommand(QStringLiteral("whoami"))).trimmed(),
                 m_servers->sshUser());
        // Only the target's own sshd serves this port inside the namespace.
        QVERIFY(run(service.executeCommand(QStringLiteral("echo $SSH_CONNECTION")))
                    .trimmed()
                    .endsWith(QString::number(m_target->port())));

        // Several megabytes each way, so both directions of every hop fill their windows.
        QByteArray content(6 * 1024 * 1024, Qt::Uninitialized);
        // Random bytes, so a lost, repeated or reordered block anywhere in the 6 MiB changes the
        // comparison.
        for (qsizetype index = 0; index < content.size(); ++index)
            content[index] = char(QRandomGenerator::global()->bounded(256));
        const QString local = m_dir->filePath(QStringLiteral("up.bin"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // A random remote name keeps runs from overwriting each other in /tmp; the file is removed
        // right after it is downloaded.
        const QString remote = QStringLiteral("/tmp/corvane-jump-%1.bin")
                                   .arg(QRandomGenerator::global()->generate());
        std::unique_ptr<core::SftpClient> sftp = run(service.openSftp());
        run(sftp->upload(local, remote));
        const QString back = m_dir->filePath(QStringLiteral("down.bin"));
        run(sftp->download(remote, back));
        run(sftp->remove(remote));
        // The size check comes first, so a short transfer fails with a clear byte count before the
        // full comparison.
        QCOMPARE(readFile(back).size(), content.size());
        QVERIFY(readFile(back) == content);
        run(sftp->close());
        run(service.disconnect());
        QCOMPARE(service.connectionStatus(), SSHService::ConnectionStatus::disconnected);
    }

    // A route that leaves out a hop meets the network's walls.
    void routeSkippingAHopFails_data()
    {
        // In the "through the first jump host only" row, the test fills %1 and %2 with the first
        // hop's and the target's ports.
        QTest::addColumn<bool>("throughFirst");
        QTest::addColumn<QString>("expected");
        QTest::newRow("directly") << false << QStringLiteral("Failed to connect: Cannot reach");
        QTest::newRow("through the first jump host only")
            << true
            << QStringLiteral("Failed to connect: Jump host bastion (127.0.0.1:%1): Cannot "
                              "open a connection to 127.0.0.1 port %2");
    }

    void routeSkippingAHopFails()
    {
        QFETCH(bool, throughFirst);
        QFETCH(QString, expected);
        ConnectionParams params = target();
        // Without jump hosts, the client dials the target's port, which exists only in the
        // namespace. With only the first hop, that hop cannot reach the port either.
        if (throughFirst)
            params.jumpHosts = {firstHop()};
        SSHService service(m_dialogs, trustingAll());
        const QString failure = failureOf(service.connect(params));
        const QString prefix
            = throughFirst ? expected.arg(m_firstHop->port()).arg(m_target->port()) : expected;
        QVERIFY2(failure.startsWith(prefix), qPrintable(failure));
        QCOMPARE(service.connectionStatus(), SSHService::ConnectionStatus::error);
        // trustingAll trusts every server, so the absence of any prompt shows the failure came
        // from the route and not from a host key.
        QVERIFY(m_dialogs.hostKeyPrompts.isEmpty());
    }

    // The middle hop's key is checked like any server's, and the message names that hop.
    void middleHopHostKey_data()
    {
        // "none" leaves the relay port out of the known-hosts file, while "other" remembers a
        // different key for it. The %1 in the expected texts is the relay port, and arg() fills
        // both of its occurrences in the "changed" row.
        QTest::addColumn<QString>("known"); // "none", "other"
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("expected"); // empty: connects
        QTest::newRow("unknown, trusted") << QStringLiteral("none") << true << QString();
        QTest::newRow("unknown, declined")
            << QStringLiteral("none") << false
            << QStringLiteral("Failed to connect: Jump host inner (127.0.0.1:%1): Host key not "
                              "accepted");
        QTest::newRow("changed")
            << QStringLiteral("other") << true
            << QStringLiteral("Failed to connect: Jump host inner (127.0.0.1:%1): The host key of "
                              "127.0.0.1 port %1 has changed");
    }

    void middleHopHostKey()
    {
        QFETCH(QString, known);
        QFETCH(bool, answer);
        QFETCH(QString, expected);
        core::SshSettings settings = privateSettings(*m_dir);
        QDir().mkpath(QFileInfo(settings.knownHostsFile).absolutePath());
        // The first hop and the target are always trusted, so the middle hop is the only one that
        // can be asked about or refused.
        QByteArray lines
            = knownLine(m_firstHop->port(), hostKey()) + knownLine(m_target->port(), hostKey());
        if (known == QLatin1String("other"))
            lines += knownLine(m_relay->port(), otherKey());
        QFile file(settings.knownHostsFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines);
        file.close();
        // The second hop's log so far; only what is appended after this point is inspected below.
        const QByteArray secondLogBefore = readFile(m_secondHop->logPath());
        m_dialogs.hostKeyAnswers = {answer};

        SSHService service(m_dialogs, settings);
        // Keeps its initial value unless a ConnectFailure is thrown; any other exception
        // propagates out of the test.
        ConnectFailure::Stage stage = ConnectFailure::Stage::transport;
        QString failure;
        try {
            run(service.connect(throughBoth()));
        } catch (const ConnectFailure &error) {
            failure = error.message();
            stage = error.stage();
        }
        if (expected.isEmpty()) {
            QCOMPARE(failure, QString());
            // The one prompt must be for the middle hop: it is asked under the relay's port and
            // names the hop it belongs to. The hop's key is then stored under that port.
            QCOMPARE(m_dialogs.hostKeyPrompts.size(), 1);
            const core::HostKeyPrompt asked = m_dialogs.hostKeyPrompts.first();
            QCOMPARE(asked.port, int(m_relay->port()));
            QCOMPARE(asked.jumpHost, QStringLiteral("inner (127.0.0.1:%1)").arg(m_relay->port()));
            QVERIFY(
                readFile(settings.knownHostsFile).contains(knownLine(m_relay->port(), hostKey())));
            QCOMPARE(run(service.executeCommand(QStringLiteral("whoami"))).trimmed(),
                     m_servers->sshUser());
            return;
        }
        QVERIFY2(failure.startsWith(expected.arg(m_relay->port())), qPrintable(failure));
        QCOMPARE(stage, ConnectFailure::Stage::hostKey);
        // Only an unknown key is asked about; a changed key is refused without a prompt.
        QCOMPARE(m_dialogs.hostKeyPrompts.size(), known == QLatin1String("none") ? 1 : 0);
        // Nothing was offered to the refused hop.
        const QByteArray secondLog = readFile(m_secondHop->logPath()).mid(secondLogBefore.size());
        // sshd logs "Accepted" or "Failed password" for password authentication attempts. Neither
        // appearing in the new part of the log means no credential was offered to the refused hop.
        QVERIFY2(!secondLog.contains("Accepted") && !secondLog.contains("Failed password"),
                 secondLog.constData());
    }

    // A jump host that goes away takes the sessions through it along.
    void lostJumpHostEndsTheConnection()
    {
        SSHService service(m_dialogs, trustingAll());
        run(service.connect(throughBoth()));
        // The spy exists before the stop, so an early signal is not missed.
        QSignalSpy lost(&service, &SSHService::connectionLost);
        m_firstHop->stop();
        const bool noticed = lost.wait(30000);
        // Restarted before the checks, because a failing QVERIFY returns at once and would
        // otherwise leave the first hop down for later tests.
        m_firstHop->start();
        QVERIFY(noticed);
        QVERIFY(!run(service.isAlive()));
    }

    // Stored servers name their jump hosts by id; the connector looks them up with their own
    // secrets from the vault.
    void storedChainConnects()
    {
        MemorySecureStore secureStore;
        core::EncryptionService vault(secureStore, QStringLiteral("scrambler key"));
        auto preferences
            = run(core::PreferenceStore::open(m_dir->filePath(QStringLiteral("store.json"))));
        core::StorageService storage(*preferences, m_dir->filePath(QStringLiteral("Documents")));
        QStringList chain;
        QList<ServerModel> servers;
        for (const ConnectionParams &hop : {firstHop(), secondHop(), target()}) {
            ServerModel server = ServerModel::create(hop.name, hop.host, hop.port, hop.username);
            // The ids are the hop names, so jumpChain can refer to the first two records. The
            // password field holds only a placeholder, while the real password goes into the vault
            // under "password_" plus the id.
            server.id = hop.name;
            server.password = QStringLiteral("c2NyYW1ibGVk");
            run(vault.storeCredentials(QStringLiteral("password_") + server.id, *hop.password));
            servers << server;
        }
        // The target's chain lists the first hop, then the second, in route order.
        servers[2].jumpChain = {servers[0].id, servers[1].id};
        for (const ServerModel &server : std::as_const(servers))
            run(storage.saveServer(server));
        // Reading the record back shows storage keeps the chain as saved.
        QCOMPARE(storage.getServer(QStringLiteral("target")).jumpChain, servers[2].jumpChain);

        SSHService service(m_dialogs, trustingAll());
        run(core::connectToServer(service, storage, vault, QStringLiteral("target")));
        QVERIFY(run(service.executeCommand(QStringLiteral("echo $SSH_CONNECTION")))
                    .trimmed()
                    .endsWith(QString::number(m_target->port())));

        // A copy of the target under a new id whose chain names an id that was never saved. The
        // message names the server by its name, which is still "target".
        ServerModel orphan = servers[2];
        orphan.id = QStringLiteral("orphan");
        orphan.jumpChain = {QStringLiteral("gone")};
        run(storage.saveServer(orphan));
        QCOMPARE(failureOf(core::connectToServer(service, storage, vault, orphan.id)),
                 QStringLiteral("A jump host of target is no longer among the saved servers"));
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSshJumpHosts)
#include "tst_ssh_jump_hosts.moc"
