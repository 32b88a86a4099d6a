#pragma once

#include "core/database/table_info.h"

#include <QString>
#include <QtGlobal>

namespace corvane::core {

// What the server's table listing says about one table.
struct TableSummary
{
    QString name;
    QString comment;
    qint64 rowCount = 0;
    qint64 dataLength = 0;
    QString engine;

    TableInfo info() const { return TableInfo{name, rowCount, dataLength}; }

    friend bool operator==(const TableSummary &, const TableSummary &) = default;
};

} // namespace corvane::core
