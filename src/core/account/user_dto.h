#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace corvane::core {

// The signed-in user as the backend describes it.
class UserDTO
{
public:
    std::optional<qint64> id;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> email;
    std::optional<QString> phone;
    QString role = QStringLiteral("USER");
    std::optional<QString> avatarUrl;
    // Accepted when the backend sends it; never stored or shown.
    std::optional<QString> password;
    std::optional<QString> accessToken;

    // "id" is read as the text form of its value parsed as a decimal integer, so 42 and "42"
    // give 42 while "abc" and 42.0 give none; "role" is "USER" when absent or null. Every text
    // key holds text or null: another type fails the read.
    static UserDTO fromJson(const nlohmann::ordered_json &json);
    // What is kept of the user in the local store: never the password nor the token.
    nlohmann::ordered_json toStoredJson() const;

    // Who the user is, to tell whether a sign-in is the same user as the last one: the id, or
    // the e-mail address without one; empty when neither is known.
    QString identity() const;

    bool operator==(const UserDTO &) const = default;
};

} // namespace corvane::core
