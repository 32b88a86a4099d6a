#pragma once

#include <QLoggingCategory>

namespace corvane::core {

// Everything the SSH layer logs goes here. Nothing secret is ever logged: no password, key,
// passphrase or byte typed into a shell.
Q_DECLARE_LOGGING_CATEGORY(lcSsh)

} // namespace corvane::core
