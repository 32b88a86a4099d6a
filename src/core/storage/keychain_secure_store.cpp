#include "core/storage/keychain_secure_store.h"

#include "core/app/failure.h"

#include <QCoro/QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecureStore, "corvane.storage.secure")

namespace corvane::core {

namespace {

const QString indexKey = QStringLiteral("corvane_key_index");

Failure storeFailure(const QKeychain::Job &job)
{
    return Failure(QStringLiteral("Secure store unavailable: %1").arg(job.errorString()));
}

template<class Job>
QCoro::Task<> run(Job &job)
{
    job.setAutoDelete(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString serviceName)
    : m_serviceName(std::move(serviceName))
{}

QCoro::Task<std::optional<QString>> KeychainSecureStore::readEntry(QString key)
{
    QKeychain::ReadPasswordJob job(m_serviceName);
    job.setKey(key);
    co_await run(job);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw storeFailure(job);
    co_return job.textData();
}

QCoro::Task<> KeychainSecureStore::writeEntry(QString key, QString value)
{
    QKeychain::WritePasswordJob job(m_serviceName);
    job.setKey(key);
    job.setTextData(value);
    co_await run(job);
    if (job.error() != QKeychain::NoError)
        throw storeFailure(job);
}

QCoro::Task<> KeychainSecureStore::removeEntry(QString key)
{
    QKeychain::DeletePasswordJob job(m_serviceName);
    job.setKey(key);
    co_await run(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw storeFailure(job);
}

QCoro::Task<> KeychainSecureStore::loadIndex()
{
    if (m_indexLoaded)
        co_return;
    const auto stored = co_await readEntry(indexKey);
    if (stored) {
        const auto keys = QJsonDocument::fromJson(stored->toUtf8()).array();
        for (const auto &key : keys)
            m_index.insert(key.toString());
    }
    m_indexLoaded = true;
}

QCoro::Task<> KeychainSecureStore::saveIndex()
{
    // Index writes are chained so an older snapshot can never land after a newer one.
    if (m_indexWriting) {
        m_indexDirty = true;
        co_return;
    }
    m_indexWriting = true;
    try {
        do {
            m_indexDirty = false;
            QJsonArray keys;
            for (const auto &key : std::as_const(m_index))
                keys.append(key);
            co_await writeEntry(indexKey,
                                QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact)));
        } while (m_indexDirty);
    } catch (...) {
        m_indexWriting = false;
        throw;
    }
    m_indexWriting = false;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    co_return co_await readEntry(key);
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    co_await loadIndex();
    co_await writeEntry(key, value);
    if (!m_index.contains(key)) {
        m_index.insert(key);
        co_await saveIndex();
    }
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    co_await loadIndex();
    co_await removeEntry(key);
    if (m_index.remove(key))
        co_await saveIndex();
}

QCoro::Task<> KeychainSecureStore::removeAll()
{
    co_await loadIndex();
    const auto keys = m_index;
    for (const auto &key : keys) {
        co_await removeEntry(key);
        m_index.remove(key);
    }
    co_await removeEntry(indexKey);
    qCDebug(lcSecureStore) << "removed" << keys.size() << "entries";
}

} // namespace corvane::core
