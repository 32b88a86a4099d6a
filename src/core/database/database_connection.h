#pragma once

#include <QMetaType>
#include <QString>

namespace corvane::core {

// What the connection form submits: the MySQL server as the remote machine sees it.
struct DatabaseConnection
{
    QString host;
    int port = 3306;
    QString username;
    QString password;

    friend bool operator==(const DatabaseConnection &, const DatabaseConnection &) = default;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::DatabaseConnection)
