#pragma once

#include <QString>

#include <optional>

namespace corvane::core {

// Who the mysql client logs in as, and where, as seen from the remote machine.
struct MySQLLogin
{
    std::optional<QString> host; // "localhost" when unset
    std::optional<int> port;     // 3306 when unset
    QString username;
    QString password;
};

} // namespace corvane::core
