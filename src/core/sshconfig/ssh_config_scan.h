#pragma once

#include "core/sshconfig/ssh_config_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::core {

// What reading the OpenSSH client configuration found: the hosts it offers, in the order of
// their Host lines, and a note for each line that was skipped ("line 12: bad port ...").
struct SshConfigScan
{
    QString path;
    bool fileFound = false;
    QList<SshConfigEntry> entries;
    QStringList notes;
};

} // namespace corvane::core
