#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::core {

// The platform's encrypted key-value store. Every operation fails with a Failure when the
// store cannot be reached; reading a key that holds nothing yields nullopt.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    virtual QCoro::Task<> removeAll() = 0;
    // The keys this store holds, as far as it can tell: what moving the secrets to another store
    // copies.
    virtual QCoro::Task<QStringList> keys() = 0;
};

} // namespace corvane::core
