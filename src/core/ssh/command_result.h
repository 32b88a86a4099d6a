#pragma once

#include <QString>

namespace corvane::core {

// What a remote command left behind once it ended.
struct CommandResult
{
    // Standard output and standard error together, in arrival order, decoded as UTF-8 (only
    // standard output when the options keep errors apart). When
    // the command printed more than its limit allowed, the kept part ends with a line saying
    // where it was cut.
    QString output;
    // Standard error, when the options asked for it apart; then it is not in output. It
    // counts towards the same limit.
    QString errorOutput;
    // The command's exit status; -1 when the server reported none (the command was ended by a
    // signal, for example).
    int exitStatus = -1;
    bool truncated = false;
};

} // namespace corvane::core
