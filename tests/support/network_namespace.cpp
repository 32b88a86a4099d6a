/*
 * Holds a private network namespace open with an unshare'd shell that brings up loopback, prints
 * "up" and then sleeps. The namespace is reached through that process's /proc/<pid>/ns/net.
 * launcherArguments passes this path to nsenter, and connectInside enters it to make sockets. The
 * destructor kills and reaps the holder process.
 */
#include "support/network_namespace.h"

#include "core/app/failure.h"

#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test {

NetworkNamespace::NetworkNamespace()
{
    m_holder.start(QStringLiteral("unshare"),
                   {QStringLiteral("--net"),
                    QStringLiteral("sh"),
                    QStringLiteral("-c"),
                    QStringLiteral("ip link set lo up && echo up && exec sleep infinity")});
    // The shell prints "up" only after the ip command succeeds. Any other output, or silence for
    // ten seconds, means setup failed, and stderr gives the reason.
    if (!m_holder.waitForReadyRead(10000) || !m_holder.readAllStandardOutput().startsWith("up"))
        throw core::Failure(QStringLiteral("cannot make a network namespace: ")
                            + QString::fromUtf8(m_holder.readAllStandardError()));
}

NetworkNamespace::~NetworkNamespace()
{
    m_holder.kill();
    m_holder.waitForFinished();
}

QStringList NetworkNamespace::launcherArguments() const
{
    return {QStringLiteral("--net=/proc/%1/ns/net").arg(m_holder.processId()),
            QStringLiteral("--")};
}

// A socket belongs to the network of the thread that made it, so a short-lived thread enters
// the namespace, connects, and hands the descriptor back.
int NetworkNamespace::connectInside(quint16 port) const
{
    const QByteArray path = QStringLiteral("/proc/%1/ns/net").arg(m_holder.processId()).toUtf8();
    int result = -1;
    // setns moves only the calling thread, so a throwaway thread does the work. Joining it before
    // returning means the lambda can safely fill result and use path by reference.
    std::thread([&] {
        const int ns = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (ns < 0 || ::setns(ns, CLONE_NEWNET) != 0) {
            if (ns >= 0)
                ::close(ns);
            return;
        }
        ::close(ns);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            result = fd;
        else
            ::close(fd);
    }).join();
    return result;
}

} // namespace corvane::test
