/*
 * Defines the lcDatabase logging category, named corvane.database.
 */
#include "core/database/database_log.h"

namespace corvane::core {

Q_LOGGING_CATEGORY(lcDatabase, "corvane.database")

} // namespace corvane::core
