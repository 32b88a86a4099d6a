/*
 * Keeps a row as two parallel lists, so the name at index i belongs to the value at index i.
 */
#include "core/database/sql_row.h"

namespace corvane::core {

void SqlRow::insert(const QString &column, SqlValue value)
{
    // Linear search by name; a repeated column overwrites in place, keeping both lists the same
    // length.
    const qsizetype index = m_columns.indexOf(column);
    if (index >= 0) {
        m_values[index] = std::move(value);
        return;
    }
    m_columns.append(column);
    m_values.append(std::move(value));
}

SqlValue SqlRow::value(const QString &column) const
{
    const qsizetype index = m_columns.indexOf(column);
    return index >= 0 ? m_values.at(index) : SqlValue();
}

} // namespace corvane::core
