// Registers the note store's commands and the small app commands (open_url, app_version)
// into a registry.
#pragma once

#include "native/app/registry.h"

namespace kova {

void register_store_commands(Registry& registry);

}  // namespace kova
