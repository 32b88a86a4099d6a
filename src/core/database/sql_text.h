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
    // A string literal that every sql_mode reads as the text itself: 'text' with single quotes
    // doubled, or, for text holding a backslash (which the default mode and
    // NO_BACKSLASH_ESCAPES read differently) or a control character other than tab and line
    // feed, its UTF-8 bytes as _utf8mb4 X'hex'.
    static QString stringLiteral(const QString &text);
    // The same with double quotes ("text", double quotes doubled); the filter conditions are
    // written this way.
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
