#pragma once

#include "core/monitoring/monitoring_session.h"

#include <memory>

namespace corvane::core {

class EncryptionService;
class SSHService;
class StorageService;

// The sampler's session over an SSHService of its own: each visit of the monitoring page opens
// and closes its own connection instead of borrowing the shared one, which a terminal may be
// using at the same time.
class SshMonitoringSession final : public MonitoringSession
{
public:
    SshMonitoringSession(std::unique_ptr<SSHService> ssh,
                         const StorageService &storage,
                         EncryptionService &vault);
    ~SshMonitoringSession() override;
    SshMonitoringSession(const SshMonitoringSession &) = delete;
    SshMonitoringSession &operator=(const SshMonitoringSession &) = delete;

    QCoro::Task<void> connect(QString serverId) override;
    QCoro::Task<QString> executeCommand(QString command) override;
    QCoro::Task<void> disconnect() override;
    void setConnectionLostHandler(LossHandler handler) override;

    SSHService &sshService() const { return *m_ssh; }

private:
    std::unique_ptr<SSHService> m_ssh;
    const StorageService &m_storage;
    EncryptionService &m_vault;
    LossHandler m_onLost;
};

} // namespace corvane::core
