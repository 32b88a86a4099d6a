#pragma once

#include "core/app/clock.h"
#include "core/storage/secret_bytes.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane::core {

class Dialogs;

// Corvane's own file of saved passwords, for machines where no keyring answers. The file holds
// a JSON object of sections (one per secure store sharing it), encrypted with XChaCha20-Poly1305
// under a key derived from the user's master password with Argon2id. The master password is
// asked for once per run, on the first operation that needs the vault.
class VaultFile final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VaultFile)

public:
    // The work of deriving the key from the master password. A vault stores the cost it was
    // made with and is always opened with that.
    struct KdfCost
    {
        quint64 opsLimit = 0;
        quint64 memLimit = 0;

        // What new vaults are made with.
        static KdfCost standard();
        // The cheapest the library allows: for tests, which make many vaults.
        static KdfCost minimal();
    };

    VaultFile(QString path,
              Dialogs &dialogs,
              KdfCost cost = KdfCost::standard(),
              std::shared_ptr<const Clock> clock = {},
              QObject *parent = nullptr);
    ~VaultFile() override;

    const QString &path() const { return m_path; }
    bool isUnlocked() const { return m_state == State::unlocked; }

    // Each operation unlocks the vault first. They fail with a Failure when the user declined to
    // give the master password in this run, or when the file cannot be read or written.
    QCoro::Task<std::optional<QString>> read(QString section, QString key);
    QCoro::Task<> write(QString section, QString key, QString value);
    QCoro::Task<> remove(QString section, QString key);
    QCoro::Task<> removeSection(QString section);
    QCoro::Task<QStringList> keys(QString section);

Q_SIGNALS:
    // An unlock attempt ended, whichever way; operations that waited for it go on.
    void unlockEnded();

private:
    enum class State { locked, unlocking, unlocked, declined };

    QCoro::Task<> ensureUnlocked();
    // False when the user cancelled.
    QCoro::Task<bool> unlock();
    QCoro::Task<std::shared_ptr<SecretBytes>>
    deriveKey(QString password, QByteArray salt, KdfCost cost);
    QString setAside();
    // Writes the sections and makes them the current ones once they are on disk.
    void save(const QJsonObject &sections);

    QString m_path;
    Dialogs &m_dialogs;
    KdfCost m_newCost;
    std::shared_ptr<const Clock> m_clock;
    State m_state = State::locked;

    // Known once unlocked.
    std::shared_ptr<SecretBytes> m_key;
    QByteArray m_salt;
    KdfCost m_cost;
    QJsonObject m_sections;
};

} // namespace corvane::core
