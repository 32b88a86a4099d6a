/*
 * Forwards each SecureStore operation to the shared VaultFile under this store's section name, so
 * every call goes through the vault's single unlock and master password, and removeAll clears only
 * this section.
 */
#include "core/storage/vault_file_secure_store.h"

#include "core/storage/vault_file.h"

namespace corvane::core {

VaultFileSecureStore::VaultFileSecureStore(VaultFile &vault, QString section)
    : m_vault(vault)
    , m_section(std::move(section))
{}

QCoro::Task<std::optional<QString>> VaultFileSecureStore::read(QString key)
{
    return m_vault.read(m_section, std::move(key));
}

QCoro::Task<> VaultFileSecureStore::write(QString key, QString value)
{
    return m_vault.write(m_section, std::move(key), std::move(value));
}

QCoro::Task<> VaultFileSecureStore::remove(QString key)
{
    return m_vault.remove(m_section, std::move(key));
}

QCoro::Task<> VaultFileSecureStore::removeAll()
{
    return m_vault.removeSection(m_section);
}

QCoro::Task<QStringList> VaultFileSecureStore::keys()
{
    return m_vault.keys(m_section);
}

} // namespace corvane::core
