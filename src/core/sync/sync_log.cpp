/*
 * Defines the "corvane.sync" logging category the backend mirror writes to.
 */
#include "core/sync/sync_log.h"

namespace corvane::core {

Q_LOGGING_CATEGORY(lcSync, "corvane.sync")

} // namespace corvane::core
