// Start-up hooks of the desktop app: the points where placement, guards, polling, swipe and
// the store observer plug into the GTK shell's setup routine.
//
// The shell (native/shell/desktop.cc) creates the windows and calls these hooks in its fixed
// start-up order; each hook's body belongs to the module that fills it in and starts as a
// no-op. Every hook runs on the GLib main thread, before or while the main loop runs, and must
// not block it. A hook that fails logs its own "[kova…]" line and returns: start-up goes on.
//
// Start-up order (the numbers match the comments in desktop.cc):
//
//   1     frame-constraint note (shell)
//   2     create `sticky` (shell)
//   3-6   prepare_sticky
//   7     show `sticky` (shell)
//   8     replace_sticky at 100 ms and 400 ms
//   9     settle flag cleared at 1.5 s (shell)
//   10    resize -> replace_sticky (throttled), focus -> on_focus
//   11    create `workspace` with an empty input shape (shell) -> prepare_workspace,
//         focus -> on_focus
//   12    create `edge-zone` (shell) -> prepare_edge_zone;
//         then install_window_commands, install_guard_commands
//   13-14 start_power_guards
//   15    start_polling
//   16    start_swipe
//   17    daily backup (shell)
//   18-19 shortcut, tray (shell)
//   20    start_store_observer
//
//   tray "KOVAを呼び出す" -> summon; quit (tray item, SIGTERM, SIGINT) -> shutdown
#pragma once

#include "native/placement/main_thread.h"
#include "native/shell/app_core.h"

// GTK's own spelling of the type, so that this header needs no GTK include.
typedef struct _GtkWindow GtkWindow;

namespace kova {

// What every hook gets. Lives from before the first hook until after `shutdown` returns, so
// hooks and the command handlers they register may keep a reference to it.
struct DesktopContext {
  AppCore& core;     // registry, bus (emit from any thread) and the async runtime
  MainThread& main;  // posts to the GLib main context
  // The three windows, borrowed: created once and never destroyed while the app runs. A
  // pointer is null until its window has been created (see the order above).
  GtkWindow* sticky = nullptr;
  GtkWindow* workspace = nullptr;
  GtkWindow* edge_zone = nullptr;
};

namespace hooks {

// --- placement -------------------------------------------------------------------------

// After `sticky` is created and before it is shown: configure its native window (floating
// level, forced), read the persisted dock side, place the strip on its monitor and edge, read
// and apply the background style. Only `sticky` is set in ctx.
void prepare_sticky(DesktopContext& ctx);

// Places the strip again. Called by the 100 ms and 400 ms start-up timers and by the strip's
// resize handler while the start-up settle period lasts (at most once per 16 ms). A failure
// is ignored.
void replace_sticky(DesktopContext& ctx);

// `window` (sticky or workspace) gained focus: unless the always-floating setting is on,
// raise the strip above the board.
void on_focus(DesktopContext& ctx, GtkWindow* window);

// After `workspace` is created (not yet shown): configure it (floating level, forced), place
// it at full height beside the strip and record the click-through state. The shell has
// already given it an empty input shape, so it starts click-through.
void prepare_workspace(DesktopContext& ctx);

// After `edge-zone` is created (not shown): configure it. Polling drives it afterwards.
void prepare_edge_zone(DesktopContext& ctx);

// Tray item "KOVAを呼び出す": summon the strip to the monitor under the cursor, keeping the
// current dock side.
void summon(DesktopContext& ctx);

// Registers the window commands (set_dock_edge, show_workspace, ...) into ctx.core.registry.
// Called once all three windows exist, before the main loop runs; no page can call a command
// before then.
void install_window_commands(DesktopContext& ctx);

// --- guards, polling, swipe --------------------------------------------------------------

// Registers the guards' commands (set_cloak_pref). Same timing as install_window_commands.
void install_guard_commands(DesktopContext& ctx);

// Power and display observation, the power-state bus and the desktop-switch guard triggers.
void start_power_guards(DesktopContext& ctx);

// The cursor-polling task, on a thread of its own (the drift catch-up waits on ctx.core.runtime).
void start_polling(DesktopContext& ctx);

// The two-finger swipe monitor.
void start_swipe(DesktopContext& ctx);

// --- sync ------------------------------------------------------------------------------

// Starts observing the calendar and reminder store; emits "external-changed" on changes.
void start_store_observer(DesktopContext& ctx);

// --- end ---------------------------------------------------------------------------------

// The main loop has stopped (quit item or signal); the windows still exist. Stop periodic
// tasks and observers so nothing touches the windows afterwards. The runtime is stopped by
// the shell after this returns.
void shutdown(DesktopContext& ctx);

}  // namespace hooks
}  // namespace kova
