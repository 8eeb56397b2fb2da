// The desktop app's guards, cursor polling and swipe: what the start-up hooks of the same
// names start, kept here so that setup_hooks.cc only forwards to it.
//
// Every function runs on the GTK main thread. The handles it keeps live until shutdown().
#pragma once

#include <memory>

#include "native/placement/placement.h"
#include "native/placement/power.h"
#include "native/shell/setup_hooks.h"

namespace kova::guard_hooks {

// Creates the power-state bus and attaches its sources: logind and the screen saver over
// D-Bus, GDK display changes; then the desktop-switch guard's triggers.
void start_power_guards(DesktopContext& ctx);

// The bus made by start_power_guards (null before it ran).
std::shared_ptr<StateBus> power_bus();

// Starts the cursor-polling task on ctx.core.runtime over `placement`.
void start_polling(DesktopContext& ctx, Placement& placement);

// Installs the scroll monitor that feeds the swipe recogniser ("summon-kova" on the bus).
void start_swipe(DesktopContext& ctx);

// Stops the polling task and removes every source.
void shutdown();

}  // namespace kova::guard_hooks
