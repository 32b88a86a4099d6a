#pragma once

#include "core/database/sql_row.h"
#include "core/database/sql_value.h"

#include <QList>
#include <QString>

namespace corvane::core {

// One column as the server's DESCRIBE (or full column listing) reports it.
struct ColumnDescription
{
    QString field;
    QString type;
    QString null; // "YES" or "NO"
    QString key;  // "PRI", "UNI", "MUL" or ""
    SqlValue defaultValue;
    QString extra;

    bool isNotNull() const { return null.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0; }

    // From a row of DESCRIBE or SHOW FULL COLUMNS: "" for an absent or null entry.
    static ColumnDescription fromRow(const SqlRow &row);

    friend bool operator==(const ColumnDescription &, const ColumnDescription &) = default;
};

using ColumnDescriptions = QList<ColumnDescription>;

} // namespace corvane::core
