#pragma once

#include "core/sshconfig/ssh_config_scan.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace corvane::core {

// Reads the user's OpenSSH client configuration and the files it includes, and offers the
// hosts it names one by one (Host patterns without wildcards or negation), each with the
// values ssh would use: for every keyword the first value of any block that applies to the
// host, "Host *" blocks included; Match blocks are skipped. A line that cannot be used is
// skipped with a note, so a config that ssh would refuse still yields what it can.
class SshConfigReader final
{
public:
    SshConfigReader() = delete;

    struct Options
    {
        QString configPath; // the file read first
        QString sshDir;     // where Include paths that are not absolute lead
        QString homeDir;    // "~" and %d
        QString localUser;  // the default User and %u
        QString localHost;  // %l and %L
    };

    // As deep as ssh itself follows Include lines.
    static constexpr int maxIncludeDepth = 16;
    // Bigger files are not configuration and are skipped with a note.
    static constexpr qint64 largestFile = 4 * 1024 * 1024;

    // ~/.ssh/config of the user running the program.
    static Options forCurrentUser();

    // Blocks on the disk (the config, its includes, and the key files it names, which are
    // looked at so that the entries can say whether their keys are usable).
    static SshConfigScan read(const Options &options);
    // The same on a worker thread.
    static QCoro::Task<SshConfigScan> readLater(Options options);
};

} // namespace corvane::core
