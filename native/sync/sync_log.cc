/*
 * Writes diagnostic lines to standard error. The gated ones depend only on whether TEVRA_SYNC_LOG
 * exists, whatever its value.
 */
#include "native/sync/sync_log.h"

#include <cstdlib>

#include "native/base/log.h"

namespace kova {

bool sync_log_enabled() {
  static const bool enabled = std::getenv("TEVRA_SYNC_LOG") != nullptr;
  return enabled;
}

void sync_log(std::string_view line) {
  if (sync_log_enabled()) log_to_stderr(line);
}

void sync_log_always(std::string_view line) { log_to_stderr(line); }

}  // namespace kova
