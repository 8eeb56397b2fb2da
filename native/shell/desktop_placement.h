// Window placement in the desktop app: the window system (X11, or layer-shell on Wayland
// compositors that offer it) over the three GTK windows and
// the one Placement that the window commands, the start-up steps, the tray and the polling
// task share. Main thread only. Owned by the desktop run (desktop.cc), which stops everything
// that uses it (polling, worker commands) before destroying it.
#pragma once

#include <memory>

#include "native/app/app_core.h"
#include "native/base/main_thread.h"
#include "native/placement/placement.h"

// GTK's own spelling of the type, so that this header needs no GTK include.
typedef struct _GtkWindow GtkWindow;

namespace kova {

class DesktopPlacement {
 public:
  // Events go to core.bus, preference files to the app data folder. `layer_shell`: the
  // windows are layer surfaces (GTK runs on Wayland), else X11 windows.
  DesktopPlacement(AppCore& core, MainThread& main, bool layer_shell);
  ~DesktopPlacement();
  DesktopPlacement(const DesktopPlacement&) = delete;
  DesktopPlacement& operator=(const DesktopPlacement&) = delete;

  Placement& placement();

  // After `sticky` is created and before it is shown: configure its native window (floating
  // level, forced), read the persisted dock side, place the strip on its monitor and edge,
  // read and apply the background style.
  void prepare_sticky(GtkWindow* sticky);
  // Places the strip again (start-up timers, resizes while the settle period lasts). A
  // failure is ignored.
  void replace_sticky();
  // `window` (sticky or workspace) gained focus: unless the always-floating setting is on,
  // raise the strip above the board.
  void on_focus(GtkWindow* window);
  // After `workspace` is created (not yet shown, already click-through): configure it, place
  // it at full height beside the strip, record the click-through state.
  void prepare_workspace(GtkWindow* workspace);
  // After `edge-zone` is created (not shown): configure it. Polling drives it afterwards;
  // `shown` says whether the shell shows it now (to load its page), so that the first tick
  // hides it again.
  void prepare_edge_zone(GtkWindow* edge_zone, bool shown);
  // Tray item "KOVAを呼び出す": the strip to the monitor under the cursor, same dock side.
  void summon();
  // Registers the window commands (set_dock_edge, show_workspace, ...). Once all three
  // windows exist, before the main loop runs.
  void install_window_commands(Registry& registry);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kova
