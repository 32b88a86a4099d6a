#include "core/storage/encryption_service.h"

#include "core/app/failure.h"
#include "core/storage/secure_store.h"

#include <QStringDecoder>

namespace corvane::core {

EncryptionService::EncryptionService(SecureStore &store, const QString &keyText)
    : m_store(store)
    , m_key(keyText.toUtf8())
{}

QByteArray EncryptionService::xorWithKey(QByteArray bytes) const
{
    const qsizetype keyLength = m_key.size();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ m_key[i % keyLength]);
    return bytes;
}

QString EncryptionService::encrypt(const QString &text) const
{
    if (text.isEmpty())
        return text;
    if (m_key.isEmpty())
        throw Failure(QStringLiteral("The credential key text is not configured"));
    return QString::fromLatin1(xorWithKey(text.toUtf8()).toBase64());
}

QString EncryptionService::decrypt(const QString &scrambled) const
{
    if (scrambled.isEmpty())
        return scrambled;
    if (m_key.isEmpty())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(scrambled.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(xorWithKey(*decoded));
    if (utf8.hasError())
        return {};
    return text;
}

QCoro::Task<QString> EncryptionService::storeCredentials(QString key, QString clearText)
{
    const QString scrambled = encrypt(clearText);
    auto writing = m_store.write(key, scrambled);
    co_await writing;
    co_return scrambled;
}

QCoro::Task<std::optional<QString>> EncryptionService::getCredentials(QString key)
{
    auto reading = m_store.read(key);
    const auto stored = co_await reading;
    if (!stored)
        co_return std::nullopt;
    co_return decrypt(*stored);
}

QCoro::Task<> EncryptionService::deleteCredentials(QString key)
{
    auto removing = m_store.remove(key);
    co_await removing;
}

QCoro::Task<> EncryptionService::clearAllCredentials()
{
    auto removingAll = m_store.removeAll();
    co_await removingAll;
}

} // namespace corvane::core
