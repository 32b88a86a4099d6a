/*
 * Turns filter panel entries, search text and a sort column into SQL fragments. Names go through
 * SqlText::identifier, and typed values go through SqlText::doubleQuoted. A list of conditions is
 * joined with AND, and a search over columns is joined with OR.
 */
#include "core/database/table_filter.h"

#include "core/database/column_description.h"
#include "core/database/sql_text.h"

namespace corvane::core {

QString TableFilter::condition(const FilterCondition &condition)
{
    // The operator is inserted as it stands. For example, column a, operator "=" and value x give
    // `a` = "x".
    QString text = SqlText::identifier(condition.column) + QLatin1Char(' ') + condition.operator_;
    // The LIKE value is wrapped in %, so "bo" becomes "%bo%" and matches anywhere; a % the user
    // typed stays a wildcard. Operators that isNullTest accepts get no value at all.
    if (condition.operator_ == QLatin1String("LIKE")
        || condition.operator_ == QLatin1String("NOT LIKE"))
        text += QLatin1Char(' ')
                + SqlText::doubleQuoted(QLatin1Char('%') + condition.value + QLatin1Char('%'));
    else if (!FilterCondition::isNullTest(condition.operator_))
        text += QLatin1Char(' ') + SqlText::doubleQuoted(condition.value);
    return text;
}

QString TableFilter::conditions(const QList<FilterCondition> &conditions)
{
    QStringList texts;
    for (const FilterCondition &one : conditions)
        texts.append(condition(one));
    // An empty list gives an empty string.
    return texts.join(QStringLiteral(" AND "));
}

QString TableFilter::search(const QList<SqlRow> &columns, const QString &text)
{
    // One pattern is built once and shared by every column.
    const QString pattern = SqlText::doubleQuoted(QLatin1Char('%') + text + QLatin1Char('%'));
    QStringList texts;
    for (const SqlRow &row : columns) {
        const ColumnDescription column = ColumnDescription::fromRow(row);
        const QString name = SqlText::identifier(column.field);
        // A column whose declared type contains "json" is cast to CHAR before LIKE is applied.
        if (column.type.contains(QLatin1String("json"), Qt::CaseInsensitive))
            texts.append(QStringLiteral("CAST(") + name + QStringLiteral(" AS CHAR) LIKE ")
                         + pattern);
        else
            texts.append(name + QStringLiteral(" LIKE ") + pattern);
    }
    // A listing with no columns gives an empty string.
    return texts.join(QStringLiteral(" OR "));
}

QString TableFilter::order(const QString &column, bool ascending)
{
    // With no sort column the result is empty text rather than a bare direction.
    if (column.isEmpty())
        return {};
    return SqlText::identifier(column)
           + (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
}

} // namespace corvane::core
