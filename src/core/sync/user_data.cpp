/*
 * Builds the backend's user-data request paths and the JSON items that mirrored records travel in.
 * Identifiers and type names are percent-encoded before they join a path. Shortcuts and script
 * templates are wrapped through item(), so every item has the same four keys.
 */
#include "core/sync/user_data.h"

#include <QUrl>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace corvane::core::userdata {

using json = nlohmann::ordered_json;

QString listPath(const QString &type)
{
    // For example, listPath("server") gives "/api/user-data?type=server", and a space in the type
    // would become "%20".
    return itemsPath + QStringLiteral("?type=")
           + QString::fromLatin1(QUrl::toPercentEncoding(type));
}

bool isLocalId(const QString &id)
{
    // The empty check is needed because all_of is true on an empty range. So "42" passes, while
    // "", "4a" and "-1" fail.
    return !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

QString itemPath(const QString &localId)
{
    // Encoded so that an identifier holding "/" or "?" cannot address another endpoint.
    return itemsPath + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(localId));
}

json item(const QString &type, const QString &name, json data, const QString &localId)
{
    return json{
        {"type", type.toStdString()},
        {"name", name.toStdString()},
        {"data", std::move(data)},
        {"localId", localId.toStdString()},
    };
}

json shortcutItem(const json &shortcut)
{
    const auto id = shortcut.find("id");
    // A missing or non-string "id" leaves localId empty rather than throwing.
    const QString localId = id != shortcut.end() && id->is_string()
                                ? QString::fromStdString(id->get<std::string>())
                                : QString();
    return item(scriptType, shortcutsName, shortcut, localId);
}

json scriptTemplateItem(const QString &templateId, json scriptTemplate)
{
    // The template's identifier names the item as well as its localId, so "42" becomes the name
    // "script_42".
    return item(
        scriptType, scriptTemplatePrefix + templateId, std::move(scriptTemplate), templateId);
}

} // namespace corvane::core::userdata
