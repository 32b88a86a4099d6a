#pragma once

#include <libssh/libssh.h>

namespace corvane::core::ssh {

// Tells a server that answers from one that stopped, by `keepalive@openssh.com` requests and
// the session's packet counters: any packet from the server since the last tick shows it
// alive. Lives on the worker thread with its session and must go before the session does.
class ServerAliveMonitor final
{
public:
    ServerAliveMonitor(ssh_session session, int countMax);
    ~ServerAliveMonitor();
    ServerAliveMonitor(const ServerAliveMonitor &) = delete;
    ServerAliveMonitor &operator=(const ServerAliveMonitor &) = delete;

    // Called once per interval: sends the next request, or returns false once `countMax`
    // requests in a row went unanswered.
    bool tick();

private:
    void sendRequest();

    ssh_session m_session;
    int m_countMax;
    ssh_counter_struct m_counter{};
    uint64_t m_seenPackets = 0;
    int m_unanswered = 0;
};

} // namespace corvane::core::ssh
