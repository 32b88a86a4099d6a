#pragma once

#include <mutex>

namespace corvane::core::ssh {

// The socket of one connection, as seen from outside its worker thread. Shutting it down is
// the only way to break a blocking libssh call from another thread. The guard keeps its own
// duplicate of the descriptor, so the socket it shuts down is always this connection's, even
// after libssh closed its descriptor and the number was reused elsewhere.
class SocketGuard final
{
public:
    SocketGuard() = default;
    SocketGuard(const SocketGuard &) = delete;
    SocketGuard &operator=(const SocketGuard &) = delete;
    ~SocketGuard();

    // Keeps a duplicate of fd and returns it; the duplicate stays open until release().
    int attach(int fd);
    void release();

    // Makes every pending and future read or write on the socket fail at once.
    void abort();
    bool isAborted() const;

private:
    mutable std::mutex m_mutex;
    int m_fd = -1;
    bool m_aborted = false;
};

} // namespace corvane::core::ssh
