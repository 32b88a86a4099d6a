#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include <sys/types.h>

namespace corvane::core {

// The user the process at the other end of a connected local socket ran as when it connected
// (or made the pair); nothing when the descriptor is no such socket.
std::optional<uid_t> peerUid(qintptr socketDescriptor);

// Whether a folder belongs to the current user and nobody else may enter it (no group or other
// permission bits), so a name placed there cannot be taken first by another user.
bool isPrivateFolder(const QString &path);

} // namespace corvane::core
