#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace corvane::test {

class NetworkNamespace;
class TestServers;

// An OpenSSH server of one test's own, for what must not happen to the shared one: it can be
// stopped under open sessions and started again on the same port. It serves the same host
// key, account and authorized keys as the shared test sshd (its configuration is a copy with
// another loopback port and pid file). Needs root, as the shared one does.
//
// Starting and stopping never run the event loop: a client on the test's thread hears of a
// cut connection only when the test lets events flow, so a test can act before it knows.
class PrivateSshd final
{
public:
    // Picks a free loopback port; nothing runs until start(). Each of settings ("keyword
    // value") replaces the shared configuration's line of that keyword.
    explicit PrivateSshd(const TestServers &servers, const QByteArrayList &settings = {});
    // One with more settings (they take precedence over the shared ones), serving inside the
    // given network namespace when one is given: then only what runs there can reach it.
    PrivateSshd(const TestServers &servers,
                const QByteArray &extraConfig,
                const NetworkNamespace *inside = nullptr);
    ~PrivateSshd();
    PrivateSshd(const PrivateSshd &) = delete;
    PrivateSshd &operator=(const PrivateSshd &) = delete;

    // Starts the server and waits until it greets; throws core::Failure when it does not.
    void start();
    // Ends the server and every session it serves, as a server restart or a crash would: the
    // clients' connections are cut.
    void stop();
    bool isRunning() const;
    // Stops (SIGSTOP) and continues the server and every session it serves: a frozen server
    // keeps its connections open, and its kernel still acknowledges what arrives, but it
    // answers nothing.
    void freeze();
    void thaw();
    // Adds lines to the configuration; takes effect with the next start().
    void configure(const QByteArray &lines);

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    // A known-hosts file that trusts the server's key on this port.
    QString knownHostsFile() const;
    QString logPath() const;

private:
    PrivateSshd(const TestServers &servers,
                const QByteArray &extraConfig,
                const NetworkNamespace *inside,
                const QByteArrayList &settings);

    bool greets() const;

    const NetworkNamespace *m_inside = nullptr;
    QTemporaryDir m_dir;
    QString m_config;
    quint16 m_port = 0;
    QProcess m_process;
};

} // namespace corvane::test
