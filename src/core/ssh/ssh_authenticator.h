#pragma once

#include <libssh/libssh.h>

namespace corvane::core::ssh {

struct SshCredentials;

// Logs a connected session in: the key pair first when one is given and parses, then the
// password, by the "password" method or by answering keyboard-interactive prompts. Throws
// Failure with the reason the server or the credentials give.
class SshAuthenticator final
{
public:
    SshAuthenticator(ssh_session session, const SshCredentials &credentials);

    void run();

private:
    bool tryKey();
    bool tryPassword();
    bool tryKeyboardInteractive();
    int refreshMethods();

    ssh_session m_session;
    const SshCredentials &m_credentials;
    int m_methods = 0;
    bool m_keyUnreadable = false;
    bool m_keyRejected = false;
};

} // namespace corvane::core::ssh
