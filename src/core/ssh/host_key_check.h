#pragma once

#include "core/app/dialogs.h"

#include <libssh/libssh.h>

#include <optional>

namespace corvane::core {
struct SshSettings;
}

namespace corvane::core::ssh {

// Compares the key a freshly connected server presented with the known-hosts files. Returns
// nothing when the key is already trusted, the question to ask the user when the host is
// unknown, and throws Failure when the key differs from the remembered one: then nothing else
// may be sent on that connection.
std::optional<HostKeyPrompt>
checkHostKey(ssh_session session, const SshSettings &settings, const QString &host, int port);

// Remembers the server's current key in the application's known-hosts file.
void trustHostKey(ssh_session session, const SshSettings &settings);

} // namespace corvane::core::ssh
