#pragma once

#include "core/storage/secure_store.h"

#include <QMap>
#include <QStringList>

namespace corvane::test {

// An in-memory secure store; `failing` makes every operation fail like an absent keyring, a
// write to a key in `refusedWrites` fails alone, and one to a key in `garbledWrites` keeps
// other text than it was given.
class MemorySecureStore final : public core::SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> removeAll() override;
    QCoro::Task<QStringList> keys() override;

    QMap<QString, QString> entries;
    bool failing = false;
    QStringList refusedWrites;
    QStringList garbledWrites;

private:
    void failIfAsked() const;
};

} // namespace corvane::test
