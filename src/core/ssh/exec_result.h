#pragma once

#include <QByteArray>

namespace corvane::core::ssh {

// A finished command as the worker hands it over: the output is still raw bytes, so that the
// caller decides how to read them.
struct ExecResult
{
    QByteArray output;
    QByteArray errorOutput; // only when standard error is kept apart
    int exitStatus = -1;
    bool truncated = false;
};

} // namespace corvane::core::ssh
