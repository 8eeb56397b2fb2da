// Window placement in the desktop app: the X11 window system over the three GTK windows and
// the one Placement that the window commands, the start-up hooks, the tray and the polling
// task share. Everything here runs on the GTK main thread.
#pragma once

#include "native/placement/placement.h"
#include "native/placement/x11_window_system.h"
#include "native/shell/setup_hooks.h"

namespace kova::desktop_placement {

// The app's Placement, created on first use (events go to ctx.core.bus, preference files
// to the app data folder). Lives until the process ends.
Placement& placement(DesktopContext& ctx);
// The same, or null before anything created it.
Placement* existing();

// What the placement hooks of setup_hooks.h do.
void prepare_sticky(DesktopContext& ctx);
void replace_sticky(DesktopContext& ctx);
void on_focus(DesktopContext& ctx, GtkWindow* window);
void prepare_workspace(DesktopContext& ctx);
void prepare_edge_zone(DesktopContext& ctx);
void summon(DesktopContext& ctx);
void install_window_commands(DesktopContext& ctx);

}  // namespace kova::desktop_placement
