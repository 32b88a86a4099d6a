/*
 * Answers the Clock interface with Qt's current local time and milliseconds since the epoch.
 */
#include "core/app/system_clock.h"

namespace corvane::core {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::currentMSecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

std::shared_ptr<const Clock> SystemClock::orDefault(std::shared_ptr<const Clock> clock)
{
    // A null clock becomes a new SystemClock; a given clock passes through unchanged.
    return clock ? std::move(clock) : std::make_shared<SystemClock>();
}

} // namespace corvane::core
