#pragma once

#include <chrono>

namespace corvane::core {

// How long to wait before each attempt to reach a server again: the first wait, doubled after
// every failed attempt up to a ceiling that then repeats (1, 2, 4, 8, 16, 30, 30 ... seconds by
// default). A server back after a restart is found within a second or two, one that stays away
// is asked no more than twice a minute.
class ReconnectSchedule final
{
public:
    static constexpr std::chrono::seconds defaultFirst{1};
    static constexpr std::chrono::seconds defaultCeiling{30};

    explicit ReconnectSchedule(std::chrono::seconds first = defaultFirst,
                               std::chrono::seconds ceiling = defaultCeiling);

    // The wait before the next attempt; each call counts one more attempt.
    std::chrono::seconds next();
    // After a success the next loss starts again from the first wait.
    void reset();
    // How many waits were handed out since the last reset.
    int attempts() const { return m_attempts; }

private:
    std::chrono::seconds m_first;
    std::chrono::seconds m_ceiling;
    std::chrono::seconds m_upcoming;
    int m_attempts = 0;
};

} // namespace corvane::core
