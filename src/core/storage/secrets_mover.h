#pragma once

#include "core/storage/secure_store_migration.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace corvane::core {

class SecureStoreChooser;

// Moves the secrets between the vault file and the keyring and switches the remembered choice
// (see SecureStoreChooser) once they are all in their new place. Whatever fails before the
// switch leaves the secrets where they were, in use; each step fails with a Failure that says
// what happened.
class SecretsMover final
{
public:
    SecretsMover(const SecureStoreChooser &chooser, QString vaultPath);

    // Copies every entry of the vault's sections to the keyring's services, switches to the
    // keyring, then calls `closeVault` (nothing may use the vault after it) and deletes the vault
    // file. With `Existing::keep`, entries the keyring already holds stay as they are.
    QCoro::Task<qsizetype> moveToKeyring(QList<SecureStoreMigration::Move> moves,
                                         SecureStoreMigration::Existing existing,
                                         std::function<void()> closeVault);
    // Copies every entry of the keyring's services to the vault's sections, switches to the
    // vault, then deletes the entries from the keyring. A move the user asked for at the next
    // start (SecureStoreChooser::requestVaultMove) is no longer pending afterwards, whether it
    // succeeded or failed.
    QCoro::Task<qsizetype> moveToVault(QList<SecureStoreMigration::Move> moves);

private:
    QCoro::Task<> switchTo(SecureStoreMigration &migration, bool toKeyring);

    const SecureStoreChooser &m_chooser;
    QString m_vaultPath;
};

} // namespace corvane::core
