// The windows of the browser-hosted mode (serve.h).
#include <memory>

#include "native/app/guard_commands.h"
#include "native/app/placement_commands.h"
#include "native/placement/placement.h"
#include "native/shell/serve.h"
#include "native/store/store.h"
#include "native/windowing/sim_window_system.h"

namespace kova {

// Holds the simulated window system and the placement built from it; the placement is created only
// after the windows have been added.
struct ServeWindows::Impl {
  SimWindowSystem ws;
  std::unique_ptr<Placement> placement;
};

namespace {

// Turns each ServeScreen into a pair of a frame and a visible rectangle; with none configured, one
// 1920x1080 screen at the origin is used for both.
std::vector<ScreenPair> screens_of(const ServeOptions& options) {
  std::vector<ScreenPair> out;
  for (const ServeScreen& s : options.screens) {
    out.push_back({{s.x, s.y, s.w, s.h}, {s.vx, s.vy, s.vw, s.vh}});
  }
  if (out.empty()) out.push_back({{0, 0, 1920, 1080}, {0, 0, 1920, 1080}});
  return out;
}
}  // namespace

ServeWindows::ServeWindows(AppCore& core, MainThread& main, const ServeOptions& options)
    : impl_(std::make_unique<Impl>()) {
  Impl* state = impl_.get();
  const std::vector<ScreenPair> screens = screens_of(options);
  state->ws.set_screens(screens);
  // The simulated cursor rests in the middle of the primary screen.
  const ScreenPts& primary = screens.front().frame;
  // On the default screen the cursor rests at (960, 540).
  state->ws.set_cursor({primary.x + primary.w / 2, primary.y + primary.h / 2});
  // All three windows start at the primary screen's top-left corner; the start-up calls below then
  // place them.
  state->ws.add_window(WindowLabel::Sticky, {primary.x, primary.y, 270, 900});
  state->ws.add_window(WindowLabel::Workspace, {primary.x, primary.y, 1600, 900});
  state->ws.add_window(WindowLabel::EdgeZone, {primary.x, primary.y, 16, 240});

  state->placement = std::make_unique<Placement>(state->ws, main);
  // Placement events go out through core.bus, the same path a command's emit takes.
  state->placement->set_emitter(
      [&core](std::string_view name, const nlohmann::ordered_json& payload) {
        (void)core.bus.emit(name, payload);
      });
  register_placement_commands(core.registry, *state->placement);
  register_guard_commands(core.registry);

  // sticky is set up first, then workspace is shown before its own start-up call, and edge-zone
  // comes last.
  state->placement->startup_sticky();
  (void)state->ws.show(WindowLabel::Workspace);
  state->placement->startup_workspace();
  state->placement->startup_edge_zone();
}

// The emitter is cleared first, so nothing placement does during teardown reaches core.bus through
// the captured reference.
ServeWindows::~ServeWindows() { impl_->placement->set_emitter(nullptr); }

}  // namespace kova
