#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::core {

class SecureStore;

// Moves the secrets from one kind of secure store to another (the vault file's sections to the
// keyring's services, or back) in two steps, so that the caller can switch stores in between:
// copy() writes every entry to its new store and reads each back; removeFromSources() then
// deletes them where they were. A copy that fails puts the new stores back as they were, and
// the old ones were never touched.
class SecureStoreMigration final
{
public:
    // What happens to an entry the new store already holds.
    enum class Existing {
        replace, // the old store's entry is the one in use
        keep,    // the new store's entry is the one in use; the old one is stale
    };

    struct Move
    {
        SecureStore *from = nullptr;
        SecureStore *to = nullptr;
        // Keys known to exist besides those the old store lists.
        QStringList knownKeys;
    };

    SecureStoreMigration(QList<Move> moves, Existing existing);

    // Fails with a Failure that names the entry that could not be moved.
    QCoro::Task<> copy();
    // Puts the new stores back as they were before copy(), when switching over fails after it.
    QCoro::Task<> undoCopy();
    // The entries found in the old stores by copy().
    QCoro::Task<> removeFromSources();

    // How many entries copy() found.
    qsizetype entryCount() const;

private:
    struct Written
    {
        qsizetype move = 0;
        QString key;
        std::optional<QString> previous;
    };

    QCoro::Task<> copyMove(qsizetype index, QList<Written> &written);
    QCoro::Task<> undo(const QList<Written> &written);

    QList<Move> m_moves;
    Existing m_existing;
    QList<QStringList> m_found;
    QList<Written> m_written;
};

} // namespace corvane::core
