#pragma once

#include <QString>

#include <libssh/libssh.h>

namespace corvane::core::ssh {

struct SshCredentials;

// Logs a connected session in: the key pair first when one is given and parses (with its
// certificate first when it has one, then as a bare key, as OpenSSH offers them), then the
// password, by the "password" method or by answering keyboard-interactive prompts, and last
// the keys of the SSH agent when one runs: the only means of a server that stores neither
// secret, and the fallback when the server refused the stored ones. Throws Failure with the
// reason the server, the credentials or the agent give.
class SshAuthenticator final
{
public:
    SshAuthenticator(ssh_session session, const SshCredentials &credentials);

    void run();

private:
    bool tryKey();
    bool tryCertificate(const QByteArray &keyText);
    QString keyRefusal() const;
    bool tryPassword();
    bool tryKeyboardInteractive();
    bool tryAgent();
    int refreshMethods();
    QString refusal() const;
    QString agentNote() const;
    bool hasOwnCredential() const;

    // What became of the SSH agent: none runs, the server offers no public-key login to
    // try it with, or it was asked and its socket did not answer or none of its keys passed.
    enum class Agent { absent, unused, unreachable, refused };

    ssh_session m_session;
    const SshCredentials &m_credentials;
    int m_methods = 0;
    bool m_keyUnreadable = false;
    bool m_keyRejected = false;
    // Why the certificate did not log in: unreadable, not of this key, or refused (with its
    // validity when that explains it); empty when there is none or it was not tried.
    QString m_certificateProblem;
    Agent m_agent = Agent::absent;
};

} // namespace corvane::core::ssh
