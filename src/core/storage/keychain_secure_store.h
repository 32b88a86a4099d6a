#pragma once

#include "core/storage/secure_store.h"

#include <QSet>

namespace corvane::core {

// SecureStore on QtKeychain: the desktop's Secret Service, macOS Keychain or Windows
// Credential Manager. Keychains cannot list their entries, so the store keeps an index of the
// keys it wrote (itself an entry) to be able to remove them all.
class KeychainSecureStore final : public SecureStore
{
public:
    explicit KeychainSecureStore(QString serviceName = QStringLiteral("Corvane"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> removeAll() override;
    // The keys of the index: every entry this store wrote and did not remove.
    QCoro::Task<QStringList> keys() override;

private:
    QCoro::Task<std::optional<QString>> readEntry(QString key);
    QCoro::Task<> writeEntry(QString key, QString value);
    QCoro::Task<> removeEntry(QString key);
    QCoro::Task<> loadIndex();
    QCoro::Task<> saveIndex();

    QString m_serviceName;
    QSet<QString> m_index;
    bool m_indexLoaded = false;
    bool m_indexWriting = false;
    bool m_indexDirty = false;
};

} // namespace corvane::core
