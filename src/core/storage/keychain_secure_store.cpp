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
    auto finishing = qCoro(&job, &QKeychain::Job::finished);
    co_await finishing;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString serviceName)
    : m_serviceName(std::move(serviceName))
{}

QCoro::Task<std::optional<QString>> KeychainSecureStore::readEntry(QString key)
{
    QKeychain::ReadPasswordJob job(m_serviceName);
    job.setKey(key);
    auto running = run(job);
    co_await running;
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
    auto running = run(job);
    co_await running;
    if (job.error() != QKeychain::NoError)
        throw storeFailure(job);
}

QCoro::Task<> KeychainSecureStore::removeEntry(QString key)
{
    QKeychain::DeletePasswordJob job(m_serviceName);
    job.setKey(key);
    auto running = run(job);
    co_await running;
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw storeFailure(job);
}

QCoro::Task<> KeychainSecureStore::loadIndex()
{
    if (m_indexLoaded)
        co_return;
    auto reading = readEntry(indexKey);
    const auto stored = co_await reading;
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
            auto writing = writeEntry(
                indexKey, QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact)));
            co_await writing;
        } while (m_indexDirty);
    } catch (...) {
        m_indexWriting = false;
        throw;
    }
    m_indexWriting = false;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto reading = readEntry(key);
    co_return co_await reading;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    auto loadingIndex = loadIndex();
    co_await loadingIndex;
    auto writing = writeEntry(key, value);
    co_await writing;
    if (!m_index.contains(key)) {
        m_index.insert(key);
        auto savingIndex = saveIndex();
        co_await savingIndex;
    }
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    auto loadingIndex = loadIndex();
    co_await loadingIndex;
    auto removing = removeEntry(key);
    co_await removing;
    if (m_index.remove(key)) {
        auto savingIndex = saveIndex();
        co_await savingIndex;
    }
}

QCoro::Task<QStringList> KeychainSecureStore::keys()
{
    auto loadingIndex = loadIndex();
    co_await loadingIndex;
    QStringList keys(m_index.cbegin(), m_index.cend());
    keys.sort();
    co_return keys;
}

QCoro::Task<> KeychainSecureStore::removeAll()
{
    auto loadingIndex = loadIndex();
    co_await loadingIndex;
    const auto keys = m_index;
    for (const auto &key : keys) {
        auto removing = removeEntry(key);
        co_await removing;
        m_index.remove(key);
    }
    auto removing = removeEntry(indexKey);
    co_await removing;
    qCDebug(lcSecureStore) << "removed" << keys.size() << "entries";
}

} // namespace corvane::core
