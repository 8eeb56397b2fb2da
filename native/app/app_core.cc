#include "native/app/app_core.h"

#include "native/app/autostart.h"
#include "native/app/store_commands.h"

namespace kova {

void register_core_commands(AppCore& core) {
  register_store_commands(core.registry, &core.bus);
  register_autostart_commands(core.registry);
}

const char* app_version() { return KOVA_VERSION; }

}  // namespace kova
