// The desktop app: GTK 3 windows with the three pages in WebKit views, the tray menu and the
// global new-note shortcut, running the GLib main loop until the tray's quit item, SIGTERM or
// SIGINT.
#pragma once

#include "native/shell/app_core.h"

namespace kova {

// Runs the desktop app on the calling (main) thread. Registers the core commands into `core`.
// Returns the process exit code: 0 after a clean quit, 1 when the shell could not start.
int run_desktop(AppCore& core, int argc, char** argv);

}  // namespace kova
