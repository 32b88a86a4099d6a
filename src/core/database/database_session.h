#pragma once

#include "core/ssh/command_options.h"
#include "core/ssh/command_result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace corvane::core {

// The remote end the database browser runs the mysql client on: one SSH connection to a
// stored server, on which commands run side by side, each on its own channel.
class DatabaseSession : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseSession)

public:
    using QObject::QObject;
    ~DatabaseSession() override = default;

    // Connects to the stored server. Throws Failure.
    virtual QCoro::Task<void> connect(QString serverId) = 0;
    virtual bool isConnected() const = 0;
    // Throws Failure when the command cannot be run or outlives the options' time-out; a
    // command that runs and fails reports it in its result.
    virtual QCoro::Task<CommandResult> runCommand(QString command, CommandOptions options) = 0;
    virtual QCoro::Task<void> disconnect() = 0;

Q_SIGNALS:
    // The connection is no longer usable: it dropped, or was closed.
    void connectionLost();
};

} // namespace corvane::core
