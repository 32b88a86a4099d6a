/*
 * Reads typed fields out of a record's JSON object and turns optional text into JSON. A Reader is
 * bound to one object, which the constructor checks is really an object, and it keeps only a
 * reference, so that object must outlive it. Every getter goes through field(), which treats an
 * absent key and a null value alike. Any wrong type or range ends in fail(), which throws a
 * Failure naming the record kind and the key. The required getters are the optional ones plus a
 * failure when the key is missing.
 */
#include "core/app/json_fields.h"

#include "core/app/failure.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace corvane::core::jsonfields {

using json = nlohmann::ordered_json;

json nullable(const std::optional<QString> &value)
{
    // An empty optional becomes JSON null rather than an empty string, so reading it back gives
    // nullopt again.
    return value ? json(value->toStdString()) : json(nullptr);
}

Reader::Reader(const json &object, QString recordKind)
    : m_object(object)
    , m_recordKind(std::move(recordKind))
{
    if (!m_object.is_object())
        throw Failure(QStringLiteral("Invalid %1 record: not an object").arg(m_recordKind));
}

const json *Reader::field(const char *key) const
{
    const auto it = m_object.find(key);
    // Absent and null both come back as nullptr, so callers cannot tell a missing key from an
    // explicit null.
    if (it == m_object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void Reader::fail(const char *key, const char *problem) const
{
    // For kind "server", key "port" and problem "is not a whole number", the message reads:
    // Invalid server record: "port" is not a whole number.
    throw Failure(QStringLiteral("Invalid %1 record: \"%2\" %3")
                      .arg(m_recordKind, QString::fromLatin1(key), QString::fromLatin1(problem)));
}

QString Reader::requiredString(const char *key) const
{
    const auto value = optionalString(key);
    // fail() never returns, so the dereference below runs only when a value exists.
    if (!value)
        fail(key, "is missing");
    return *value;
}

IsoDateTime Reader::requiredDateTime(const char *key) const
{
    const auto value = optionalDateTime(key);
    if (!value)
        fail(key, "is missing");
    return *value;
}

std::optional<QString> Reader::optionalString(const char *key) const
{
    const json *value = field(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, "is not text");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<int> Reader::optionalInt(const char *key) const
{
    const json *value = field(key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        fail(key, "is not a whole number");
    const auto number = value->get<long long>();
    // Read as long long first so a too-large number is caught rather than cut off: with a 32-bit
    // int, 3000000000 fails as out of range.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        fail(key, "is out of range");
    return static_cast<int>(number);
}

std::optional<bool> Reader::optionalBool(const char *key) const
{
    const json *value = field(key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        fail(key, "is not true or false");
    return value->get<bool>();
}

std::optional<IsoDateTime> Reader::optionalDateTime(const char *key) const
{
    // A date and time is stored as text, so a non-string value fails with "is not text" before any
    // date parsing.
    const auto text = optionalString(key);
    if (!text)
        return std::nullopt;
    auto parsed = IsoDateTime::parse(*text);
    if (!parsed)
        fail(key, "is not a date and time");
    return parsed;
}

} // namespace corvane::core::jsonfields
