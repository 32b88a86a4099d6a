#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace corvane::core {

class SqlValue;

// Column names with the values to write, in order.
using RecordValues = QList<std::pair<QString, QVariant>>;

// How names and values are written into statement text. Nothing is ever removed from a name:
// a table called user-data must be read and written as user-data, never as some other table.
class SqlText final
{
public:
    // `name`, with every backquote inside doubled.
    static QString identifier(const QString &name);
    // 'text', backslashes doubled and single quotes doubled. A doubled quote means a quote
    // whatever the server's sql_mode, where a backslash before it would not.
    static QString stringLiteral(const QString &text);
    // "text", backslashes doubled and a backslash before each double quote; the filter
    // conditions are written this way.
    static QString doubleQuoted(const QString &text);
    // A record value as SQL: NULL, 1/0, a number (a SqlNumber as typed), a quoted date-time, quoted
    // compact JSON for a map or list, else quoted text. Throws Failure for a number that is not
    // finite and for a SqlNumber that is not a number.
    static QString valueLiteral(const QVariant &value);
    // The value a key cell holds, written from what the server printed: binary and BIT keys
    // as the hexadecimal literal printed for them, every other key as quoted text, NULL for
    // a null cell.
    static QString keyLiteral(const QString &dataType, const SqlValue &cell);
};

} // namespace corvane::core
