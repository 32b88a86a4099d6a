/*
 * Route names the app navigates by, each a fixed string shared across the code so no caller spells
 * a path by hand.
 */
#pragma once

#include <QString>

namespace corvane::core::routes {

// The named routes, in the order of the route table.
inline const QString login = QStringLiteral("/login");
inline const QString splash = QStringLiteral("/splash");
inline const QString home = QStringLiteral("/home");
inline const QString addServer = QStringLiteral("/add-server");
inline const QString editServer = QStringLiteral("/edit-server");
// The four per-server routes end in a ":serverId" segment that the other routes lack.
inline const QString terminal = QStringLiteral("/terminal/:serverId");
inline const QString fileManager = QStringLiteral("/file-manager/:serverId");
inline const QString database = QStringLiteral("/database/:serverId");
inline const QString monitoring = QStringLiteral("/monitoring/:serverId");
inline const QString shortcuts = QStringLiteral("/shortcuts");
inline const QString history = QStringLiteral("/history");
inline const QString scripts = QStringLiteral("/scripts");
inline const QString settings = QStringLiteral("/settings");

} // namespace corvane::core::routes
