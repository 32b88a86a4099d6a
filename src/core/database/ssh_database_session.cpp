/*
 * Adapts an owned SSHService to the DatabaseSession interface. Each call is forwarded to that
 * service. Connecting goes through connectToServer with the storage and vault this session holds
 * by reference. Any status change away from connected is reported as connectionLost.
 */
#include "core/database/ssh_database_session.h"

#include "core/servers/server_connector.h"
#include "core/ssh/ssh_service.h"

namespace corvane::core {

SshDatabaseSession::SshDatabaseSession(std::unique_ptr<SSHService> ssh,
                                       const StorageService &storage,
                                       EncryptionService &vault,
                                       QObject *parent)
    : DatabaseSession(parent)
    , m_ssh(std::move(ssh))
    , m_storage(storage)
    , m_vault(vault)
{
    // The session is the connection's context object, so the link is dropped when the session is
    // destroyed. Every status other than connected emits connectionLost.
    QObject::connect(m_ssh.get(),
                     &SSHService::connectionStatusChanged,
                     this,
                     [this](SSHService::ConnectionStatus status) {
                         if (status != SSHService::ConnectionStatus::connected)
                             Q_EMIT connectionLost();
                     });
}

// Defined here, where SSHService is a complete type, so that the unique_ptr can delete it; the
// header only forward-declares it.
SshDatabaseSession::~SshDatabaseSession() = default;

QCoro::Task<void> SshDatabaseSession::connect(QString serverId)
{
    // m_storage and m_vault are references, so those services must outlive the session.
    return connectToServer(*m_ssh, m_storage, m_vault, std::move(serverId));
}

bool SshDatabaseSession::isConnected() const
{
    return m_ssh->isConnected();
}

QCoro::Task<CommandResult> SshDatabaseSession::runCommand(QString command, CommandOptions options)
{
    return m_ssh->runCommand(std::move(command), std::move(options));
}

QCoro::Task<void> SshDatabaseSession::disconnect()
{
    return m_ssh->disconnect();
}

} // namespace corvane::core
