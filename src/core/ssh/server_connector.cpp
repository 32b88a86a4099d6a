/*
 * Reads a server's stored credentials from the encryption service, then asks the SSH service to
 * connect with them. The second overload first looks the server up by its id.
 */
#include "core/ssh/server_connector.h"

#include "core/app/failure.h"
#include "core/servers/server_model.h"
#include "core/ssh/ssh_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/storage_service.h"

#include <QPointer>

namespace corvane::core {

// Only one kind of credential is read: the password when the server has one, otherwise the private
// key and its passphrase. Whatever is not read stays empty.
QCoro::Task<void> connectToServer(SSHService &ssh, ServerModel server, EncryptionService &vault)
{
    // The QPointer becomes null if the service is destroyed during the awaits. The check below
    // then throws Failure instead of calling a destroyed object.
    QPointer<SSHService> service(&ssh);
    std::optional<QString> password;
    std::optional<QString> key;
    std::optional<QString> passphrase;
    // Awaited values are always named first: GCC 12 destroys temporaries of an expression
    // that contains co_await twice.
    if (server.password) {
        auto reading = vault.getCredentials(QStringLiteral("password_") + server.id);
        password = co_await reading;
    } else if (server.privateKey) {
        auto readingKey = vault.getCredentials(QStringLiteral("private_key_") + server.id);
        key = co_await readingKey;
        auto readingPassphrase = vault.getCredentials(QStringLiteral("passphrase_") + server.id);
        passphrase = co_await readingPassphrase;
    }
    if (!service)
        throw Failure(QStringLiteral("Failed to connect: The connection was closed"));
    auto connecting
        = service->connect(server.host, password, server.port, key, passphrase, server.username);
    co_await connecting;
}

QCoro::Task<void> connectToServer(SSHService &ssh,
                                  const StorageService &storage,
                                  EncryptionService &vault,
                                  QString serverId)
{
    // Defers to the overload above, which takes the server by value, so the model stays alive
    // across that coroutine's awaits.
    auto connecting = connectToServer(ssh, storage.getServer(serverId), vault);
    co_await connecting;
}

} // namespace corvane::core
