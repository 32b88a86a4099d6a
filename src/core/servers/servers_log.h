#pragma once

#include <QLoggingCategory>

namespace corvane::core {

// The server list's own log; record contents and secrets never go here.
Q_DECLARE_LOGGING_CATEGORY(lcServers)

} // namespace corvane::core
