#pragma once

#include <QDateTime>
#include <QString>

namespace corvane::core {

// How long ago modified was, seen from now: "3d ago", "5h ago", "12m ago" or "Just now" within
// a week (whole units, cut down; a time in the future is "Just now"), else the date as
// month/day/year without leading zeros.
QString relativeDate(const QDateTime &modified, const QDateTime &now);

} // namespace corvane::core
