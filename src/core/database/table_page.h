#pragma once

#include "core/database/sql_row.h"

#include <QList>
#include <QStringList>

namespace corvane::core {

// One page of a table's rows, with the columns in the order the server returned them (empty
// when there is no row).
struct TablePage
{
    QStringList columns;
    QList<SqlRow> rows;
};

} // namespace corvane::core
