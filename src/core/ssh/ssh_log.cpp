/*
 * Defines the logging category that all SSH layer messages go to.
 */
#include "core/ssh/ssh_log.h"

namespace corvane::core {

Q_LOGGING_CATEGORY(lcSsh, "corvane.ssh")

} // namespace corvane::core
