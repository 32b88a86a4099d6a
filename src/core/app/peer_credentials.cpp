/*
 * Asks the kernel which user is at the other end of a local socket and whether a folder is private
 * to the current user. Any failure gives nothing or false rather than an error.
 */
#include "core/app/peer_credentials.h"

#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::core {

std::optional<uid_t> peerUid(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return std::nullopt;
    const int descriptor = static_cast<int>(socketDescriptor);
#if defined(SO_PEERCRED)
    ucred credentials = {};
    socklen_t size = sizeof(credentials);
    // A reply shorter than a full ucred counts as no answer.
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(descriptor, &uid, &gid) != 0)
        return std::nullopt;
    return uid;
#endif
}

bool isPrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat status = {};
    // A link could point anywhere another user chose.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    // Mode 0700 owned by the effective user passes; 0750 fails because its group may read and
    // enter.
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
           && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace corvane::core
