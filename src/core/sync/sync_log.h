#pragma once

#include <QLoggingCategory>

namespace corvane::core {

// Everything the backend mirror logs goes here: methods, paths and statuses only, never a
// header, a token or a record's body.
Q_DECLARE_LOGGING_CATEGORY(lcSync)

} // namespace corvane::core
