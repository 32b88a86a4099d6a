#pragma once

#include <QObject>
#include <QString>

namespace corvane::core::ssh {

// Work that runs its own channels on a connection's session beside the worker's commands,
// shell and SFTP (port forwards). It lives on the worker's thread, hears after every round of
// packets and when the connection is lost, and is destroyed before the session.
class SessionTenant : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // After libssh processed what arrived: the moment to take up what its callbacks recorded.
    virtual void pumped() = 0;
    // The connection is gone; every channel of the session is dead.
    virtual void lost(const QString &reason) = 0;
};

} // namespace corvane::core::ssh
