/*
 * Runs the periodic placement health check: it decides from the polling task's counters when a
 * check is due, then compares the strip's bounds, the board's edge alignment and both windows'
 * chrome with what placement expects, and repairs each kind of drift it finds. Before each repair
 * it calls may_repair, which consults that kind's RepairBackOff in the HealthCheckState the caller
 * keeps between runs. A repair the window manager keeps undoing is therefore paused with one
 * diagnostic line, while the other kinds carry on.
 */
#include <cmath>

#include "native/placement/flags.h"
#include "native/placement/placement.h"

namespace kova {

namespace {

// Spells a flag as true or false for the HEALTH lines.
const char* tf(bool b) { return b ? "true" : "false"; }

}  // namespace

// --- health check ------------------------------------------------------------------------

bool Placement::health_check_due(bool power_active, uint32_t ticks_before_increment,
                                 int64_t ms_since_power_change) {
  // Due only when power is active, at least 30 ticks have passed (30 passes, 29 does not), more
  // than 1500 ms have passed since the last power change (1500 does not pass), and no width drag,
  // board drag or edit is in progress, so a repair never moves a window under the user's hands.
  return power_active && ticks_before_increment >= 30 && ms_since_power_change > 1500 &&
         !WIDTH_DRAG_ACTIVE.load() && !WS_DRAG_ACTIVE.load() && !EDIT_ACTIVE.load();
}

bool Placement::may_repair(HealthCheckState& state, RepairKind kind) {
  RepairBackOff& b = state.backoff[static_cast<size_t>(kind)];
  // Repair and Hold are final. Only StartBackOff falls through to report the pause it just began,
  // and it still refuses this repair.
  switch (b.on_drift(clock_.steady_now())) {
    case RepairBackOff::Verdict::Repair:
      return true;
    case RepairBackOff::Verdict::Hold:
      return false;
    case RepairBackOff::Verdict::StartBackOff:
      break;
  }
  const char* what = "?";
  switch (kind) {
    case RepairKind::StripBounds:
      what = "the strip's position and size";
      break;
    case RepairKind::BoardAlignment:
      what = "the board's position";
      break;
    case RepairKind::StickyChrome:
      what = "the strip's stacking and desktops";
      break;
    case RepairKind::WorkspaceChrome:
      what = "the board's stacking and desktops";
      break;
  }
  // One line per back-off, naming the kind and the length of the pause just chosen; Hold verdicts
  // during the pause write nothing.
  diagnostic_line("[kova] the window manager keeps overriding " + std::string(what) + " (" +
                  std::to_string(kRepairsBeforeBackOff) +
                  " repairs within a minute); leaving it as it is for " +
                  std::to_string(b.last_back_off().count()) + " minutes");
  return false;
}

void Placement::health_check(HealthCheckState& state) {
  // Reset before the checks so the next due check is counted from this run, whatever the checks
  // find.
  HEALTH_CHECK_TICKS = 0;

  // 1. Bounds: the strip on some monitor at its width, the workspace inside some monitor.
  auto mons = shell<std::vector<MonitorInfo>>([](WindowSystem& ws) { return ws.monitors(); });
  if (mons && !mons->empty()) {
    const size_t prev = state.prev_monitor_count;
    state.prev_monitor_count = mons->size();
    // With the desktop-switch guard active, the bounds check is skipped unless the monitor count
    // changed since the last run, and a first run (previous count 0) is skipped too. The count is
    // stored before this test, so every run that reads monitors updates it. Steps 2 and 3 run
    // either way.
    const bool skip = guard_active() && (mons->size() == prev || prev == 0);
    if (!skip) {
      struct Outer {
        ShellResult<PhysPos> pos;
        ShellResult<PhysSize> size;
      };
      // Reads a window's outer position and size in one main-thread dispatch; the first failing
      // read becomes the error and the second is not made.
      auto outer = [this](WindowLabel w) {
        auto r = shell<std::pair<PhysPos, PhysSize>>(
            [w](WindowSystem& ws) -> ShellResult<std::pair<PhysPos, PhysSize>> {
              auto p = ws.outer_position(w);
              if (!p) return std::unexpected(p.error());
              auto s = ws.outer_size(w);
              if (!s) return std::unexpected(s.error());
              return std::pair{*p, *s};
            });
        return r;
      };
      auto sticky = outer(WindowLabel::Sticky);
      if (sticky) {
        std::vector<PhysRect> bounds;
        for (const MonitorInfo& m : *mons) bounds.push_back({m.x, m.y, m.w, m.h});
        const auto [pos, size] = *sticky;
        const PhysRect rect{pos.x, pos.y, size.w, size.h};
        const bool healthy_pos = geom::is_rect_fully_inside_any_phys_tol(rect, bounds, 4);
        bool healthy_size = false;
        for (const MonitorInfo& m : *mons) {
          // The width must be within 20 pixels of the strip's point width scaled by some monitor's
          // factor and truncated; in the tests a 290-pixel strip passes against 270 and 291 fails.
          const auto expected = static_cast<int64_t>(std::trunc(kStickyWidthPts * m.scale_factor));
          if (std::llabs(int64_t{size.w} - expected) <= 20) healthy_size = true;
        }
        bool ws_inside = true;
        // A board whose frame cannot be read counts as inside, so then only the strip decides.
        if (auto ws = outer(WindowLabel::Workspace)) {
          const PhysRect wr{ws->first.x, ws->first.y, ws->second.w, ws->second.h};
          ws_inside = geom::is_rect_fully_inside_any_phys_tol(wr, bounds, 4);
        }
        const auto now = clock_.steady_now();
        auto& bounds_backoff = state.backoff[static_cast<size_t>(RepairKind::StripBounds)];
        // Only a fully healthy reading reaches the back-off here; a drifted one reaches it through
        // may_repair.
        if (healthy_pos && healthy_size && ws_inside) bounds_backoff.on_healthy(now);
        if ((!healthy_pos || !healthy_size || !ws_inside) &&
            may_repair(state, RepairKind::StripBounds)) {
          health_line("[tevra] HEALTH: invalid window state sticky_pos=(" + std::to_string(pos.x) +
                      "," + std::to_string(pos.y) + ") sticky_size=(" + std::to_string(size.w) +
                      "x" + std::to_string(size.h) + ") healthy_pos=" + tf(healthy_pos) +
                      " healthy_size=" + tf(healthy_size) + " ws_inside_single=" + tf(ws_inside) +
                      " → recover");
          // Recovery puts both windows on the monitor pick_monitor chooses, normally the one under
          // the cursor rather than the one the strip was on; with no monitor nothing moves.
          auto m = pick_monitor(WindowLabel::Sticky);
          if (m && *m) {
            place_sticky_on(**m);
            place_workspace_max_on(**m);
          }
        }
      }
    }
  }

  // 2. The workspace's far edge on the visible frame's far edge.
  auto current = shell<std::optional<MonitorInfo>>(
      [](WindowSystem& ws) { return ws.current_monitor(WindowLabel::Sticky); });
  if (current && *current) {
    const MonitorInfo m = **current;
    // The board's reference edges come from the visible frame of the strip's current monitor.
    auto visible = ns_screen_visible_frame_for_monitor(m);
    auto wpos =
        shell<PhysPos>([](WindowSystem& ws) { return ws.outer_position(WindowLabel::Workspace); });
    auto wsize =
        shell<PhysSize>([](WindowSystem& ws) { return ws.outer_size(WindowLabel::Workspace); });
    if (visible && wpos && wsize) {
      auto& align_backoff = state.backoff[static_cast<size_t>(RepairKind::BoardAlignment)];
      std::optional<std::string> drift;
      // Docked left, the board's right edge must meet the visible right edge; docked right, its
      // left edge must meet the visible left edge. A gap of 5 or more is drift and 4 is not. For
      // example, a board at x 268 that is 1100 wide ends at 1368 against 1440. Sums are widened to
      // 64 bits first.
      if (DOCK_LEFT.load()) {
        const int64_t ws_right = int64_t{wpos->x} + wsize->w;
        const int64_t visible_right = int64_t{visible->x} + visible->w;
        if (std::llabs(ws_right - visible_right) >= 5) {
          drift = "[tevra] HEALTH: workspace right misaligned with visibleFrame (ws_right=" +
                  std::to_string(ws_right) + ", visible_right=" + std::to_string(visible_right) +
                  ") → recover";
        }
      } else if (std::llabs(int64_t{wpos->x} - visible->x) >= 5) {
        drift = "[tevra] HEALTH: workspace left misaligned with visibleFrame (ws=" +
                std::to_string(wpos->x) + ", visible=" + std::to_string(visible->x) + ") → recover";
      }
      if (!drift) {
        align_backoff.on_healthy(clock_.steady_now());
      } else if (may_repair(state, RepairKind::BoardAlignment)) {
        health_line(*drift);
        // The board is re-placed at its full docked frame on the strip's monitor.
        place_workspace_max_on(m);
      }
    }
  }

  // 3. Chrome drift against the level rule.
  const auto now = clock_.steady_now();
  for (WindowLabel w : {WindowLabel::Sticky, WindowLabel::Workspace}) {
    auto chrome = read_window_chrome(w);
    // Expected chrome is the rule level for this window under the current flags, with the fixed
    // sharing type and collection behaviour.
    const WindowChrome healthy{rule_level(w), kHealthySharingType, kHealthyCollectionBehavior};
    const RepairKind kind =
        w == WindowLabel::Sticky ? RepairKind::StickyChrome : RepairKind::WorkspaceChrome;
    // A chrome read that fails neither resets the back-off nor repairs.
    if (chrome && *chrome == healthy) state.backoff[static_cast<size_t>(kind)].on_healthy(now);
    if (chrome && *chrome != healthy && may_repair(state, kind)) {
      health_line("[tevra] HEALTH: " + std::string(label_name(w)) +
                  " chrome drift level=" + std::to_string(chrome->level) +
                  " sharing=" + std::to_string(chrome->sharing_type) +
                  " behavior=" + std::to_string(chrome->collection_behavior) + " → reassert");
      // No guard bypass: under an active desktop-switch guard the reassert is deferred and the
      // drift recorded, while the HEALTH line is still written.
      configure_ns_window_inner(w, rule_level(w), false);
    }
  }
}

}  // namespace kova
