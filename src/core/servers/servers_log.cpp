/*
 * Defines the servers logging category named "corvane.servers".
 */
#include "core/servers/servers_log.h"

namespace corvane::core {

Q_LOGGING_CATEGORY(lcServers, "corvane.servers")

} // namespace corvane::core
