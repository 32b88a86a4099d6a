#include "core/storage/secrets_mover.h"

#include "core/app/failure.h"
#include "core/storage/secure_store_chooser.h"

#include <QFile>
#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcSecretsMover, "corvane.storage.secure.move")

namespace corvane::core {

SecretsMover::SecretsMover(const SecureStoreChooser &chooser, QString vaultPath)
    : m_chooser(chooser)
    , m_vaultPath(std::move(vaultPath))
{}

QCoro::Task<> SecretsMover::switchTo(SecureStoreMigration &migration, bool toKeyring)
{
    if (m_chooser.remember(toKeyring ? SecureStoreChooser::Choice::keychain
                                     : SecureStoreChooser::Choice::vaultFile))
        co_return;
    auto undoing = migration.undoCopy();
    co_await undoing;
    throw Failure(QStringLiteral("Cannot write %1").arg(m_chooser.markerPath()));
}

QCoro::Task<qsizetype> SecretsMover::moveToKeyring(QList<SecureStoreMigration::Move> moves,
                                                   SecureStoreMigration::Existing existing,
                                                   std::function<void()> closeVault)
{
    SecureStoreMigration migration(std::move(moves), existing);
    auto copying = migration.copy();
    co_await copying;
    auto switching = switchTo(migration, true);
    co_await switching;
    if (closeVault)
        closeVault();
    // The keyring is in use from here: a file that stays is only offered again.
    QFile vault(m_vaultPath);
    if (vault.exists() && !vault.remove())
        qCWarning(lcSecretsMover).noquote()
            << "cannot delete the vault file" << m_vaultPath << ":" << vault.errorString();
    co_return migration.entryCount();
}

QCoro::Task<qsizetype> SecretsMover::moveToVault(QList<SecureStoreMigration::Move> moves)
{
    SecureStoreMigration migration(std::move(moves), SecureStoreMigration::Existing::replace);
    std::exception_ptr failure;
    try {
        auto copying = migration.copy();
        co_await copying;
        auto switching = switchTo(migration, false);
        co_await switching;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A move asked for once is not tried again at every start: the user may ask anew.
        m_chooser.clearVaultMove();
        std::rethrow_exception(failure);
    }
    // The vault is in use from here: entries left in the keyring are never read again.
    try {
        auto removing = migration.removeFromSources();
        co_await removing;
    } catch (const std::exception &error) {
        qCWarning(lcSecretsMover).noquote()
            << "some secrets stay in the keyring as well:" << failureText(error);
    }
    co_return migration.entryCount();
}

} // namespace corvane::core
