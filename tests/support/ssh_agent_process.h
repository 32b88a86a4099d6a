#pragma once

#include <QProcess>
#include <QString>

namespace corvane::test {

// A private OpenSSH agent for one test: `ssh-agent -D` listening on a socket inside the
// given directory, holding the keys added with `add`, ended when this object goes. Its socket
// is what a test puts in SSH_AUTH_SOCK; the process's own environment is never changed here.
class SshAgentProcess final
{
public:
    // Throws core::Failure when the agent does not come up.
    explicit SshAgentProcess(const QString &directory);
    ~SshAgentProcess();
    SshAgentProcess(const SshAgentProcess &) = delete;
    SshAgentProcess &operator=(const SshAgentProcess &) = delete;

    QString socketPath() const { return m_socketPath; }

    // Loads an unencrypted private key file; throws core::Failure with ssh-add's complaint.
    void add(const QString &keyPath);

    // Writes a new unencrypted ed25519 key pair at path (and path.pub) that no server knows.
    // Throws core::Failure when ssh-keygen fails.
    static void generateKey(const QString &path);

private:
    QString m_socketPath;
    QProcess m_process;
};

} // namespace corvane::test
