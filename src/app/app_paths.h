#pragma once

#include "core/ssh/ssh_settings.h"

#include <QString>

namespace corvane::app {

// Where the program keeps its files.
struct AppPaths
{
    QString dataDir;      // the preference store, the known-hosts file and the vault file
    QString documentsDir; // "exports" and "backups" are made here
    // The keyring service of the credentials; the settings' service is named after it.
    QString keyringService = QStringLiteral("Corvane");

    static AppPaths standard();

    // Every SSH connection of the program remembers host keys in the same file.
    core::SshSettings sshSettings() const;
};

} // namespace corvane::app
