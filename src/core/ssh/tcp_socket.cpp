/*
 * Resolves host:port and tries each resolved address in turn, returning the first non-blocking
 * descriptor whose connect succeeds. A single deadline covers every attempt, and each wait polls
 * in slices so that an aborted guard is noticed quickly. A time-out or an abort ends the search at
 * once; other errors move on to the next address. Any failure is thrown as Failure carrying the
 * last error.
 */
#include "core/ssh/tcp_socket.h"

#include "core/app/failure.h"
#include "core/ssh/socket_guard.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::core::ssh {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void setOption(int fd, int level, int name, int value)
{
    ::setsockopt(fd, level, name, &value, sizeof value);
}

// A server that stops answering is told apart by the connection's keep-alive requests, which
// also see a stopped server whose kernel still acknowledges every segment.
void tune(int fd)
{
    setOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
}

// Waits for a non-blocking connect to finish; returns 0 or the errno it failed with. Short
// slices keep an abort from another thread waiting long.
int awaitConnect(int fd, QDeadlineTimer deadline, const SocketGuard &guard)
{
    for (;;) {
        if (guard.isAborted())
            return ECONNABORTED;
        pollfd item{fd, POLLOUT, 0};
        // Each poll waits at most 100 ms: with 250 ms left, it waits 100, 100, then 50 ms before
        // the deadline check returns ETIMEDOUT.
        const int ready = ::poll(&item, 1, int(std::min<qint64>(deadline.remainingTime(), 100)));
        if (ready < 0 && errno != EINTR)
            return errno;
        if (ready > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            // Once the socket is writable, SO_ERROR holds the outcome of the connect, where 0
            // means connected.
            return error;
        }
        if (deadline.hasExpired())
            return ETIMEDOUT;
    }
}

using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

AddressList resolve(const QString &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const int rc = ::getaddrinfo(
        host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &list);
    if (rc != 0)
        throw Failure(QStringLiteral("Cannot resolve %1: %2")
                          .arg(host, QString::fromLocal8Bit(::gai_strerror(rc))));
    return AddressList(list, &::freeaddrinfo);
}

} // namespace

int openTcpSocket(const QString &host,
                  int port,
                  std::chrono::milliseconds timeout,
                  const SocketGuard &guard)
{
    const AddressList addresses = resolve(host, port);
    // The deadline is created once, so a slow first address uses up time that later addresses
    // would otherwise get.
    const QDeadlineTimer deadline(timeout);
    // Stays the reported error only if no attempt replaces it.
    int lastError = ECONNREFUSED;
    for (const addrinfo *address = addresses.get(); address; address = address->ai_next) {
        const int fd = ::socket(address->ai_family,
                                address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                address->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        int error = ::connect(fd, address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
        // EINPROGRESS is the normal reply of a non-blocking connect; any other errno fails this
        // address immediately.
        if (error == EINPROGRESS)
            error = awaitConnect(fd, deadline, guard);
        if (error == 0) {
            tune(fd);
            return fd;
        }
        ::close(fd);
        lastError = error;
        // Further addresses would meet the same expired deadline or aborted guard.
        if (error == ETIMEDOUT || error == ECONNABORTED)
            break;
    }
    // The seconds are truncated, so a 1500 ms time-out reads as 1 s.
    if (lastError == ETIMEDOUT)
        throw Failure(QStringLiteral("Connection to %1 port %2 timed out after %3 s")
                          .arg(host)
                          .arg(port)
                          .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
    throw Failure(QStringLiteral("Cannot reach %1 port %2: %3")
                      .arg(host)
                      .arg(port)
                      .arg(errnoText(lastError)));
}

} // namespace corvane::core::ssh
