#pragma once

#include "core/database/database_session.h"

#include <memory>

namespace corvane::core {

class EncryptionService;
class SSHService;
class StorageService;

// The browser's session over an SSHService of its own, so that leaving the database page can
// close its connection without touching a terminal open on the same server.
class SshDatabaseSession final : public DatabaseSession
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SshDatabaseSession)

public:
    SshDatabaseSession(std::unique_ptr<SSHService> ssh,
                       const StorageService &storage,
                       EncryptionService &vault,
                       QObject *parent = nullptr);
    ~SshDatabaseSession() override;

    QCoro::Task<void> connect(QString serverId) override;
    bool isConnected() const override;
    QCoro::Task<CommandResult> runCommand(QString command, CommandOptions options) override;
    QCoro::Task<void> disconnect() override;

    SSHService &sshService() const { return *m_ssh; }

private:
    std::unique_ptr<SSHService> m_ssh;
    const StorageService &m_storage;
    EncryptionService &m_vault;
};

} // namespace corvane::core
