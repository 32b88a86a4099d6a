#pragma once

#include <QLoggingCategory>

namespace corvane::core {

// The sampler's log lines: failed passes and unreadable network counters.
Q_DECLARE_LOGGING_CATEGORY(lcMonitoring)

} // namespace corvane::core
