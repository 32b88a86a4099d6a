/*
 * Builds a temporary installation's local data and stores server records in it. Each core task is
 * waited on with awaitTask, so tests can use this synchronously.
 */
#include "support/local_data.h"

#include "support/await_task.h"
#include "support/test_servers.h"

namespace corvane::test {

// These initializers rely on member order: dir and secrets are declared first, so the folder and
// the secure store exist before store, storage and vault are built on them.
LocalData::LocalData(const QString &keyText)
    : store(awaitTask(core::PreferenceStore::open(dir.filePath(QStringLiteral("store.json")))))
    , storage(
          std::make_unique<core::StorageService>(*store, dir.filePath(QStringLiteral("Documents"))))
    , vault(std::make_unique<core::EncryptionService>(secrets, keyText))
{}

core::ServerModel LocalData::saveTestServer(const TestServers &servers,
                                            const QString &password,
                                            const QString &id,
                                            quint16 port)
{
    // A port of 0 selects the sshd port reported by servers.
    core::ServerModel server = core::ServerModel::create(QStringLiteral("test sshd"),
                                                         servers.sshHost(),
                                                         port != 0 ? port : servers.sshPort(),
                                                         servers.sshUser());
    // An empty id keeps the id that create assigned.
    if (!id.isEmpty())
        server.id = id;
    // The store keeps only a marker for the password; connecting reads the vault.
    server.password
        = awaitTask(vault->storeCredentials(QStringLiteral("password_") + server.id, password));
    // The save comes after the vault call, so the saved record holds the vault's marker rather
    // than the password.
    awaitTask(storage->saveServer(server));
    return server;
}

} // namespace corvane::test
