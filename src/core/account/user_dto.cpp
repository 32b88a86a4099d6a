/*
 * Reads the backend's user record from JSON and writes the part kept locally. The helpers treat a
 * missing key and a null value alike as absent. text() throws a Failure on a value of another
 * type, while integer() never throws and gives none for anything that does not parse. toStoredJson
 * leaves out the password and the access token.
 */
#include "core/account/user_dto.h"

#include "core/app/failure.h"

#include <nlohmann/json.hpp>

namespace corvane::core {

namespace {

using json = nlohmann::ordered_json;

std::optional<QString> text(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw Failure(QStringLiteral("User field \"%1\" is not text").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

std::optional<qint64> integer(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // A value that is not a string is parsed from its JSON dump, so true dumps as "true" and gives
    // none, like 42.0.
    const QString written = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                            : QString::fromStdString(it->dump());
    bool ok = false;
    const qint64 value = written.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

json nullable(const std::optional<QString> &value)
{
    // An absent value is written as JSON null, so every stored key is present.
    return value ? json(value->toStdString()) : json();
}

} // namespace

UserDTO UserDTO::fromJson(const json &object)
{
    if (!object.is_object())
        throw Failure(QStringLiteral("The user record is not an object"));
    UserDTO user;
    user.id = integer(object, "id");
    user.firstName = text(object, "firstName");
    user.lastName = text(object, "lastName");
    user.email = text(object, "email");
    user.phone = text(object, "phone");
    // An absent or null role becomes "USER", but a role of another type still throws inside
    // text().
    user.role = text(object, "role").value_or(QStringLiteral("USER"));
    user.avatarUrl = text(object, "avatarUrl");
    user.password = text(object, "password");
    user.accessToken = text(object, "accessToken");
    return user;
}

json UserDTO::toStoredJson() const
{
    // The object is ordered_json, so the keys are stored in the order written here.
    return json{{"id", id ? json(*id) : json()},
                {"firstName", nullable(firstName)},
                {"lastName", nullable(lastName)},
                {"email", nullable(email)},
                {"phone", nullable(phone)},
                {"role", role.toStdString()},
                {"avatarUrl", nullable(avatarUrl)}};
}

QString UserDTO::identity() const
{
    // The id wins whenever it is known, even when an e-mail address is also present.
    if (id)
        return QStringLiteral("id:%1").arg(*id);
    // Lowercased, so "A@x" and "a@x" give the same identity.
    if (email && !email->isEmpty())
        return QStringLiteral("email:") + email->toLower();
    return {};
}

} // namespace corvane::core
