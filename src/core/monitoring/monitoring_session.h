#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace corvane::core {

// The remote end the monitoring sampler talks to: one connection to a stored server on which
// shell commands run. Commands may run concurrently; each fails with a Failure when it cannot
// be run (not when it merely prints an error).
class MonitoringSession
{
public:
    virtual ~MonitoringSession() = default;

    virtual QCoro::Task<void> connect(QString serverId) = 0;
    // The command's standard output and standard error together.
    virtual QCoro::Task<QString> executeCommand(QString command) = 0;
    virtual QCoro::Task<void> disconnect() = 0;

    // Called with the reason whenever the connection drops by itself (the server went away,
    // the network changed), not when it is disconnected on purpose.
    using LossHandler = std::function<void(const QString &reason)>;
    virtual void setConnectionLostHandler(LossHandler handler) = 0;
};

} // namespace corvane::core
