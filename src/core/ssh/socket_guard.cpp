/*
 * Keeps a close-on-exec duplicate of a connection's socket behind a mutex, so abort() from any
 * thread shuts it down, and a socket attached after abort() is shut down at once.
 */
#include "core/ssh/socket_guard.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::core::ssh {

SocketGuard::~SocketGuard()
{
    release();
}

int SocketGuard::attach(int fd)
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    // On failure fcntl gives -1, which leaves the guard empty.
    m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_aborted && m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
    return m_fd;
}

void SocketGuard::release()
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void SocketGuard::abort()
{
    std::lock_guard lock(m_mutex);
    m_aborted = true;
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

bool SocketGuard::isAborted() const
{
    std::lock_guard lock(m_mutex);
    return m_aborted;
}

} // namespace corvane::core::ssh
