/*
 * Builds MySQL statement texts for listing databases and tables, describing a table's columns and
 * key, paging through rows, and inserting, updating or deleting one row. Table and column names
 * always pass through SqlText::identifier, and values through SqlText::valueLiteral or
 * SqlText::keyLiteral. Filter and order texts are added exactly as the caller gives them. Update
 * and remove find their row by every key column from primaryKeyColumns, touch at most one row, and
 * add a second statement that reports how many rows changed.
 */
#include "core/database/schema_statements.h"

#include "core/app/failure.h"

#include <QRegularExpression>
#include <QStringList>

namespace corvane::core {

namespace {

// Added after UPDATE and DELETE, so the same text runs a second statement whose result, in the
// column named affected, is the number of rows the write changed.
const QString affected = QStringLiteral(";\nSELECT ROW_COUNT() AS affected");

QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char('\n'));
}

// An empty filter or order counts as absent, so no bare " WHERE " or " ORDER BY " is ever written.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

QString SchemaStatements::showDatabases()
{
    return QStringLiteral("SHOW DATABASES");
}

QString SchemaStatements::selectDatabase()
{
    return QStringLiteral("SELECT DATABASE()");
}

QString SchemaStatements::createDatabase(const QString &name)
{
    return QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + SqlText::identifier(name);
}

QString SchemaStatements::tables()
{
    return lines({QStringLiteral("SELECT"),
                  QStringLiteral("TABLE_NAME,"),
                  QStringLiteral("COALESCE(TABLE_COMMENT, '') AS TABLE_COMMENT,"),
                  QStringLiteral("COALESCE(TABLE_ROWS,    0)  AS TABLE_ROWS,"),
                  QStringLiteral("COALESCE(DATA_LENGTH,   0)  AS DATA_LENGTH,"),
                  QStringLiteral("COALESCE(ENGINE,       '')  AS ENGINE"),
                  QStringLiteral("FROM information_schema.TABLES"),
                  QStringLiteral("WHERE TABLE_SCHEMA = DATABASE()"),
                  QStringLiteral("ORDER BY TABLE_NAME")});
}

QString SchemaStatements::describe(const QString &table)
{
    return QStringLiteral("DESCRIBE ") + SqlText::identifier(table);
}

QString SchemaStatements::fullColumns(const QString &table)
{
    return QStringLiteral("SHOW FULL COLUMNS FROM ") + SqlText::identifier(table);
}

QString SchemaStatements::primaryKey(const QString &table)
{
    // Returns at most one key column name, because of LIMIT 1. Use primaryKeyColumns when every
    // key column is needed.
    return lines({QStringLiteral("SELECT COLUMN_NAME"),
                  QStringLiteral("FROM information_schema.COLUMNS"),
                  QStringLiteral("WHERE TABLE_SCHEMA = DATABASE()"),
                  QStringLiteral("AND TABLE_NAME   = ") + SqlText::stringLiteral(table),
                  QStringLiteral("AND COLUMN_KEY   = 'PRI'"),
                  QStringLiteral("LIMIT 1")});
}

QString SchemaStatements::primaryKeyColumns(const QString &table)
{
    // Returns every key column with its data type, in table order. keyCondition needs each type to
    // write that column's literal.
    return lines({QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE"),
                  QStringLiteral("FROM information_schema.COLUMNS"),
                  QStringLiteral("WHERE TABLE_SCHEMA = DATABASE()"),
                  QStringLiteral("AND TABLE_NAME   = ") + SqlText::stringLiteral(table),
                  QStringLiteral("AND COLUMN_KEY   = 'PRI'"),
                  QStringLiteral("ORDER BY ORDINAL_POSITION")});
}

QString SchemaStatements::rowCount(const QString &table, const std::optional<QString> &filter)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + SqlText::identifier(table);
    // The filter is raw SQL and is added unquoted after WHERE.
    if (present(filter))
        sql += QStringLiteral(" WHERE ") + *filter;
    return sql;
}

QString SchemaStatements::selectList(const QList<ColumnType> &columns)
{
    // Matches a display width such as "(11)".
    static const QRegularExpression width(QStringLiteral("\\(\\d+\\)"));
    QStringList entries;
    for (const ColumnType &column : columns) {
        const QString name = column.name.trimmed();
        if (name.isEmpty())
            continue;
        // The lowered type is stripped to its base. For example, "INT(10) UNSIGNED ZEROFILL"
        // becomes "int", and "tinyint(1)" becomes "tinyint".
        const QString type = column.type.toLower().trimmed();
        QString base = type;
        base.remove(width);
        base.remove(QStringLiteral("unsigned"));
        base.remove(QStringLiteral("zerofill"));
        base = base.trimmed();
        const QString quoted = SqlText::identifier(name);
        // JSON is cast to CHAR so it arrives as text. The alias keeps the column's own name for
        // the caller.
        if (base == QLatin1String("json")) {
            entries.append(QStringLiteral("CAST(%1 AS CHAR) AS %1").arg(quoted));
        } else if (base == QLatin1String("bit")) {
            // BIT values are read back as plain unsigned numbers.
            entries.append(QStringLiteral("CAST(%1 AS UNSIGNED) AS %1").arg(quoted));
        } else if (base == QLatin1String("tinyint")) {
            // A signed tiny integer cast to UNSIGNED turns -5 into 18446744073709551611.
            const bool isUnsigned = type.contains(QLatin1String("unsigned"));
            entries.append(
                QStringLiteral("CAST(%1 AS %2) AS %1")
                    .arg(quoted,
                         isUnsigned ? QStringLiteral("UNSIGNED") : QStringLiteral("SIGNED")));
        } else {
            entries.append(quoted);
        }
    }
    // When no column has a non-blank name, the query falls back to selecting every column.
    return entries.isEmpty() ? QStringLiteral("*") : entries.join(QStringLiteral(", "));
}

QString SchemaStatements::selectPage(const QString &selectList,
                                     const QString &table,
                                     const std::optional<QString> &filter,
                                     const std::optional<QString> &order,
                                     int pageSize,
                                     int page)
{
    QString sql = QStringLiteral("SELECT ") + selectList + QStringLiteral(" FROM ")
                  + SqlText::identifier(table);
    if (present(filter))
        sql += QStringLiteral(" WHERE ") + *filter;
    if (present(order))
        sql += QStringLiteral(" ORDER BY ") + *order;
    // The offset is computed in 64 bits so that pageSize * page cannot overflow int. Page counts
    // from zero: pageSize 100 and page 3 give LIMIT 100 OFFSET 300.
    sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(pageSize).arg(qint64(pageSize) * page);
    return sql;
}

QString SchemaStatements::insert(const QString &table, const RecordValues &values)
{
    QStringList names;
    QStringList literals;
    // Names and literals are appended in the same step, so the nth name always lines up with the
    // nth value.
    for (const auto &[name, value] : values) {
        names.append(SqlText::identifier(name));
        literals.append(SqlText::valueLiteral(value));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(SqlText::identifier(table),
             names.join(QStringLiteral(", ")),
             literals.join(QStringLiteral(", ")));
}

QString SchemaStatements::keyCondition(const KeyColumns &key, const SqlRow &row)
{
    // An empty key throws rather than producing a WHERE clause that would match every row.
    if (key.isEmpty())
        throw Failure(QStringLiteral("The table has no primary key to find the row by"));
    QStringList conditions;
    for (const KeyColumn &column : key) {
        // A row without a value for any key column throws a Failure that names that column.
        if (!row.contains(column.name))
            throw Failure(
                QStringLiteral("The row has no value for the key column %1").arg(column.name));
        // Each key column adds one equality, typed by that column's data type. For a key (id,
        // lang) the result is the id equality, then " AND ", then the lang equality.
        conditions.append(SqlText::identifier(column.name) + QStringLiteral(" = ")
                          + SqlText::keyLiteral(column.dataType, row.value(column.name)));
    }
    return conditions.join(QStringLiteral(" AND "));
}

QString SchemaStatements::update(const QString &table,
                                 const RecordValues &values,
                                 const KeyColumns &key,
                                 const SqlRow &row)
{
    QStringList assignments;
    for (const auto &[name, value] : values)
        assignments.append(SqlText::identifier(name) + QStringLiteral(" = ")
                           + SqlText::valueLiteral(value));
    // keyCondition may throw before any text is returned. LIMIT 1 caps the change at one row even
    // when the condition matches more than one.
    return QStringLiteral("UPDATE ") + SqlText::identifier(table) + QStringLiteral(" SET ")
           + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
           + keyCondition(key, row) + QStringLiteral(" LIMIT 1") + affected;
}

QString SchemaStatements::remove(const QString &table, const KeyColumns &key, const SqlRow &row)
{
    // Deletes the same way update writes: one row found by every key column, followed by the row
    // count.
    return QStringLiteral("DELETE FROM ") + SqlText::identifier(table) + QStringLiteral(" WHERE ")
           + keyCondition(key, row) + QStringLiteral(" LIMIT 1") + affected;
}

} // namespace corvane::core
