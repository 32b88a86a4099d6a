#pragma once

#include "core/database/key_column.h"
#include "core/database/sql_row.h"
#include "core/database/sql_text.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::core {

// The text of every statement the browser sends. Statements are sent exactly as written here,
// line feeds included.
class SchemaStatements final
{
public:
    // A column as the select list needs it: its name and its declared type ("tinyint(1)").
    struct ColumnType
    {
        QString name;
        QString type;
    };

    static QString showDatabases();
    static QString selectDatabase();
    static QString createDatabase(const QString &name);
    static QString tables();
    static QString describe(const QString &table);
    static QString fullColumns(const QString &table);
    // The first primary-key column the server lists.
    static QString primaryKey(const QString &table);
    // Every primary-key column with its DATA_TYPE, in the table's column order.
    static QString primaryKeyColumns(const QString &table);
    static QString rowCount(const QString &table, const std::optional<QString> &filter);
    // Each column by name; JSON through a cast to text and small integers through a cast to a
    // number, so that the client prints them readably. "*" when there are no columns.
    static QString selectList(const QList<ColumnType> &columns);
    static QString selectPage(const QString &selectList,
                              const QString &table,
                              const std::optional<QString> &filter,
                              const std::optional<QString> &order,
                              int pageSize,
                              int page);
    static QString insert(const QString &table, const RecordValues &values);
    // Changes at most the one row whose every key column holds what the row was read with, and
    // reports how many rows changed as the column "affected".
    static QString update(const QString &table,
                          const RecordValues &values,
                          const KeyColumns &key,
                          const SqlRow &row);
    static QString remove(const QString &table, const KeyColumns &key, const SqlRow &row);

private:
    static QString keyCondition(const KeyColumns &key, const SqlRow &row);
};

} // namespace corvane::core
