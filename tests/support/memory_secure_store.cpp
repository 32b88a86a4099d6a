/*
 * Stands in for the secure store with a public entries map that a test can seed and inspect
 * directly. Every operation first throws core::Failure when failing is set. Writes can also be
 * refused, or stored damaged, for chosen keys.
 */
#include "support/memory_secure_store.h"

#include "core/app/failure.h"

namespace corvane::test {

void MemorySecureStore::failIfAsked() const
{
    if (failing)
        throw core::Failure(QStringLiteral("Secure store unavailable: no keyring"));
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    failIfAsked();
    const auto it = entries.constFind(key);
    co_return it == entries.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    failIfAsked();
    if (refusedWrites.contains(key))
        throw core::Failure(QStringLiteral("The keyring refused %1").arg(key));
    // For a garbled key only the first half is kept: a 10-character value is stored as its first 5
    // characters.
    entries.insert(key, garbledWrites.contains(key) ? value.left(value.size() / 2) : value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    failIfAsked();
    entries.remove(key);
    co_return;
}

QCoro::Task<> MemorySecureStore::removeAll()
{
    failIfAsked();
    entries.clear();
    co_return;
}

QCoro::Task<QStringList> MemorySecureStore::keys()
{
    failIfAsked();
    co_return entries.keys();
}

} // namespace corvane::test
