// The desktop app: GTK 3 windows with the three pages in WebKit views, the tray menu and the
// global new-note shortcut, running the GLib main loop until it quits.
//
// One object of the run owns everything it starts (desktop.cc). Start-up, all on the main
// thread, in this order:
//
//   1     note that the window system needs no frame-constraint override
//   2-7   the strip: created, configured, its dock side read, placed, its style applied, shown
//   8     the strip placed again at 100 ms and 400 ms
//   9     the settle period ends at 1.5 s
//   10    resize of the strip -> placed again (throttled, settle period only); focus of the
//         strip or the board -> the strip raised
//   11    the board: created click-through, configured, placed beside the strip, shown
//   12    the summon zone: created, configured (its page loaded only once there is more
//         than one screen); then the window and guard commands
//   13-14 power and display observation, the desktop-switch guard
//   15    cursor polling
//   16    the swipe monitor
//   17    the daily backup; the watch on the scope folders (notes_watch.h); the reminders of due
//         notes (native/reminders/service.h)
//   18-19 the shortcut, the tray
//   20    (the calendar and reminder store observer comes with the sync adapter)
//
// Quit (the tray's quit item, SIGTERM, SIGINT, SIGHUP, a shutdown announced by logind): the
// pages are asked to save and waited for (quit_sequence.h), the main loop ends, and the owner
// stops, in this order, the guards and polling, the pages' bridge links and the async runtime,
// then frees the rest.
#pragma once

#include "native/app/app_core.h"
#include "native/shell/cli.h"

namespace kova {

// The D-Bus name of the one KOVA of a session (GApplication's single-instance service).
inline constexpr const char* kAppId = "org.kova.Kova";

// Runs the desktop app on the calling (main) thread. Registers the core commands into `core`.
//
// One KOVA per session: when one already runs on the session bus, `verb` (none: --show) is
// handed to it as an action and this process returns 0 at once, without a display. The
// running KOVA exports the actions "new-note", "show" and "quit". `kova --quit` with no KOVA
// running says so and returns 0. Without a session bus KOVA runs alone, and a verb that
// needs the running KOVA fails with 1.
//
// `layer_shell`: GTK runs on Wayland and the windows are layer surfaces
// (layer_shell_window_system.h); else X11 windows (on XWayland in a Wayland session).
//
// Returns the process exit code: 0 after a clean quit, 1 when the shell could not start.
int run_desktop(AppCore& core, CliVerb verb, int argc, char** argv, bool layer_shell);

}  // namespace kova
