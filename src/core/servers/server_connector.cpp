/*
 * Builds the connection parameters for a stored server and hands them to an SSH service. paramsOf
 * picks the secrets by kind of login: a password, a stored key with its passphrase and optional
 * certificate, or a key file read from disk. jumpHostsOf resolves the record's jump chain through
 * the store. connectToServer resolves the chain first, then the server's parameters, then appends
 * each hop's parameters in chain order before connecting. The two shorter overloads forward to the
 * store-taking one, the first of them passing no store.
 */
#include "core/servers/server_connector.h"

#include "core/app/failure.h"
#include "core/records/server_model.h"
#include "core/records/storage_service.h"
#include "core/ssh/connection_params.h"
#include "core/ssh/ssh_service.h"
#include "core/sshconfig/ssh_certificate_file.h"
#include "core/sshconfig/ssh_key_file.h"
#include "core/storage/encryption_service.h"
#include "core/storage/secret_keys.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace corvane::core {

namespace {

// The record's host, port and user name with the secrets of its kind of login from the vault.
QCoro::Task<ConnectionParams> paramsOf(ServerModel server, EncryptionService &vault)
{
    ConnectionParams params{server.host, server.port, server.username, {}, {}, {}};
    if (server.serverAliveInterval)
        params.keepalive.interval = std::chrono::seconds(std::max(0, *server.serverAliveInterval));
    if (server.serverAliveCountMax)
        params.keepalive.countMax = std::max(1, *server.serverAliveCountMax);
    // Awaited values are always named first: GCC 12 destroys temporaries of an expression
    // that contains co_await twice.
    if (server.password) {
        auto reading = vault.getCredentials(secretkeys::password(server.id));
        params.password = co_await reading;
    } else if (server.privateKey) {
        auto readingKey = vault.getCredentials(secretkeys::privateKey(server.id));
        params.privateKey = co_await readingKey;
        // The passphrase of a stored key is always read, whereas a key file's passphrase is read
        // only when the record says it has one.
        auto readingPassphrase = vault.getCredentials(secretkeys::passphrase(server.id));
        params.passphrase = co_await readingPassphrase;
        // A stored certificate is read only together with a stored key. A key file's certificate
        // comes from certificatePath below.
        if (server.certificate) {
            auto readingCertificate = vault.getCredentials(secretkeys::certificate(server.id));
            params.certificate = co_await readingCertificate;
        }
    } else if (server.privateKeyPath) {
        // The file is read afresh on each connect, off the UI thread.
        auto loading = QtConcurrent::run(&SshKeyFile::load, *server.privateKeyPath);
        const SshKeyFile key = co_await loading;
        // A key file with a problem stops the connect before the service is touched. A certificate
        // problem does the same below.
        if (key.problem)
            throw Failure(QStringLiteral("The private key cannot be used: %1").arg(*key.problem));
        params.privateKey = key.text;
        if (server.certificatePath) {
            auto loadingCertificate
                = QtConcurrent::run(&SshCertificateFile::load, *server.certificatePath);
            const SshCertificateFile certificate = co_await loadingCertificate;
            if (certificate.problem)
                throw Failure(
                    QStringLiteral("The certificate cannot be used: %1").arg(*certificate.problem));
            params.certificate = certificate.text;
        }
        if (server.privateKeyPassphrase) {
            auto readingPassphrase = vault.getCredentials(secretkeys::passphrase(server.id));
            params.passphrase = co_await readingPassphrase;
        }
    }
    co_return params;
}

// The saved jump hosts of the record, in order. Only the record's own chain counts: a jump
// host's chain of its own is for reaching that server by itself.
QList<ServerModel> jumpHostsOf(const ServerModel &server, const StorageService *storage)
{
    QList<ServerModel> hops;
    if (server.jumpChain.isEmpty())
        return hops;
    if (!storage)
        throw Failure(
            QStringLiteral("The jump hosts of %1 are not available here").arg(server.name));
    for (const QString &id : server.jumpChain) {
        // Only a direct self-reference is caught. Example: record "7" with chain ["3", "7"] looks
        // up "3", then fails at "7".
        if (id == server.id)
            throw Failure(QStringLiteral("%1 cannot be its own jump host").arg(server.name));
        try {
            hops.append(storage->getServer(id));
        } catch (const std::exception &) {
            throw Failure(QStringLiteral("A jump host of %1 is no longer among the saved servers")
                              .arg(server.name));
        }
    }
    return hops;
}

} // namespace

QCoro::Task<void> connectToServer(SSHService &ssh, ServerModel server, EncryptionService &vault)
{
    auto connecting = connectToServer(ssh, std::move(server), vault, nullptr);
    co_await connecting;
}

QCoro::Task<void> connectToServer(SSHService &ssh,
                                  ServerModel server,
                                  EncryptionService &vault,
                                  const StorageService *storage)
{
    // The vault reads below are awaited, and the service may be destroyed meanwhile. The QPointer
    // turns that case into a Failure instead of a call on a dead object.
    QPointer<SSHService> service(&ssh);
    // Resolved before any await, so a missing store or a missing hop fails before the vault is
    // read.
    const QList<ServerModel> hops = jumpHostsOf(server, storage);
    auto reading = paramsOf(std::move(server), vault);
    ConnectionParams params = co_await reading;
    for (const ServerModel &hop : hops) {
        auto readingHop = paramsOf(hop, vault);
        ConnectionParams hopParams = co_await readingHop;
        // Only hop parameters are given a name here; the target's parameters keep whatever
        // paramsOf left in that field.
        hopParams.name = hop.name;
        params.jumpHosts.push_back(std::move(hopParams));
    }
    if (!service)
        throw Failure(QStringLiteral("Failed to connect: The connection was closed"));
    auto connecting = service->connect(std::move(params));
    co_await connecting;
}

QCoro::Task<void> connectToServer(SSHService &ssh,
                                  const StorageService &storage,
                                  EncryptionService &vault,
                                  QString serverId)
{
    // The store is passed on as well, so the looked-up server's jump chain can be resolved.
    auto connecting = connectToServer(ssh, storage.getServer(serverId), vault, &storage);
    co_await connecting;
}

} // namespace corvane::core
