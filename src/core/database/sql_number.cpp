/*
 * Checks typed text against anchored patterns before a SqlNumber is written unquoted; each pattern
 * is compiled once, as a function-local static.
 */
#include "core/database/sql_number.h"

#include <QRegularExpression>

namespace corvane::core {

bool SqlNumber::isNumber(const QString &text)
{
    // Accepts "5", "5.", ".5" and "-1.2e+3"; rejects "." and "1e".
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return number.match(text).hasMatch();
}

bool SqlNumber::isInteger(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    return digits.match(text).hasMatch();
}

} // namespace corvane::core
