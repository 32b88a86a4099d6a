#pragma once

#include <QMetaType>
#include <QString>

namespace corvane::core {

// A number as the user typed it, written into a statement unquoted and unchanged. Going through
// a double would round a DECIMAL of many digits, and through an integer would drop the text's
// own form; the server reads the digits exactly as they stand.
struct SqlNumber
{
    QString text;

    // Whether the text is a plain decimal number: an optional sign, digits with at most one
    // point, and an optional exponent. Nothing else may reach a statement unquoted.
    static bool isNumber(const QString &text);
    static bool isInteger(const QString &text);

    friend bool operator==(const SqlNumber &, const SqlNumber &) = default;
};

} // namespace corvane::core

Q_DECLARE_METATYPE(corvane::core::SqlNumber)
