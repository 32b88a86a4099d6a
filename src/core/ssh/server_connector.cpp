#include "core/ssh/server_connector.h"

#include "core/app/failure.h"
#include "core/servers/server_model.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/storage_service.h"

#include <QPointer>

namespace corvane::core {

QCoro::Task<void> connectToServer(SSHService &ssh, ServerModel server, EncryptionService &vault)
{
    QPointer<SSHService> service(&ssh);
    std::optional<QString> password;
    std::optional<QString> key;
    std::optional<QString> passphrase;
    if (server.password) {
        password = co_await vault.getCredentials(QStringLiteral("password_") + server.id);
    } else if (server.privateKey) {
        key = co_await vault.getCredentials(QStringLiteral("private_key_") + server.id);
        passphrase = co_await vault.getCredentials(QStringLiteral("passphrase_") + server.id);
    }
    if (!service)
        throw Failure(QStringLiteral("Failed to connect: The connection was closed"));
    co_await service->connect(server.host, password, server.port, key, passphrase, server.username);
}

QCoro::Task<void> connectToServer(SSHService &ssh,
                                  const StorageService &storage,
                                  EncryptionService &vault,
                                  QString serverId)
{
    co_await connectToServer(ssh, storage.getServer(serverId), vault);
}

} // namespace corvane::core
