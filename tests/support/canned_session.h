#pragma once

#include "core/monitoring/monitoring_session.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

namespace corvane::test {

// A monitoring session that answers each command from a table instead of a server. Commands
// can be held back to show what runs at the same time, and the connection can be refused.
class CannedSession final : public QObject, public core::MonitoringSession
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CannedSession)

public:
    struct Reply
    {
        QString output;
        std::optional<QString> failure; // the command cannot be run at all
    };

    CannedSession() = default;

    QCoro::Task<void> connect(QString serverId) override;
    QCoro::Task<QString> executeCommand(QString command) override;
    QCoro::Task<void> disconnect() override;
    void setConnectionLostHandler(LossHandler handler) override;

    // The connection drops by itself: commands fail until the next connect, and the handler
    // hears of it.
    void dropConnection(const QString &reason
                        = QStringLiteral("The connection to the server was lost"));

    // Replies of a healthy server: the figures below, the interface eth0 and its counters.
    void answerLikeAServer();
    void setCounters(double rxBytes, double txBytes);
    void reply(const QString &command, const QString &output);
    void fail(const QString &command, const QString &message = QStringLiteral("channel refused"));

    // While holding, commands wait until release().
    void hold() { m_holding = true; }
    void release();
    int waiting() const { return m_waiting; }

    QHash<QString, Reply> replies; // an unknown command cannot be run
    QStringList commands;          // every command asked for, in order
    std::optional<QString> connectFailure;
    bool refuseLogin = false; // connecting fails as a server refusing the password would
    QStringList connectedTo;
    int disconnects = 0;
    bool connected = false;

Q_SIGNALS:
    void released();

private:
    LossHandler m_onLost;
    bool m_holding = false;
    int m_waiting = 0;
};

} // namespace corvane::test
