#pragma once

#include "core/app/lifecycle.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace corvane::core {

class SecureStore;

// The credential vault: secrets scrambled with the configured key text and kept in the secure
// store. The scrambling is XOR with the repeated key and Base64, the form every installation
// sharing records understands; the secure store provides the real protection at rest.
class EncryptionService final : public Lifecycle
{
public:
    EncryptionService(SecureStore &store, const QString &keyText);

    // Fails when the key text is empty.
    QString encrypt(const QString &text) const;
    // Yields "" for input that does not unscramble (bad Base64, invalid UTF-8, empty key).
    QString decrypt(const QString &scrambled) const;

    // Writes encrypt(clearText) under the key and returns the scrambled text.
    QCoro::Task<QString> storeCredentials(QString key, QString clearText);
    // The clear text, or nullopt when nothing is stored under the key.
    QCoro::Task<std::optional<QString>> getCredentials(QString key);
    QCoro::Task<> deleteCredentials(QString key);
    // Removes every entry of the secure store, the sign-in token included.
    QCoro::Task<> clearAllCredentials();

private:
    QByteArray xorWithKey(QByteArray bytes) const;

    SecureStore &m_store;
    QByteArray m_key;
};

} // namespace corvane::core
