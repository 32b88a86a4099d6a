/*
 * Copies secret entries from each source store to its destination store, then, in a separate later
 * call, deletes them from the sources. copy() runs copyMove for each move in order: it collects
 * the keys found in the source into m_found, one list per move, and records every write in
 * m_written. If any step fails, it reverts those writes in reverse order and rethrows. undoCopy()
 * does the same revert after a successful copy. removeFromSources() deletes only the keys in
 * m_found, so it needs a copy() that finished.
 */
#include "core/storage/secure_store_migration.h"

#include "core/app/failure.h"
#include "core/storage/secure_store.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcStoreMove, "corvane.storage.secure.move")

namespace corvane::core {

SecureStoreMigration::SecureStoreMigration(QList<Move> moves, Existing existing)
    : m_moves(std::move(moves))
    , m_existing(existing)
{}

// Includes keys that were found but not written, either because the destination already had an
// equal value or because `keep` left the destination's entry in place.
qsizetype SecureStoreMigration::entryCount() const
{
    qsizetype count = 0;
    for (const QStringList &keys : m_found)
        count += keys.size();
    return count;
}

QCoro::Task<> SecureStoreMigration::copy()
{
    // Both lists are emptied so that m_found lines up with m_moves again on a repeated copy().
    m_found.clear();
    m_written.clear();
    std::exception_ptr failure;
    try {
        for (qsizetype index = 0; index < m_moves.size(); ++index) {
            auto copying = copyMove(index, m_written);
            co_await copying;
        }
    } catch (...) {
        // The undo runs after the handler, because C++ does not allow co_await inside a catch
        // block.
        failure = std::current_exception();
    }
    if (failure) {
        auto undoing = undoCopy();
        co_await undoing;
        std::rethrow_exception(failure);
    }
    qCInfo(lcStoreMove) << "copied and checked" << entryCount() << "secrets";
}

QCoro::Task<> SecureStoreMigration::copyMove(qsizetype index, QList<Written> &written)
{
    const Move &move = m_moves.at(index);
    auto listing = move.from->keys();
    QStringList keys = co_await listing;
    // For example, listed keys {a, b} plus knownKeys {b, c} give {a, b, c}, and each is read once.
    keys += move.knownKeys;
    keys.removeDuplicates();
    QStringList found;
    for (const QString &key : std::as_const(keys)) {
        auto reading = move.from->read(key);
        const std::optional<QString> value = co_await reading;
        // A key that holds nothing in the source is not counted, and removeFromSources() never
        // deletes it.
        if (!value)
            continue;
        found << key;
        auto readingPrevious = move.to->read(key);
        const std::optional<QString> previous = co_await readingPrevious;
        // A kept or equal entry still counts as found, so it is deleted from the source later.
        if (previous && m_existing == Existing::keep)
            continue;
        if (previous == value)
            continue;
        // Recorded before writing: a write that fails half-way is undone too.
        written << Written{index, key, previous};
        auto writing = move.to->write(key, *value);
        co_await writing;
        auto readingBack = move.to->read(key);
        const std::optional<QString> stored = co_await readingBack;
        if (stored != value)
            throw Failure(
                QStringLiteral("The secret \"%1\" did not read back as written").arg(key));
    }
    // This is appended only after every key of the move succeeds, so m_found[i] always belongs to
    // m_moves[i].
    m_found << found;
}

QCoro::Task<> SecureStoreMigration::undo(const QList<Written> &written)
{
    // Undoing in reverse means a key written twice ends with its oldest previous value.
    for (auto it = written.crbegin(); it != written.crend(); ++it) {
        SecureStore *to = m_moves.at(it->move).to;
        try {
            if (it->previous) {
                auto restoring = to->write(it->key, *it->previous);
                co_await restoring;
            } else {
                auto removing = to->remove(it->key);
                co_await removing;
            }
        } catch (const std::exception &error) {
            // The old store still holds every secret; a copy left behind is harmless.
            qCWarning(lcStoreMove).noquote()
                << "cannot undo the copy of" << it->key << ":" << error.what();
        }
    }
}

QCoro::Task<> SecureStoreMigration::undoCopy()
{
    // Taking the list leaves m_written empty, so a second undoCopy() writes nothing.
    const QList<Written> written = std::exchange(m_written, {});
    m_found.clear();
    auto undoing = undo(written);
    co_await undoing;
}

QCoro::Task<> SecureStoreMigration::removeFromSources()
{
    // The first remove that fails ends the loop and propagates; entries already deleted stay
    // deleted.
    for (qsizetype index = 0; index < m_found.size(); ++index) {
        SecureStore *from = m_moves.at(index).from;
        for (const QString &key : std::as_const(m_found.at(index))) {
            auto removing = from->remove(key);
            co_await removing;
        }
    }
}

} // namespace corvane::core
