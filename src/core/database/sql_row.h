#pragma once

#include "core/database/sql_value.h"

#include <QList>
#include <QMetaType>
#include <QStringList>

namespace corvane::core {

// One result row: column names in the order of the output, each with its value.
class SqlRow final
{
public:
    // A column already present keeps its place and takes the new value.
    void insert(const QString &column, SqlValue value);

    const QStringList &columns() const { return m_columns; }
    qsizetype size() const { return m_columns.size(); }
    bool isEmpty() const { return m_columns.isEmpty(); }
    bool contains(const QString &column) const { return m_columns.contains(column); }
    // The column's value; a null value without text when there is no such column.
    SqlValue value(const QString &column) const;
    const SqlValue &at(qsizetype index) const { return m_values.at(index); }

    friend bool operator==(const SqlRow &a, const SqlRow &b)
    {
        return a.m_columns == b.m_columns && a.m_values == b.m_values;
    }

private:
    QStringList m_columns;
    QList<SqlValue> m_values;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::SqlRow)
