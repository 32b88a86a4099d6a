#pragma once

#include <QDateTime>
#include <QString>

namespace corvane::core {

// How long before now a command ran, in whole units cut down: "2d ago", "5h ago", "12m ago",
// or "just now" under a minute and for a time in the future.
QString relativeTime(const QDateTime &executedAt, const QDateTime &now);

} // namespace corvane::core
