#pragma once

#include <chrono>

namespace corvane::core {

// How a connection finds out that its server stopped answering, as OpenSSH's
// ServerAliveInterval and ServerAliveCountMax: after `interval` without a word from the server
// a `keepalive@openssh.com` request goes out, and once `countMax` requests in a row went
// unanswered the connection counts as lost. A zero interval sends none.
struct KeepaliveSettings
{
    static constexpr std::chrono::seconds defaultInterval{30};
    static constexpr int defaultCountMax = 3;

    std::chrono::seconds interval = defaultInterval;
    int countMax = defaultCountMax;

    bool isEnabled() const { return interval.count() > 0 && countMax > 0; }
};

} // namespace corvane::core
