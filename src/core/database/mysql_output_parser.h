#pragma once

#include "core/database/sql_row.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane::core {

// Reads what the mysql client prints in batch mode: a header line of tab-separated column
// names, then one line per row. Inside names and values the client escapes tab, line feed,
// backslash and NUL; those are decoded after the split so that values round-trip.
class MySQLOutputParser final
{
public:
    // How an output of one column reads: as the single "value" of each row, untyped (the
    // listings of names and counts), or under its own name and typed like any other column
    // (a table's rows, which must keep their column whatever their number).
    enum class SingleColumn { value, named };

    // Columns in notNull are never typed null: whatever they print is their value.
    static QList<SqlRow> parseOutput(const QString &text,
                                     const QSet<QString> &notNull = {},
                                     SingleColumn singleColumn = SingleColumn::value);
    // Types one field as printed (escapes not yet decoded) in the named column.
    static SqlValue parseValue(const QString &column, const QString &field, bool notNull = false);
    static bool isBooleanColumn(const QString &column);
    static QString decodeEscapes(const QString &field);
    // JSON re-written with two spaces per level, members in their original order; nothing
    // when the text is not JSON.
    static std::optional<QString> reindentJson(const QString &text);
};

} // namespace corvane::core
