/*
 * Relays loopback TCP connections into a network namespace. The server listens on a free loopback
 * port, and incomingConnection opens a partner connection inside through connectInside. A
 * dedicated thread running join then copies bytes between the pair. The mutex guards the socket
 * and thread lists, which the destructor uses to cut, join and close everything.
 */
#include "support/namespace_relay.h"

#include "core/app/failure.h"
#include "support/network_namespace.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test {

namespace {

// Copies both ways until either side ends, then ends both.
void join(int outer, int inner)
{
    // Data read from one side is written out to the other in full before poll runs again. A read
    // returning 0 (end of stream) or an error, or a failed write, ends the copying and shuts both
    // sockets down.
    char buffer[64 * 1024];
    pollfd items[2] = {{outer, POLLIN, 0}, {inner, POLLIN, 0}};
    for (;;) {
        if (::poll(items, 2, -1) < 0)
            break;
        bool over = false;
        for (int side = 0; side < 2 && !over; ++side) {
            if (!(items[side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::read(items[side].fd, buffer, sizeof buffer);
            if (got <= 0) {
                over = true;
                break;
            }
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t written
                    = ::write(items[1 - side].fd, buffer + sent, size_t(got - sent));
                if (written <= 0) {
                    over = true;
                    break;
                }
                sent += written;
            }
        }
        if (over)
            break;
    }
    ::shutdown(outer, SHUT_RDWR);
    ::shutdown(inner, SHUT_RDWR);
}

} // namespace

NamespaceRelay::NamespaceRelay(const NetworkNamespace &inside, quint16 innerPort)
    : m_inside(inside)
    , m_innerPort(innerPort)
{
    if (!listen(QHostAddress::LocalHost, 0))
        throw core::Failure(QStringLiteral("the relay cannot listen: ") + errorString());
}

NamespaceRelay::~NamespaceRelay()
{
    // Closing the listener first stops new pairs from being added. Shutting every socket down then
    // wakes the threads blocked in poll or read, so the joins below can return.
    close();
    {
        std::lock_guard lock(m_mutex);
        for (const int fd : m_sockets)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread &thread : m_threads)
        thread.join();
    for (const int fd : m_sockets)
        ::close(fd);
}

void NamespaceRelay::incomingConnection(qintptr descriptor)
{
    const int outer = int(descriptor);
    // The copying threads block on their sockets.
    ::fcntl(outer, F_SETFL, ::fcntl(outer, F_GETFL) & ~O_NONBLOCK);
    // When no inner connection can be made, the outer one is closed at once and the client sees it
    // end.
    const int inner = m_inside.connectInside(m_innerPort);
    if (inner < 0) {
        ::close(outer);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_sockets.push_back(outer);
    m_sockets.push_back(inner);
    m_threads.emplace_back(join, outer, inner);
}

} // namespace corvane::test
