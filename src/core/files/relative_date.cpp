#include "core/files/relative_date.h"

namespace corvane::core {

namespace {
constexpr qint64 minute = 60;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;
constexpr qint64 datedAfterDays = 7;
} // namespace

QString relativeDate(const QDateTime &modified, const QDateTime &now)
{
    // Integer division cuts toward zero, so a future time gives no whole unit at all.
    const qint64 seconds = modified.secsTo(now);
    const qint64 days = seconds / day;
    if (days > datedAfterDays) {
        const QDate date = modified.toLocalTime().date();
        return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
    }
    if (days >= 1)
        return QStringLiteral("%1d ago").arg(days);
    if (seconds / hour >= 1)
        return QStringLiteral("%1h ago").arg(seconds / hour);
    if (seconds < minute)
        return QStringLiteral("Just now");
    return QStringLiteral("%1m ago").arg(seconds / minute);
}

} // namespace corvane::core
