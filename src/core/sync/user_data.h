#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace corvane::core {

// The backend's "user-data" endpoints and the item every mirrored record travels in:
// {"type", "name", "data", "localId"}, in this key order.
namespace userdata {

inline const QString itemsPath = QStringLiteral("/api/user-data");
inline const QString deleteAllPath = QStringLiteral("/api/user-data/delete-all-by-user");

inline const QString serverType = QStringLiteral("server");
// Shortcuts and script templates share this type and are told apart by the item's name.
inline const QString scriptType = QStringLiteral("script");
inline const QString serversName = QStringLiteral("servers");
inline const QString shortcutsName = QStringLiteral("shortcuts");
inline const QString scriptTemplatePrefix = QStringLiteral("script_");

// Whether a record's identifier may name a backend request or a local file: decimal digits
// only, as identifiers made here are. Anything else could address another endpoint (such as
// "delete-all-by-user") or a path outside its folder.
bool isLocalId(const QString &id);

// GET path listing the items of one type.
QString listPath(const QString &type);
// DELETE path of the items mirrored from the local record with this identifier.
QString itemPath(const QString &localId);

nlohmann::ordered_json
item(const QString &type, const QString &name, nlohmann::ordered_json data, const QString &localId);

nlohmann::ordered_json shortcutItem(const nlohmann::ordered_json &shortcut);
nlohmann::ordered_json scriptTemplateItem(const QString &templateId,
                                          nlohmann::ordered_json scriptTemplate);

} // namespace userdata

} // namespace corvane::core
