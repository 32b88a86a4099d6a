/*
 * Defines the logging category that the sampler's warnings go to.
 */
#include "core/monitoring/monitoring_log.h"

namespace corvane::core {

Q_LOGGING_CATEGORY(lcMonitoring, "corvane.monitoring")

} // namespace corvane::core
