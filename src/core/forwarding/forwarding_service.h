#pragma once

#include "core/forwarding/forward_status.h"
#include "core/records/port_forward.h"
#include "core/ssh/ssh_settings.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::core {

class Dialogs;
class SSHService;

namespace ssh {
class ForwardHub;
}

// The port forwards of one server. They run on an SSH connection of their own, opened when
// the first forward starts and closed when the last one stops, so that many busy forwarded
// connections never hold up a terminal on the same server. Each forward's state, connection
// counts and bytes moved are published through statusChanged.
class ForwardingService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForwardingService)

public:
    // Logs the given service in to the server (the stored record's connect sequence).
    using Connector = std::function<QCoro::Task<void>(SSHService &)>;

    ForwardingService(Dialogs &dialogs,
                      SshSettings settings,
                      Connector connector,
                      QObject *parent = nullptr);
    ~ForwardingService() override;

    int count() const { return int(m_entries.size()); }
    const PortForward &forward(int index) const;
    const ForwardStatus &status(int index) const;
    std::vector<PortForward> forwards() const;
    bool isAnyRunning() const;

    // Replaces the list; forwards that ran are stopped.
    QCoro::Task<void> setForwards(std::vector<PortForward> forwards);
    // Returns the new forward's index.
    int add(PortForward forward);
    QCoro::Task<void> remove(int index);

    // Starts the forward, connecting first when needed; returns the port it listens on. Throws
    // Failure with the reason ("Port 8080 on 127.0.0.1 is already in use", a refused listen, a
    // failed login), which the status keeps as well.
    QCoro::Task<quint16> start(int index);
    QCoro::Task<void> stop(int index);
    QCoro::Task<void> stopAll();

Q_SIGNALS:
    void statusChanged(int index);
    void forwardsChanged();
    // A connection through a running forward could not be made (a refused channel, a target
    // that does not answer); the forward goes on.
    void problemOccurred(int index, QString message);
    // A connection attempt ended, whichever way.
    void connectionSettled();

private:
    struct Entry
    {
        quint64 id = 0;
        PortForward forward;
        ForwardStatus status;
    };

    QCoro::Task<ssh::ForwardHub *> ensureHub();
    void watch(ssh::ForwardHub *hub, quint64 generation);
    int indexOf(quint64 id) const;
    void update(quint64 id, const std::function<void(ForwardStatus &)> &change);
    void onLost(const QString &reason);
    QCoro::Task<void> closeWhenIdle();

    Dialogs &m_dialogs;
    SshSettings m_settings;
    Connector m_connector;
    std::unique_ptr<SSHService> m_ssh;
    // Lives on the connection's worker thread; only touched there, through calls that first
    // check that the worker still holds its session (and with it the hub).
    ssh::ForwardHub *m_hub = nullptr;
    // Which connection a hub signal comes from; signals of an older one are dropped.
    quint64 m_generation = 0;
    bool m_connecting = false;
    std::vector<Entry> m_entries;
    quint64 m_nextId = 0;
};

} // namespace corvane::core
