#pragma once

#include "core/records/server_model.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace corvane::core {

// Puts a generated script on a server, ready to run by its owner.
class ScriptUploader
{
public:
    virtual ~ScriptUploader() = default;

    // Connects to the server, writes content to path (readable, writable and executable by the
    // login user only, in a folder only that user can enter; "~/" names the user's home
    // folder), and disconnects on every path. `connected` runs once the connection
    // stands, before anything is written. Throws Failure; nothing of the file is left then.
    virtual QCoro::Task<>
    upload(ServerModel server, QString path, QByteArray content, std::function<void()> connected)
        = 0;
};

} // namespace corvane::core
