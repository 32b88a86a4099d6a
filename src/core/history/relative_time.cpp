/*
 * Picks the largest whole unit the elapsed seconds reach, rounding down: 5400 seconds gives "1h
 * ago".
 */
#include "core/history/relative_time.h"

namespace corvane::core {

QString relativeTime(const QDateTime &executedAt, const QDateTime &now)
{
    const qint64 seconds = executedAt.secsTo(now);
    if (seconds >= 24 * 3600)
        return QStringLiteral("%1d ago").arg(seconds / (24 * 3600));
    if (seconds >= 3600)
        return QStringLiteral("%1h ago").arg(seconds / 3600);
    // A future time gives negative seconds and lands here.
    if (seconds < 60)
        return QStringLiteral("just now");
    return QStringLiteral("%1m ago").arg(seconds / 60);
}

} // namespace corvane::core
