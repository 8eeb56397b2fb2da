/*
 * Placement's commands for the strip (sticky), the board (workspace) and the edge zone. Most of
 * them set a shared flag first and call plan_inputs_changed so the registered listener sees the
 * new input. Then they change the windows, either through shell, which returns a result, or
 * through post_to_main, which the caller does not wait for. Preference files are written before
 * any window is checked, so the choice is kept even when the command then fails for lack of a
 * window.
 */
#include <array>
#include <nlohmann/json.hpp>

#include "native/placement/flags.h"
#include "native/placement/placement.h"
#include "native/placement/pref_files.h"

namespace kova {

// --- window commands ---------------------------------------------------------------------

ShellResult<void> Placement::set_dock_edge(bool left) {
  // The flag and the file are updated even when the sticky window is missing and an error is
  // returned.
  DOCK_LEFT = left;
  plan_inputs_changed();
  write_pref_file(data_dir(), "dock_edge", left ? "left" : "right");
  if (!ws_.has_window(WindowLabel::Sticky)) return std::unexpected("no sticky window");
  // Without a known monitor the call still succeeds and leaves the windows where they are.
  auto m = shell<std::optional<MonitorInfo>>(
      [](WindowSystem& ws) { return ws.current_monitor(WindowLabel::Sticky); });
  if (!m) return std::unexpected(m.error());
  if (*m) {
    place_sticky_on(**m);
    // The workspace follows the sticky window onto the same monitor.
    if (ws_.has_window(WindowLabel::Workspace)) place_workspace_max_on(**m);
  }
  return {};
}

void Placement::set_pair_expanded(bool expanded) {
  PAIR_EXPANDED = expanded;
  configure_ns_window_inner(WindowLabel::Sticky, sticky_rule_level(), false);
  configure_ns_window_inner(WindowLabel::Workspace, workspace_rule_level(), false);
  (void)sync_tevra_glass();
}

void Placement::set_sticky_collapsed(bool collapsed) {
  STICKY_COLLAPSED = collapsed;
  plan_inputs_changed();
  // Collapsed or always-floating gives the floating level; on top exactly when that level is used.
  const int64_t level = (collapsed || ALWAYS_FLOATING.load()) ? kLevelFloating : kLevelNormal;
  configure_ns_window_inner(WindowLabel::Sticky, level, true);
  set_always_on_top(WindowLabel::Sticky, level != kLevelNormal);
  (void)sync_tevra_glass();
}

namespace {
// The workspace is checked twice: once here to fail fast, and once inside the shell callback,
// since it may be gone by the time the callback runs.
ShellResult<void> with_workspace(Placement& p, ShellResult<void> (*op)(WindowSystem&)) {
  if (!p.window_system().has_window(WindowLabel::Workspace))
    return std::unexpected("no workspace window");
  return p.shell<void>([op](WindowSystem& ws) -> ShellResult<void> {
    if (!ws.has_window(WindowLabel::Workspace)) return std::unexpected("no workspace window");
    return op(ws);
  });
}
}  // namespace

ShellResult<void> Placement::show_workspace() {
  return with_workspace(*this, [](WindowSystem& ws) { return ws.show(WindowLabel::Workspace); });
}

ShellResult<void> Placement::hide_workspace() {
  return with_workspace(*this, [](WindowSystem& ws) { return ws.hide(WindowLabel::Workspace); });
}

ShellResult<void> Placement::focus_workspace() {
  return with_workspace(*this, [](WindowSystem& ws) {
    (void)ws.show(WindowLabel::Workspace);
    return ws.set_focus(WindowLabel::Workspace);
  });
}

// A popup the strip opened lives in the board's page; when it closes the strip takes the
// keyboard back, so its card's focus ring shows and typing reaches it.
ShellResult<void> Placement::focus_sticky() {
  if (!window_system().has_window(WindowLabel::Sticky)) return std::unexpected("no sticky window");
  return shell<void>([](WindowSystem& ws) -> ShellResult<void> {
    if (!ws.has_window(WindowLabel::Sticky)) return std::unexpected("no sticky window");
    return ws.set_focus(WindowLabel::Sticky);
  });
}

// The board's see-through part changes when its panel narrows or closes and when a popup or a
// dragged card leaves it; the window system redraws it once that has settled.
void Placement::refresh_workspace_content() {
  // The window may be gone when the posted task runs, so it checks again.
  post_to_main(main_, [this] {
    if (ws_.has_window(WindowLabel::Workspace)) ws_.refresh_content(WindowLabel::Workspace);
  });
}

void Placement::set_workspace_drag_active(bool active) {
  WS_DRAG_ACTIVE = active;
  plan_inputs_changed();
  // Ending a drag only refreshes the board's content; starting one makes the board take mouse
  // events.
  if (!active) {
    refresh_workspace_content();
    return;
  }
  post_to_main(main_, [this] {
    if (ws_.has_window(WindowLabel::Workspace))
      ws_.set_ignores_mouse(WindowLabel::Workspace, false);
  });
  // WS_CURRENT_IGNORE is set right away, before the posted change has run.
  WS_CURRENT_IGNORE = false;
}

void Placement::set_ws_gesture_active(bool active) {
  WS_GESTURE_ACTIVE = active;
  plan_inputs_changed();
  // Ending a gesture changes nothing beyond the flag and the listener call.
  if (!active) return;
  post_to_main(main_, [this] {
    if (ws_.has_window(WindowLabel::Workspace))
      ws_.set_ignores_mouse(WindowLabel::Workspace, false);
  });
  WS_CURRENT_IGNORE = false;
}

void Placement::set_width_drag_active(bool active) {
  WIDTH_DRAG_ACTIVE = active;
  // Starting a width drag resets HEALTH_CHECK_TICKS; ending one refreshes the board.
  if (active)
    HEALTH_CHECK_TICKS = 0;
  else
    refresh_workspace_content();
}

void Placement::set_edit_active(bool active) { EDIT_ACTIVE = active; }

void Placement::update_workspace_visible_width(uint32_t width) {
  // The width is kept at 1 or more. Only narrowing redraws: 400 then 300 refreshes, 300 then 400
  // does not; 0 is stored as 1 and, being less than before, refreshes.
  const uint32_t before = WS_VISIBLE_WIDTH.exchange(std::max<uint32_t>(width, 1));
  plan_inputs_changed();
  if (width < before) refresh_workspace_content();
}

void Placement::set_always_floating(bool floating) {
  ALWAYS_FLOATING = floating;
  const bool collapsed = STICKY_COLLAPSED.load();
  // Which windows exist is read once, so the later steps act on the same set.
  const std::array<bool, 3> has{ws_.has_window(WindowLabel::Sticky),
                                ws_.has_window(WindowLabel::Workspace),
                                ws_.has_window(WindowLabel::EdgeZone)};
  if (has[0]) {
    configure_ns_window_inner(WindowLabel::Sticky,
                              (floating || collapsed) ? kLevelFloating : kLevelNormal, false);
    // A collapsed strip stays on top even when floating is off.
    set_always_on_top(WindowLabel::Sticky, collapsed ? true : floating);
  }
  if (has[1]) {
    configure_ns_window_inner(WindowLabel::Workspace, floating ? kLevelFloating : kLevelNormal,
                              false);
    set_always_on_top(WindowLabel::Workspace, floating);
  }
  if (has[2]) {
    // The edge zone floats on top whatever the setting.
    configure_ns_window_inner(WindowLabel::EdgeZone, kLevelFloating, false);
    set_always_on_top(WindowLabel::EdgeZone, true);
  }
  // Both windows are placed again after their levels change.
  if (has[0]) (void)place_sticky();
  if (has[1]) (void)place_workspace_max();
}

ShellResult<void> Placement::set_tevra_style(std::string_view style) {
  // The canonical form is what gets saved and compared to "glass".
  const std::string canonical = canonical_tevra_style(style);
  write_pref_file(data_dir(), "tevra_style", canonical);
  TEVRA_STYLE_GLASS = canonical == "glass";
  if (!ws_.has_window(WindowLabel::Sticky)) return std::unexpected("no sticky window");
  return sync_tevra_glass();
}

void Placement::set_plan_inputs_listener(std::function<void()> listener) {
  std::lock_guard lock(plan_listener_mu_);
  plan_listener_ = std::move(listener);
}

// The listener is copied under the lock and called outside it, so it may call
// set_plan_inputs_listener without deadlocking on the same mutex.
void Placement::plan_inputs_changed() {
  std::function<void()> listener;
  {
    std::lock_guard lock(plan_listener_mu_);
    listener = plan_listener_;
  }
  if (listener) listener();
}

}  // namespace kova
