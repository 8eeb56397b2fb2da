// Registers the guards' commands into a registry: `set_cloak_pref` { enabled: bool } sets
// whether the windows are cloaked while the screens sleep or the session is locked.
#pragma once

#include "native/app/registry.h"

namespace kova {

void register_guard_commands(Registry& registry);

}  // namespace kova
