#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace corvane::test {

// The loopback servers that scripts/test-servers started for this test run, read from the
// KEY=VALUE file it writes into $CORVANE_TEST_SERVERS_DIR/env. Integration tests take every host,
// port, account and key from here, so several builds can run their servers side by side.
class TestServers final
{
public:
    // Throws core::Failure naming what is missing: a test that needs a server and cannot reach
    // one has failed, it is not skipped. In initTestCase, wrap the call in
    // QVERIFY_THROWS_NO_EXCEPTION so the message is reported as the test's failure.
    static TestServers load();
    static TestServers load(const QString &directory);

    QString directory() const { return m_directory; }

    QString sshHost() const;
    quint16 sshPort() const;
    quint16 sshKbdPort() const;
    QString sshUser() const;
    QString sshPassword() const;
    QString sshLogPath() const;
    QString sshKbdLogPath() const;
    QString hostKeyFile() const;
    QString knownHostsFile() const;

    // Key files by name: id_ed25519, id_ed25519_pass, id_ecdsa, id_rsa_pem, id_rsa_pem_pass
    // (the public halves carry a .pub suffix). The *_pass keys open with keyPassphrase().
    QString keyDir() const;
    QString keyPath(const QString &name) const;
    QByteArray keyText(const QString &name) const;
    QString keyPassphrase() const;

    QString mysqlHost() const;
    quint16 mysqlPort() const;
    QString mysqlUser() const;
    QString mysqlPassword() const;
    QString mysqlDatabase() const;

    QString dbusAddress() const;

    // Any entry of the env file by its full name, for settings without an accessor.
    QString value(const QString &key) const;

private:
    TestServers(QString directory, QHash<QString, QString> values);

    quint16 port(const QString &key) const;

    QString m_directory;
    QHash<QString, QString> m_values;
};

} // namespace corvane::test
