#include "native/app/app_core.h"

#include "native/app/store_commands.h"

namespace kova {

void register_core_commands(AppCore& core) { register_store_commands(core.registry); }

}  // namespace kova
