#include "core/ssh/ssh_connection.h"

#include "core/ssh/socket_guard.h"

namespace corvane::core::ssh {

SshConnection::SshConnection(SshSettings settings)
    : m_socketGuard(std::make_shared<SocketGuard>())
    , m_worker(new SshWorker(std::move(settings), m_socketGuard))
{
    m_thread.setObjectName(QStringLiteral("ssh-connection"));
    m_worker->moveToThread(&m_thread);
    // The worker is deleted on its own thread once the loop has stopped; its destructor
    // closes the session there.
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

SshConnection::~SshConnection()
{
    abort();
    m_thread.quit();
    m_thread.wait();
}

void SshConnection::abort()
{
    m_socketGuard->abort();
    if (m_jumpHost)
        m_jumpHost->abort();
}

} // namespace corvane::core::ssh
