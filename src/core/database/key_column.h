#pragma once

#include <QList>
#include <QString>

namespace corvane::core {

// One column of a table's primary key, with the server's DATA_TYPE (such as "int" or
// "binary"), which decides how a key value is written back.
struct KeyColumn
{
    QString name;
    QString dataType;

    friend bool operator==(const KeyColumn &, const KeyColumn &) = default;
};

using KeyColumns = QList<KeyColumn>;

} // namespace corvane::core
