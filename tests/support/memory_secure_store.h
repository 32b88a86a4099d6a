#pragma once

#include "core/storage/secure_store.h"

#include <QMap>
#include <QStringList>

namespace corvane::test {

// An in-memory secure store; `failing` makes every operation fail like an absent keyring, and
// a write to a key in `refusedWrites` fails alone.
class MemorySecureStore final : public core::SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> removeAll() override;

    QMap<QString, QString> entries;
    bool failing = false;
    QStringList refusedWrites;

private:
    void failIfAsked() const;
};

} // namespace corvane::test
