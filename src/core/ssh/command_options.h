#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

namespace corvane::core {

// Bounds for one remote command.
struct CommandOptions
{
    static constexpr qint64 defaultOutputLimit = qint64(16) * 1024 * 1024;

    // How long the command may run before it is ended and reported as timed out; 0 for no
    // limit.
    std::chrono::milliseconds timeout{0};
    // The most output bytes kept. The rest is still read, so that the command is not blocked
    // on a full channel and can finish, but dropped.
    qint64 outputLimit = defaultOutputLimit;
    // Written to the command's standard input before it is closed. Secrets go here rather
    // than on the command line, which every user of the server can read in its process list.
    QByteArray input;
    // Keeps standard error out of the output, in CommandResult::errorOutput, so that a
    // command's complaints cannot pass for its data.
    bool separateErrorOutput = false;
};

} // namespace corvane::core
