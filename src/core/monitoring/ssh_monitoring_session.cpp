/*
 * Adapts an owned SSHService to the sampler's session: connecting goes through connectToServer
 * with the stored servers and the vault, commands and disconnects go straight to the service, and
 * the service's connectionLost signal is passed on to the loss handler set last.
 */
#include "core/monitoring/ssh_monitoring_session.h"

#include "core/servers/server_connector.h"
#include "core/ssh/ssh_service.h"

namespace corvane::core {

SshMonitoringSession::SshMonitoringSession(std::unique_ptr<SSHService> ssh,
                                           const StorageService &storage,
                                           EncryptionService &vault)
    : m_ssh(std::move(ssh))
    , m_storage(storage)
    , m_vault(vault)
{
    // The service goes with this session, and the connection with it.
    QObject::connect(m_ssh.get(), &SSHService::connectionLost, m_ssh.get(), [this](QString reason) {
        // With no handler set yet, the loss is dropped.
        if (m_onLost)
            m_onLost(reason);
    });
}

SshMonitoringSession::~SshMonitoringSession() = default;

QCoro::Task<void> SshMonitoringSession::connect(QString serverId)
{
    return connectToServer(*m_ssh, m_storage, m_vault, std::move(serverId));
}

QCoro::Task<QString> SshMonitoringSession::executeCommand(QString command)
{
    return m_ssh->executeCommand(std::move(command));
}

QCoro::Task<void> SshMonitoringSession::disconnect()
{
    return m_ssh->disconnect();
}

void SshMonitoringSession::setConnectionLostHandler(LossHandler handler)
{
    // Replaces any earlier handler; only one is kept.
    m_onLost = std::move(handler);
}

} // namespace corvane::core
