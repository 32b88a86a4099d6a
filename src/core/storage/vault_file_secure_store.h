#pragma once

#include "core/storage/secure_store.h"

namespace corvane::core {

class VaultFile;

// SecureStore on one section of Corvane's vault file. Several stores share the file, and with
// it the one master password, the way keychain stores share the keyring under their own
// service names.
class VaultFileSecureStore final : public SecureStore
{
public:
    VaultFileSecureStore(VaultFile &vault, QString section);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    // Removes this store's entries only; the other sections of the file stay.
    QCoro::Task<> removeAll() override;
    QCoro::Task<QStringList> keys() override;

private:
    VaultFile &m_vault;
    QString m_section;
};

} // namespace corvane::core
