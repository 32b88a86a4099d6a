#include "core/ssh/server_alive_monitor.h"

#include "core/ssh/ssh_log.h"

#include <libssh/server.h>

namespace corvane::core::ssh {

ServerAliveMonitor::ServerAliveMonitor(ssh_session session, int countMax)
    : m_session(session)
    , m_countMax(countMax)
{
    ssh_set_counters(m_session, nullptr, &m_counter);
}

ServerAliveMonitor::~ServerAliveMonitor()
{
    ssh_set_counters(m_session, nullptr, nullptr);
}

bool ServerAliveMonitor::tick()
{
    if (m_counter.in_packets != m_seenPackets) {
        m_seenPackets = m_counter.in_packets;
        m_unanswered = 0;
    }
    if (m_unanswered >= m_countMax)
        return false;
    sendRequest();
    ++m_unanswered;
    return true;
}

void ServerAliveMonitor::sendRequest()
{
    // In blocking mode libssh would wait here for the reply, stalling every channel of the
    // connection on a server that stopped; the reply shows in the counter by the next tick.
    ssh_set_blocking(m_session, 0);
    // libssh keeps the outcome of the last global request until the next one claims it; a
    // call that only claimed the previous reply sent nothing, so it is made once more. While
    // the previous request is still unanswered neither call sends: it remains the one out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint64_t sent = m_counter.out_packets;
        ssh_send_keepalive(m_session);
        if (m_counter.out_packets != sent)
            break;
    }
    ssh_set_blocking(m_session, 1);
    qCDebug(lcSsh) << "keep-alive request, unanswered so far:" << m_unanswered;
}

} // namespace corvane::core::ssh
