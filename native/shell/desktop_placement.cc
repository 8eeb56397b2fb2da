/*
 * Builds the window system chosen at start, layer-shell or X11, and the single Placement over it.
 * It wires in the desktop-switch guard, emission onto core.bus and, on layer shell, a band press
 * that summons the strip to the monitor under the cursor. Each start-up method attaches its GTK
 * window to its label before the placement's start-up step for that window runs.
 */
#include "native/shell/desktop_placement.h"

#include "native/app/placement_commands.h"
#include "native/guards/mc_guard.h"
#include "native/placement/flags.h"
#include "native/store/store.h"
#include "native/windowing/layer_shell_window_system.h"
#include "native/windowing/x11_window_system.h"

namespace kova {

struct DesktopPlacement::Impl {
  // ws is built in the initializer because Placement is constructed over it later; being declared
  // first, ws is also destroyed after placement.
  explicit Impl(bool layer_shell)
      : ws(layer_shell ? std::unique_ptr<GtkWindowSystem>(new LayerShellWindowSystem)
                       : std::unique_ptr<GtkWindowSystem>(new X11WindowSystem)) {}
  std::unique_ptr<GtkWindowSystem> ws;
  std::unique_ptr<Placement> placement;
};

DesktopPlacement::DesktopPlacement(AppCore& core, MainThread& main, bool layer_shell)
    : impl_(std::make_unique<Impl>(layer_shell)) {
  impl_->placement = std::make_unique<Placement>(*impl_->ws, main);
  // The pair: a check whether the guard is active, and a call that marks drift pending.
  impl_->placement->set_guard(
      {[] { return mc_guard::mc_guard_active(); }, [] { mc_guard::mark_drift_pending(); }});
  if (layer_shell) {
    Placement* p = impl_->placement.get();
    // The cast holds only because layer_shell chose LayerShellWindowSystem in Impl; p points into
    // the same Impl that owns ws.
    static_cast<LayerShellWindowSystem&>(*impl_->ws).set_band_press([p] {
      p->summon_to_cursor_monitor(std::nullopt);
    });
  }
  AppCore* c = &core;
  impl_->placement->set_emitter([c](std::string_view name, const nlohmann::ordered_json& payload) {
    (void)c->bus.emit(name, payload);
  });
}

// Clears the emitter before Impl goes, so the placement no longer reaches core.bus through the
// captured pointer.
DesktopPlacement::~DesktopPlacement() { impl_->placement->set_emitter(nullptr); }

Placement& DesktopPlacement::placement() { return *impl_->placement; }

void DesktopPlacement::prepare_sticky(GtkWindow* sticky) {
  impl_->ws->attach(WindowLabel::Sticky, sticky);
  impl_->placement->startup_sticky();
}

void DesktopPlacement::replace_sticky() { (void)impl_->placement->place_sticky(); }

void DesktopPlacement::on_focus(GtkWindow* window) {
  // Any window that is not the workspace, the edge zone included, is treated as the strip.
  const WindowLabel w = window == impl_->ws->gtk_window(WindowLabel::Workspace)
                            ? WindowLabel::Workspace
                            : WindowLabel::Sticky;
  impl_->placement->on_pair_window_focus(w, true);
}

void DesktopPlacement::prepare_workspace(GtkWindow* workspace) {
  impl_->ws->attach(WindowLabel::Workspace, workspace);
  impl_->placement->startup_workspace();
}

void DesktopPlacement::prepare_edge_zone(GtkWindow* edge_zone, bool shown) {
  impl_->ws->attach(WindowLabel::EdgeZone, edge_zone);
  impl_->placement->startup_edge_zone();
  // Recording that the shell shows it lets the first polling tick hide it when no zone is
  // wanted.
  EDGE_ZONE_SHOWN = shown;
}

// The tray's summon keeps the current side.
void DesktopPlacement::summon() { impl_->placement->summon_here(std::nullopt); }

void DesktopPlacement::install_window_commands(Registry& registry) {
  register_placement_commands(registry, *impl_->placement);
}

}  // namespace kova
