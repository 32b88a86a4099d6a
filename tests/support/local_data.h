#pragma once

#include "core/records/server_model.h"
#include "core/records/storage_service.h"
#include "core/storage/encryption_service.h"
#include "core/storage/preference_store.h"
#include "support/memory_secure_store.h"

#include <QTemporaryDir>

#include <memory>

namespace corvane::test {

class TestServers;

// A throw-away installation's local data: the preference store in a temporary folder, the
// storage service on it and the credential vault over an in-memory secure store.
struct LocalData final
{
    explicit LocalData(const QString &keyText = QStringLiteral("test key"));

    // Stores a record for the test sshd with its password in the vault, under id or a fresh one;
    // a port other than 0 points it at another sshd of the same machine.
    core::ServerModel saveTestServer(const TestServers &servers,
                                     const QString &password,
                                     const QString &id = {},
                                     quint16 port = 0);

    QTemporaryDir dir;
    MemorySecureStore secrets;
    std::unique_ptr<core::PreferenceStore> store;
    std::unique_ptr<core::StorageService> storage;
    std::unique_ptr<core::EncryptionService> vault;
};

} // namespace corvane::test
