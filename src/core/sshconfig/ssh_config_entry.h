#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace corvane::core {

// One concrete Host of the user's OpenSSH configuration, with the values ssh would use for it.
struct SshConfigEntry
{
    QString alias;    // the name on the Host line
    QString hostName; // HostName, else the alias
    int port = 22;
    QString user; // User, else the local user name
    // The first IdentityFile with "~", tokens and variables expanded; empty when none is set.
    QString identityFile;
    // Why the key cannot be used (a token only known while connecting, a missing or
    // unreadable file, not a key); the entry can still be imported, without it.
    std::optional<QString> keyProblem;
    // The key is usable but opens only with its passphrase.
    bool keyNeedsPassphrase = false;
    // The key's certificate: CertificateFile, else the "<key>-cert.pub" beside an IdentityFile
    // when one is there; empty when there is none.
    QString certificateFile;
    // Why the certificate cannot be used; the key is imported without it.
    std::optional<QString> certificateProblem;
    // ServerAliveInterval in seconds and ServerAliveCountMax, when set.
    std::optional<int> serverAliveInterval;
    std::optional<int> serverAliveCountMax;
    // How ssh reaches the host when not directly, e.g. "ProxyCommand nc %h %p", which the
    // import cannot follow (it connects directly), so the user is told.
    std::optional<QString> proxy;
    // The jump hosts of ProxyJump, first hop first, each resolved as ssh would connect to it
    // (its own Host block, then the user and port written in the ProxyJump value). A hop's own
    // ProxyJump comes before it.
    std::vector<SshConfigEntry> jumpHosts;
    // Where its Host line stands, e.g. "line 4" or "config.d/work line 2".
    QString origin;
};

} // namespace corvane::core
