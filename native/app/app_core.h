// What both front ends share: the async runtime, the command registry with every command
// registered, and the event bus. The desktop app and the browser-hosted mode each build one
// AppCore and plug their transports and window system into it.
#pragma once

#include <memory>

#include "native/app/events.h"
#include "native/app/registry.h"
#include "native/app/runtime.h"

namespace kova {

struct AppCore {
  Runtime runtime;
  Registry registry;
  EventBus bus;
};

// Registers the commands that need no window system (store, open_url, app_version).
// Window commands are registered by the placement layer once a window system exists.
void register_core_commands(AppCore& core);

// The version of this build ("1.1.0"), as `app_version` answers it.
const char* app_version();

}  // namespace kova
