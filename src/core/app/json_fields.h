#pragma once

#include "core/app/iso_date_time.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Typed access to the fields of a record's JSON object, shared by every record type.
namespace corvane::core::jsonfields {

// Reads fields of one object; a missing required key or a value of the wrong type fails with
// a message naming the record kind and the key. Optional keys read absent and null as nullopt.
class Reader
{
public:
    Reader(const nlohmann::ordered_json &object, QString recordKind);

    QString requiredString(const char *key) const;
    IsoDateTime requiredDateTime(const char *key) const;
    std::optional<QString> optionalString(const char *key) const;
    std::optional<int> optionalInt(const char *key) const;
    std::optional<bool> optionalBool(const char *key) const;
    std::optional<IsoDateTime> optionalDateTime(const char *key) const;

private:
    const nlohmann::ordered_json *field(const char *key) const;
    [[noreturn]] void fail(const char *key, const char *problem) const;

    const nlohmann::ordered_json &m_object;
    QString m_recordKind;
};

// The text, or null.
nlohmann::ordered_json nullable(const std::optional<QString> &value);

inline QString toQString(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace corvane::core::jsonfields
