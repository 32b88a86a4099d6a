#include "core/database/sql_value.h"

namespace corvane::core {

// A default SqlValue holds std::monostate, so only the text is set and kind() reports null, e.g. a
// NULL printed as "NULL".
SqlValue SqlValue::null(QString text)
{
    SqlValue value;
    value.m_text = std::move(text);
    return value;
}

SqlValue SqlValue::boolean(bool value, QString text)
{
    SqlValue result;
    result.m_value = value;
    result.m_text = std::move(text);
    return result;
}

SqlValue SqlValue::integer(qint64 value, QString text)
{
    SqlValue result;
    result.m_value = value;
    result.m_text = std::move(text);
    return result;
}

SqlValue SqlValue::string(QString value, QString text)
{
    SqlValue result;
    result.m_value = std::move(value);
    result.m_text = std::move(text);
    return result;
}

// The text is copied before the value is moved, so both fields end up holding the same string.
SqlValue SqlValue::string(QString value)
{
    QString text = value;
    return string(std::move(value), std::move(text));
}

// Only a boolean or an integer can give true; a string, even "1", and null give false.
bool SqlValue::toBool() const
{
    if (const auto *flag = std::get_if<bool>(&m_value))
        return *flag;
    if (const auto *number = std::get_if<qint64>(&m_value))
        return *number != 0;
    return false;
}

qint64 SqlValue::toInteger() const
{
    if (const auto *number = std::get_if<qint64>(&m_value))
        return *number;
    if (const auto *flag = std::get_if<bool>(&m_value))
        return *flag ? 1 : 0;
    // A string is parsed with QString::toLongLong, which yields 0 for text that is not a whole
    // number, such as "12a".
    if (const auto *string = std::get_if<QString>(&m_value))
        return string->toLongLong();
    return 0;
}

QString SqlValue::toString() const
{
    // kind() casts the variant's index to Kind, so the enum's order must stay monostate, bool,
    // qint64, QString to match the variant's alternatives.
    switch (kind()) {
    case Kind::null:
        return {};
    case Kind::boolean:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::integer:
        return QString::number(toInteger());
    case Kind::string:
        return std::get<QString>(m_value);
    }
    return {};
}

} // namespace corvane::core
