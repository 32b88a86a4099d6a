#pragma once

#include <QLoggingCategory>

namespace corvane::core {

// The database browser's log lines: the commands run (never a password), parse results and
// failures.
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

} // namespace corvane::core
