#pragma once

#include "core/database/filter_condition.h"
#include "core/database/sql_row.h"

#include <QList>
#include <QString>

namespace corvane::core {

// The WHERE and ORDER BY texts the browser builds from the filter panel, the search text and
// the sort column. Typed values are written as double-quoted literals; a "%" the user types
// keeps its LIKE meaning.
class TableFilter final
{
public:
    static QString condition(const FilterCondition &condition);
    // The conditions joined with AND, in the order they were added.
    static QString conditions(const QList<FilterCondition> &conditions);
    // The search text looked for in every column of a full column listing, joined with OR.
    static QString search(const QList<SqlRow> &columns, const QString &text);
    static QString order(const QString &column, bool ascending);
};

} // namespace corvane::core
