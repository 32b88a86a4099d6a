// Logging in through a real ssh-agent against the test sshd: a server with no secret of its
// own uses the agent, refused secrets fall back to it, and a login that fails says what the
// agent did or that there is none.
#include "core/records/server_model.h"
#include "core/servers/server_connector.h"
#include "core/ssh/ssh_service.h"
#include "core/ssh/ssh_test_helpers.h"
#include "core/storage/encryption_service.h"
#include "support/memory_secure_store.h"
#include "support/ssh_agent_process.h"
#include "support/test_main.h"
#include "support/test_servers.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>

using corvane::core::ConnectionParams;
using corvane::core::EncryptionService;
using corvane::core::ServerModel;
using corvane::core::SSHService;

namespace corvane::test {

// Which agent SSH_AUTH_SOCK names while a row runs.
enum class AgentLoginAgent {
    none,     // the variable is unset
    trusted,  // holds a key the server accepts
    stranger, // holds only a key the server does not know
    gone,     // names a socket nobody listens on
};

// The secrets one row hands to the service; every optional left empty reaches ConnectionParams as
// absent, so an empty AgentLoginSecrets{} stands for a server with neither password nor key of its
// own.
struct AgentLoginSecrets
{
    std::optional<QString> password;
    std::optional<QString> key;
    std::optional<QString> passphrase;
};

} // namespace corvane::test

// Both types travel as QTest row data through addColumn and QFETCH, which need them registered as
// metatypes, and the macro must sit outside the namespace.
Q_DECLARE_METATYPE(corvane::test::AgentLoginAgent)
Q_DECLARE_METATYPE(corvane::test::AgentLoginSecrets)

namespace corvane::test {

class TestSshAgentLogin final : public QObject
{
    Q_OBJECT

private:
    // Empty until initTestCase loads it; servers() dereferences it unchecked, so every helper
    // below may only run after that load has succeeded.
    std::optional<TestServers> m_servers;
    // Holds each agent's socket folder, the stranger key, per-row service settings and the
    // gone.sock path, which nothing here ever creates.
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<SshAgentProcess> m_trustedAgent;
    std::unique_ptr<SshAgentProcess> m_strangerAgent;
    QString m_strangerKeyPath;
    // The outer value and whether it was set are kept apart, because a variable set to an empty
    // string is not the same as an unset one when cleanup restores it.
    QByteArray m_outerAgentSocket;
    bool m_hadOuterAgent = false;

    const TestServers &servers() const { return *m_servers; }

    QString keyText(const QString &name) const
    {
        return QString::fromUtf8(servers().keyText(name));
    }

    // Each row calls this before it makes its service and connects, so the process environment
    // names the agent the row wants; for gone the path lies in m_dir but no listener ever binds
    // it.
    void useAgent(AgentLoginAgent agent)
    {
        switch (agent) {
        case AgentLoginAgent::none:
            qunsetenv("SSH_AUTH_SOCK");
            return;
        case AgentLoginAgent::trusted:
            qputenv("SSH_AUTH_SOCK", QFile::encodeName(m_trustedAgent->socketPath()));
            return;
        case AgentLoginAgent::stranger:
            qputenv("SSH_AUTH_SOCK", QFile::encodeName(m_strangerAgent->socketPath()));
            return;
        case AgentLoginAgent::gone:
            qputenv("SSH_AUTH_SOCK",
                    QFile::encodeName(m_dir.filePath(QStringLiteral("gone.sock"))));
            return;
        }
    }

    // A fresh service per row, with settings kept inside m_dir and the test servers' known-hosts
    // file.
    std::unique_ptr<SSHService> makeService()
    {
        return std::make_unique<SSHService>(m_dialogs,
                                            privateSettings(m_dir, servers().knownHostsFile()));
    }

    // A port of 0 means the usual sshd port; loginFails passes the keyboard-interactive server's
    // port instead, for example sshKbdPort() when its column is true.
    QCoro::Task<void>
    connectWith(SSHService &service, const AgentLoginSecrets &secrets, quint16 port = 0)
    {
        return service.connect(ConnectionParams{servers().sshHost(),
                                                port ? port : servers().sshPort(),
                                                servers().sshUser(),
                                                secrets.password,
                                                secrets.key,
                                                secrets.passphrase});
    }

    // The whoami check shows that the session really runs as the test user, and the disconnect
    // leaves nothing open for the next row.
    void verifyLoggedIn(SSHService &service)
    {
        QVERIFY(service.isConnected());
        QCOMPARE(run(service.executeCommand(QStringLiteral("whoami"))).trimmed(),
                 servers().sshUser());
        run(service.disconnect());
    }

private Q_SLOTS:
    // The order matters: servers load first because keyPath needs them, the stranger key exists
    // before its agent adds it, and the outer SSH_AUTH_SOCK is recorded before any row changes it.
    void initTestCase()
    {
        QVERIFY_THROWS_NO_EXCEPTION(m_servers = TestServers::load());
        QVERIFY(m_dir.isValid());
        m_hadOuterAgent = qEnvironmentVariableIsSet("SSH_AUTH_SOCK");
        m_outerAgentSocket = qgetenv("SSH_AUTH_SOCK");
        m_strangerKeyPath = m_dir.filePath(QStringLiteral("stranger_ed25519"));
        QVERIFY_THROWS_NO_EXCEPTION(SshAgentProcess::generateKey(m_strangerKeyPath));

        // Each agent gets its own folder, so the two sockets cannot collide.
        QDir().mkpath(m_dir.filePath(QStringLiteral("trusted")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("stranger")));
        QVERIFY_THROWS_NO_EXCEPTION(m_trustedAgent = std::make_unique<SshAgentProcess>(
                                        m_dir.filePath(QStringLiteral("trusted"))));
        QVERIFY_THROWS_NO_EXCEPTION(
            m_trustedAgent->add(servers().keyPath(QStringLiteral("id_ed25519"))));
        QVERIFY_THROWS_NO_EXCEPTION(m_strangerAgent = std::make_unique<SshAgentProcess>(
                                        m_dir.filePath(QStringLiteral("stranger"))));
        QVERIFY_THROWS_NO_EXCEPTION(m_strangerAgent->add(m_strangerKeyPath));
    }

    // Whatever agent the test process was started with is back for the next test function.
    void cleanup()
    {
        // Uses qputenv or qunsetenv according to m_hadOuterAgent, so an outer variable that was
        // set but empty comes back set and empty, not removed.
        if (m_hadOuterAgent)
            qputenv("SSH_AUTH_SOCK", m_outerAgentSocket);
        else
            qunsetenv("SSH_AUTH_SOCK");
    }

    void cleanupTestCase()
    {
        // The agents are released before the temporary folder holding their sockets goes away with
        // the object.
        m_trustedAgent.reset();
        m_strangerAgent.reset();
    }

    // Trusted-agent rows each start from an own secret that fails or is missing and expect the
    // agent to finish the login; stranger-agent rows show that a good own secret succeeds even
    // when the agent cannot help.
    void loginSucceeds_data()
    {
        QTest::addColumn<AgentLoginAgent>("agent");
        QTest::addColumn<AgentLoginSecrets>("secrets");
        const QString password = servers().sshPassword();
        const QString strangerKey = QString::fromUtf8(readFile(m_strangerKeyPath));
        QTest::newRow("neither secret: the agent")
            << AgentLoginAgent::trusted << AgentLoginSecrets{};
        QTest::newRow("wrong password falls back to the agent")
            << AgentLoginAgent::trusted << AgentLoginSecrets{QStringLiteral("nope"), {}, {}};
        QTest::newRow("refused key falls back to the agent")
            << AgentLoginAgent::trusted << AgentLoginSecrets{{}, strangerKey, {}};
        // The passphrase-protected key with a wrong passphrase cannot be opened at all, which must
        // also fall back to the agent.
        QTest::newRow("unreadable key falls back to the agent")
            << AgentLoginAgent::trusted
            << AgentLoginSecrets{
                   {}, keyText(QStringLiteral("id_ed25519_pass")), QStringLiteral("not-it")};
        QTest::newRow("a good password needs no agent")
            << AgentLoginAgent::stranger << AgentLoginSecrets{password, {}, {}};
        QTest::newRow("a good key needs no agent")
            << AgentLoginAgent::stranger
            << AgentLoginSecrets{{}, keyText(QStringLiteral("id_ecdsa")), {}};
    }

    void loginSucceeds()
    {
        QFETCH(AgentLoginAgent, agent);
        QFETCH(AgentLoginSecrets, secrets);
        useAgent(agent);
        auto service = makeService();
        // failureOf gives an empty string when connect completes without throwing, so any message
        // here is the reason the login failed.
        QCOMPARE(failureOf(connectWith(*service, secrets)), QString());
        verifyLoggedIn(*service);
    }

    // Messages are compared whole: each names what was missing or refused, the agent included.
    void loginFails_data()
    {
        QTest::addColumn<AgentLoginAgent>("agent");
        QTest::addColumn<AgentLoginSecrets>("secrets");
        // True sends the row to the server that takes no public keys, through the port chosen in
        // connectWith.
        QTest::addColumn<bool>("keyboardInteractiveServer");
        QTest::addColumn<QString>("expected");
        const QString strangerKey = QString::fromUtf8(readFile(m_strangerKeyPath));
        // The gone agent's path appears word for word in the expected message through %1.
        const QString gone = m_dir.filePath(QStringLiteral("gone.sock"));
        const AgentLoginSecrets wrongPassword{QStringLiteral("nope"), {}, {}};
        QTest::newRow("no agent, no secret")
            << AgentLoginAgent::none << AgentLoginSecrets{} << false
            << QStringLiteral("Password required but not provided (no private key or SSH agent "
                              "is available)");
        QTest::newRow("agent without an accepted key")
            << AgentLoginAgent::stranger << AgentLoginSecrets{} << false
            << QStringLiteral("Password required but not provided (the SSH agent holds no key "
                              "the server accepts)");
        QTest::newRow("agent that is gone")
            << AgentLoginAgent::gone << AgentLoginSecrets{} << false
            << QStringLiteral("Password required but not provided (the SSH agent at %1 does not "
                              "answer)")
                   .arg(gone);
        QTest::newRow("wrong password, agent without an accepted key")
            << AgentLoginAgent::stranger << wrongPassword << false
            << QStringLiteral("Permission denied: wrong user name or password (the SSH agent "
                              "holds no key the server accepts)");
        // A refused key and a useless agent are both named, joined by a semicolon inside one
        // parenthesis.
        QTest::newRow("refused key, agent without an accepted key")
            << AgentLoginAgent::stranger << AgentLoginSecrets{{}, strangerKey, {}} << false
            << QStringLiteral("Password required but not provided (the server did not accept "
                              "the private key; the SSH agent holds no key the server accepts)");
        QTest::newRow("wrong password, no agent")
            << AgentLoginAgent::none << wrongPassword << false
            << QStringLiteral("Permission denied: wrong user name or password");
        // That server takes no public keys, so the agent is never asked and goes unmentioned.
        QTest::newRow("server without public-key login, agent only")
            << AgentLoginAgent::trusted << AgentLoginSecrets{} << true
            << QStringLiteral("Password required but not provided");
        QTest::newRow("server without public-key login, wrong password")
            << AgentLoginAgent::trusted << wrongPassword << true
            << QStringLiteral("Permission denied: wrong user name or password");
    }

    void loginFails()
    {
        QFETCH(AgentLoginAgent, agent);
        QFETCH(AgentLoginSecrets, secrets);
        QFETCH(bool, keyboardInteractiveServer);
        QFETCH(QString, expected);
        useAgent(agent);
        auto service = makeService();
        // Only the keyboard-interactive rows override the port; every other row passes 0 and gets
        // the usual sshd.
        const QString message = failureOf(
            connectWith(*service, secrets, keyboardInteractiveServer ? servers().sshKbdPort() : 0));
        // Every failure carries the same prefix, and the service must be left in the error state
        // instead of connected or idle.
        QCOMPARE(message, QStringLiteral("Failed to connect: ") + expected);
        QCOMPARE(service->connectionStatus(), SSHService::ConnectionStatus::error);
    }

    // An agent that answers nothing: any login that consulted it shows up as a connection.
    void ownSecretsComeBeforeTheAgent_data()
    {
        QTest::addColumn<AgentLoginSecrets>("secrets");
        QTest::addColumn<bool>("agentAsked");
        QTest::newRow("good password")
            << AgentLoginSecrets{servers().sshPassword(), {}, {}} << false;
        QTest::newRow("good key") << AgentLoginSecrets{{},
                                                       keyText(QStringLiteral("id_ed25519")),
                                                       {}}
                                  << false;
        QTest::newRow("wrong password")
            << AgentLoginSecrets{QStringLiteral("nope"), {}, {}} << true;
    }

    void ownSecretsComeBeforeTheAgent()
    {
        QFETCH(AgentLoginSecrets, secrets);
        QFETCH(bool, agentAsked);
        QLocalServer listener;
        // UserAccessOption limits the socket to the current user.
        listener.setSocketOptions(QLocalServer::UserAccessOption);
        const QString path = m_dir.filePath(QStringLiteral("listening.sock"));
        // Clears a socket file an earlier row may have left at the same path, which would
        // otherwise make listen fail.
        QLocalServer::removeServer(path);
        QVERIFY(listener.listen(path));
        int asked = 0;
        // The lambda captures asked and listener by reference; both live until the test function
        // returns, after the connect has finished.
        connect(&listener, &QLocalServer::newConnection, this, [&] {
            // Drains every pending connection in one signal, since several can queue before it
            // runs.
            while (QLocalSocket *peer = listener.nextPendingConnection()) {
                ++asked;
                peer->abort();
                peer->deleteLater();
            }
        });
        qputenv("SSH_AUTH_SOCK", QFile::encodeName(path));
        auto service = makeService();
        const QString message = failureOf(connectWith(*service, secrets));
        // For example, a good password leaves asked at 0 and message empty, while a wrong password
        // makes the service ask the agent, which gives nothing back, so asked is above 0 and the
        // failure text is set.
        QCOMPARE(asked > 0, agentAsked);
        QCOMPARE(message.isEmpty(), !agentAsked);
    }

    // The connect sequence of a stored record that holds neither secret: the agent logs in.
    void storedServerWithoutSecretsUsesTheAgent()
    {
        useAgent(AgentLoginAgent::trusted);
        MemorySecureStore secureStore;
        // The vault sits on an in-memory store, so the record's lookups for secrets find nothing
        // stored.
        EncryptionService vault(secureStore, QStringLiteral("scrambler key"));
        // Only name, host, port and user are set; no password, key or key path, so the agent is
        // the only way in.
        const ServerModel server = ServerModel::create(
            QStringLiteral("agent"), servers().sshHost(), servers().sshPort(), servers().sshUser());
        auto service = makeService();
        // Runs the same connect sequence as a saved record, reading secrets through the vault, and
        // must succeed through the trusted agent alone.
        QCOMPARE(failureOf(core::connectToServer(*service, server, vault)), QString());
        verifyLoggedIn(*service);
    }
};

} // namespace corvane::test

CORVANE_TEST_MAIN(corvane::test::TestSshAgentLogin)
#include "tst_ssh_agent_login.moc"
