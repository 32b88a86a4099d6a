/*
 * Resolves the data and documents folders from Qt's standard writable locations, and keeps the
 * known-hosts file inside the data folder.
 */
#include "app/app_paths.h"

#include <QStandardPaths>

namespace corvane::app {

AppPaths AppPaths::standard()
{
    return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)};
}

core::SshSettings AppPaths::sshSettings() const
{
    core::SshSettings settings;
    settings.knownHostsFile = dataDir + QStringLiteral("/known_hosts");
    return settings;
}

} // namespace corvane::app
