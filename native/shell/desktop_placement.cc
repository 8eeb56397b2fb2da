#include "native/shell/desktop_placement.h"

#include <memory>

#include "native/placement/flags.h"
#include "native/shell/placement_commands.h"
#include "native/store/store.h"

namespace kova::desktop_placement {

namespace {
struct State {
  X11WindowSystem ws;
  std::unique_ptr<Placement> placement;
};
State* state = nullptr;  // main thread only; never freed (commands may outlive the loop)

State& get(DesktopContext& ctx) {
  if (!state) {
    state = new State;
    state->placement = std::make_unique<Placement>(state->ws, ctx.main);
    state->placement->set_app_data_dir(support_dir);
    AppCore* core = &ctx.core;
    state->placement->set_emitter(
        [core](std::string_view name, const nlohmann::ordered_json& payload) {
          (void)core->bus.emit(name, payload);
        });
  }
  return *state;
}
}  // namespace

Placement& placement(DesktopContext& ctx) { return *get(ctx).placement; }

Placement* existing() { return state ? state->placement.get() : nullptr; }

void prepare_sticky(DesktopContext& ctx) {
  State& s = get(ctx);
  s.ws.attach(WindowLabel::Sticky, ctx.sticky);
  s.placement->startup_sticky();
}

void replace_sticky(DesktopContext& ctx) { (void)placement(ctx).place_sticky(); }

void on_focus(DesktopContext& ctx, GtkWindow* window) {
  State& s = get(ctx);
  const WindowLabel w = window == s.ws.gtk_window(WindowLabel::Workspace) ? WindowLabel::Workspace
                                                                          : WindowLabel::Sticky;
  s.placement->on_pair_window_focus(w, true);
}

void prepare_workspace(DesktopContext& ctx) {
  State& s = get(ctx);
  s.ws.attach(WindowLabel::Workspace, ctx.workspace);
  s.placement->startup_workspace();
}

void prepare_edge_zone(DesktopContext& ctx) {
  State& s = get(ctx);
  s.ws.attach(WindowLabel::EdgeZone, ctx.edge_zone);
  s.placement->startup_edge_zone();
  // The shell shows the window once so that its page loads; recording that lets the first
  // polling tick hide it when no zone is wanted.
  EDGE_ZONE_SHOWN = true;
}

// The tray's summon keeps the current side.
void summon(DesktopContext& ctx) { placement(ctx).summon_here(std::nullopt); }

void install_window_commands(DesktopContext& ctx) {
  register_placement_commands(ctx.core.registry, placement(ctx));
}

}  // namespace kova::desktop_placement
