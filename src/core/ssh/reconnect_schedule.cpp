/*
 * Hands out reconnect waits that double from a first wait up to a ceiling, and counts them.
 */
#include "core/ssh/reconnect_schedule.h"

#include <algorithm>

namespace corvane::core {

// Both limits are clamped in declaration order, so (0 s, 0 s) gives waits of 1 s forever.
ReconnectSchedule::ReconnectSchedule(std::chrono::seconds first, std::chrono::seconds ceiling)
    : m_first(std::max(first, std::chrono::seconds(1)))
    , m_ceiling(std::max(ceiling, m_first))
    , m_upcoming(m_first)
{}

std::chrono::seconds ReconnectSchedule::next()
{
    const std::chrono::seconds wait = m_upcoming;
    m_upcoming = std::min(m_upcoming * 2, m_ceiling);
    ++m_attempts;
    return wait;
}

void ReconnectSchedule::reset()
{
    m_upcoming = m_first;
    m_attempts = 0;
}

} // namespace corvane::core
