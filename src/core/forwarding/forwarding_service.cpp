/*
 * Keeps an ordered list of port forwards, each under a stable id, and runs them over one SSH
 * connection of their own. ensureHub creates that connection lazily, logs in through the connector
 * and adds a ForwardHub tenant on the connection's worker; closeWhenIdle tears it down once no
 * forward is running or starting. A generation counter is bumped on each new connection and on
 * each close, so hub and connectionLost signals from an older connection are dropped. Every status
 * change goes through update by id, because indices can shift while a coroutine awaits, and each
 * coroutine checks a QPointer after every await in case the service was destroyed.
 */
#include "core/forwarding/forwarding_service.h"

#include "core/app/failure.h"
#include "core/ssh/forward_hub.h"
#include "core/ssh/ssh_connection.h"
#include "core/ssh/ssh_service.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QPointer>

// Every awaited value below is named first: GCC 12 destroys the temporaries of an expression
// that contains co_await twice.

namespace corvane::core {

using ssh::ForwardHub;
using ssh::SshWorker;
using State = ForwardStatus::State;

namespace {

// Reported when the service or its connection went away while a call was awaiting.
const QString closedText = QStringLiteral("The connection was closed");

QString messageOf(const std::exception &error)
{
    // A Failure carries its own message, which is preferred over what().
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->message();
    return QString::fromUtf8(error.what());
}

} // namespace

ForwardingService::ForwardingService(Dialogs &dialogs,
                                     SshSettings settings,
                                     Connector connector,
                                     QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_settings(std::move(settings))
    , m_connector(std::move(connector))
{}

ForwardingService::~ForwardingService() = default;

const PortForward &ForwardingService::forward(int index) const
{
    // at() throws std::out_of_range on a bad index instead of reading past the end.
    return m_entries.at(size_t(index)).forward;
}

const ForwardStatus &ForwardingService::status(int index) const
{
    return m_entries.at(size_t(index)).status;
}

std::vector<PortForward> ForwardingService::forwards() const
{
    std::vector<PortForward> list;
    list.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        list.push_back(entry.forward);
    return list;
}

bool ForwardingService::isAnyRunning() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry &entry) {
        // Starting counts as busy, so closeWhenIdle never closes the connection that a start is
        // still waiting on.
        return entry.status.state == State::running || entry.status.state == State::starting;
    });
}

int ForwardingService::indexOf(quint64 id) const
{
    // Ids stay valid across awaits where indices do not; -1 means the entry was removed meanwhile.
    for (size_t index = 0; index < m_entries.size(); ++index) {
        if (m_entries[index].id == id)
            return int(index);
    }
    return -1;
}

void ForwardingService::update(quint64 id, const std::function<void(ForwardStatus &)> &change)
{
    const int index = indexOf(id);
    // A change for a forward that is gone, such as a hub signal carrying an old id, is dropped
    // silently.
    if (index < 0)
        return;
    change(m_entries[size_t(index)].status);
    Q_EMIT statusChanged(index);
}

QCoro::Task<void> ForwardingService::setForwards(std::vector<PortForward> forwards)
{
    QPointer<ForwardingService> self(this);
    // Running forwards are stopped before the list is cleared, so no hub keeps serving an entry
    // that no longer exists.
    auto stopping = stopAll();
    co_await stopping;
    if (!self)
        co_return;
    m_entries.clear();
    // Fresh ids are given out, so late signals that carry the old ids match nothing; ids start at
    // 1, because of the pre-increment.
    for (PortForward &forward : forwards)
        m_entries.push_back({++m_nextId, std::move(forward), {}});
    Q_EMIT forwardsChanged();
}

int ForwardingService::add(PortForward forward)
{
    m_entries.push_back({++m_nextId, std::move(forward), {}});
    Q_EMIT forwardsChanged();
    return count() - 1;
}

QCoro::Task<void> ForwardingService::remove(int index)
{
    QPointer<ForwardingService> self(this);
    // The id is taken before the await, because other removals can shift the index meanwhile.
    const quint64 id = m_entries.at(size_t(index)).id;
    auto stopping = stop(index);
    co_await stopping;
    if (!self)
        co_return;
    // Looked up again: if an earlier entry was removed during the stop, index 3 has become 2.
    const int now = indexOf(id);
    if (now < 0)
        co_return;
    m_entries.erase(m_entries.begin() + now);
    Q_EMIT forwardsChanged();
}

QCoro::Task<ForwardHub *> ForwardingService::ensureHub()
{
    QPointer<ForwardingService> self(this);
    // A loop, not a single wait: once one attempt settles, another waiter may already have begun a
    // new one.
    while (m_connecting) {
        auto settled = qCoro(this, &ForwardingService::connectionSettled);
        co_await settled;
        if (!self)
            throw Failure(closedText);
    }
    if (m_hub && m_ssh && m_ssh->isConnected())
        co_return m_hub;

    m_connecting = true;
    // The new generation makes handlers wired to the previous connection ignore what it still
    // sends.
    const quint64 generation = ++m_generation;
    // Any old hub belonged to the previous worker and must not be used with the new connection.
    m_hub = nullptr;
    m_ssh = std::make_unique<SSHService>(m_dialogs, m_settings);
    SSHService *ssh = m_ssh.get();
    connect(ssh, &SSHService::connectionLost, this, [this, generation](const QString &reason) {
        // A loss reported by a replaced service must not fail forwards that now run on the new
        // one.
        if (generation == m_generation)
            onLost(reason);
    });
    QString failure;
    ForwardHub *hub = nullptr;
    try {
        auto connecting = m_connector(*ssh);
        co_await connecting;
        if (!self)
            throw Failure(closedText);
        std::shared_ptr<ssh::SshConnection> connection = ssh->connection();
        if (!connection)
            throw Failure(closedText);
        // Runs on the worker thread; the worker owns the hub made from its session, and only the
        // pointer comes back.
        QFuture<ForwardHub *> adding = connection->call<ForwardHub *>([](SshWorker &worker) {
            return static_cast<ForwardHub *>(&worker.addTenant(
                [](ssh_session session) { return std::make_unique<ForwardHub>(session); }));
        });
        hub = co_await adding;
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (!self)
        throw Failure(closedText);
    // Cleared before connectionSettled is emitted, so the waiters in the loop above see that no
    // attempt is in progress.
    m_connecting = false;
    // The hub is kept only when it came from the latest connection. After a failure m_ssh stays
    // set but unconnected, and the next call replaces it.
    if (failure.isEmpty() && generation == m_generation) {
        m_hub = hub;
        watch(hub, generation);
    }
    // Emitted whether the attempt worked or not, so every waiter wakes and checks again.
    Q_EMIT connectionSettled();
    if (!failure.isEmpty())
        throw Failure(failure);
    co_return hub;
}

void ForwardingService::watch(ForwardHub *hub, quint64 generation)
{
    connect(hub,
            &ForwardHub::trafficChanged,
            this,
            [this, generation](quint64 id, int open, int total, qint64 sent, qint64 received) {
                if (generation != m_generation)
                    return;
                update(id, [&](ForwardStatus &status) {
                    status.openConnections = open;
                    status.totalConnections = total;
                    status.bytesSent = sent;
                    status.bytesReceived = received;
                });
            });
    connect(
        hub, &ForwardHub::problem, this, [this, generation](quint64 id, const QString &message) {
            // The index is needed for problemOccurred, and a missing entry means there is nothing
            // to report.
            const int index = indexOf(id);
            if (generation != m_generation || index < 0)
                return;
            update(id, [&](ForwardStatus &status) { status.message = message; });
            Q_EMIT problemOccurred(index, message);
        });
    connect(hub, &ForwardHub::ended, this, [this, generation](quint64 id, const QString &reason) {
        if (generation != m_generation)
            return;
        // Only this forward ends; the others on the hub keep running.
        update(id, [&](ForwardStatus &status) {
            status.state = State::failed;
            status.openConnections = 0;
            status.message = reason;
        });
    });
}

void ForwardingService::onLost(const QString &reason)
{
    // Clearing the hub makes stop skip the worker call; the stale m_ssh is replaced by ensureHub,
    // which checks isConnected.
    m_hub = nullptr;
    for (const Entry &entry : m_entries) {
        if (entry.status.state != State::running && entry.status.state != State::starting)
            continue;
        update(entry.id, [&](ForwardStatus &status) {
            status.state = State::failed;
            status.openConnections = 0;
            status.message = reason;
        });
    }
}

QCoro::Task<quint16> ForwardingService::start(int index)
{
    QPointer<ForwardingService> self(this);
    const Entry &entry = m_entries.at(size_t(index));
    const quint64 id = entry.id;
    // The forward is copied and the reference is used only before the first await, since the
    // vector can reallocate meanwhile.
    const PortForward forward = entry.forward;
    if (entry.status.state == State::running)
        co_return entry.status.port;
    // A forward whose settings are invalid fails without any connection being opened.
    if (const QString problem = forward.problem(); !problem.isEmpty()) {
        update(id, [&](ForwardStatus &status) {
            status.state = State::failed;
            status.message = problem;
        });
        throw Failure(problem);
    }
    update(id, [](ForwardStatus &status) {
        // Resets the port, counts and message left over from an earlier run.
        status = {};
        status.state = State::starting;
    });
    QString failure;
    quint16 port = 0;
    try {
        auto connecting = ensureHub();
        ForwardHub *hub = co_await connecting;
        if (!self)
            throw Failure(closedText);
        // m_ssh may have been closed or replaced during the await.
        std::shared_ptr<ssh::SshConnection> connection = m_ssh ? m_ssh->connection() : nullptr;
        if (!connection)
            throw Failure(closedText);
        // The hub lives as long as the worker's session: a usable worker still holds it.
        QFuture<quint16> starting
            = connection->call<quint16>([hub, id, forward](SshWorker &worker) {
                  // Throws if the worker lost its session, so the hub pointer is never used after
                  // the hub has gone.
                  worker.requireUsable();
                  return hub->start(id, forward);
              });
        port = co_await starting;
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    if (!self)
        throw Failure(failure.isEmpty() ? closedText : failure);
    if (!failure.isEmpty()) {
        update(id, [&](ForwardStatus &status) {
            status.state = State::failed;
            status.message = failure;
        });
        // A failed start, such as a refused login, leaves nothing busy, so the connection opened
        // for it is closed.
        auto closing = closeWhenIdle();
        co_await closing;
        throw Failure(failure);
    }
    update(id, [&](ForwardStatus &status) {
        // A stop that came meanwhile wins.
        if (status.state != State::starting)
            return;
        status.state = State::running;
        status.port = port;
        status.message.clear();
    });
    co_return port;
}

QCoro::Task<void> ForwardingService::stop(int index)
{
    QPointer<ForwardingService> self(this);
    const Entry &entry = m_entries.at(size_t(index));
    const quint64 id = entry.id;
    // Read before update sets stopped below.
    const bool wasActive
        = entry.status.state == State::running || entry.status.state == State::starting;
    // Stopped is set before any await, so a start still in flight sees it and does not mark the
    // forward running.
    update(id, [](ForwardStatus &status) {
        status.state = State::stopped;
        status.openConnections = 0;
        status.port = 0;
    });
    std::shared_ptr<ssh::SshConnection> connection = m_ssh ? m_ssh->connection() : nullptr;
    // After a loss m_hub is null and the forward is already gone on the server side, so there is
    // nothing to ask the worker.
    if (wasActive && connection && m_hub) {
        ForwardHub *hub = m_hub;
        QFuture<void> stopping = connection->call<void>([hub, id](SshWorker &worker) {
            worker.requireUsable();
            hub->stop(id);
        });
        try {
            co_await stopping;
        } catch (const Failure &) {
            // A connection that went meanwhile took the forward with it.
        }
        if (!self)
            co_return;
    }
    // Each stop offers to close; the connection goes once the last busy forward has stopped.
    auto closing = closeWhenIdle();
    co_await closing;
}

QCoro::Task<void> ForwardingService::stopAll()
{
    QPointer<ForwardingService> self(this);
    // Stops one at a time, reading count() again on each pass, since stop does not remove entries.
    for (int index = 0; index < count(); ++index) {
        auto stopping = stop(index);
        co_await stopping;
        if (!self)
            co_return;
    }
}

// The connection is kept only while a forward needs it.
QCoro::Task<void> ForwardingService::closeWhenIdle()
{
    // Skipped while a start is connecting, so the connection it is waiting on is not closed under
    // it.
    if (isAnyRunning() || m_connecting || !m_ssh)
        co_return;
    // Late signals from the hub being closed, and its connectionLost, now fall under an old
    // generation and are ignored.
    ++m_generation;
    m_hub = nullptr;
    // m_ssh is cleared at once, so a start arriving during the disconnect builds a new connection;
    // the local keeps the old one alive until it is closed.
    std::unique_ptr<SSHService> ssh = std::move(m_ssh);
    auto closing = ssh->disconnect();
    co_await closing;
}

} // namespace corvane::core
