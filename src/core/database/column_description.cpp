/*
 * Turns a DESCRIBE-style result row into a ColumnDescription, accepting capitalised or lower-case
 * column names and mapping null or absent entries to empty text.
 */
#include "core/database/column_description.h"

namespace corvane::core {

namespace {

QString textOf(const SqlRow &row, const QString &upper, const QString &lower)
{
    // The capitalised key is preferred when present. A missing key or SQL NULL yields a null
    // QString.
    const SqlValue value = row.contains(upper) ? row.value(upper) : row.value(lower);
    return value.isNull() ? QString() : value.text();
}

} // namespace

ColumnDescription ColumnDescription::fromRow(const SqlRow &row)
{
    ColumnDescription column;
    column.field = textOf(row, QStringLiteral("Field"), QStringLiteral("field"));
    column.type = textOf(row, QStringLiteral("Type"), QStringLiteral("type"));
    column.null = textOf(row, QStringLiteral("Null"), QStringLiteral("null"));
    column.key = textOf(row, QStringLiteral("Key"), QStringLiteral("key"));
    // Default is read only under its capitalised name and is kept as the raw SqlValue, so a NULL
    // default stays distinguishable from an empty one.
    column.defaultValue = row.value(QStringLiteral("Default"));
    column.extra = textOf(row, QStringLiteral("Extra"), QStringLiteral("extra"));
    return column;
}

} // namespace corvane::core
