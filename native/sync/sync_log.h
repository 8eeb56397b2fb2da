// The mirror's diagnostic lines on standard error. Most are written only when TEVRA_SYNC_LOG
// is set (read once per process); what a user must hear of, such as an item that cannot be
// read, always.
#pragma once

#include <string_view>

namespace kova {

bool sync_log_enabled();
void sync_log(std::string_view line);
void sync_log_always(std::string_view line);

}  // namespace kova
