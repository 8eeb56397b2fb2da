/*
 * Chooses a monitor and moves the strip and the board onto it, at start-up and for the summon,
 * cycle and focus commands. Placement on a given monitor uses pair_frames_clamped, while summon
 * and cycling use pair_frames_unclamped, both with the current dock side. apply_pair sets the
 * strip before the board. Reads run on the main thread through shell or dispatch_to_main, while
 * hides and order changes are posted.
 */
#include <cmath>
#include <nlohmann/json.hpp>

#include "native/placement/flags.h"
#include "native/placement/placement.h"

namespace kova {

namespace {

// Whole points, halves away from zero, as a diagnostic shows them.
long long whole(double v) { return std::isfinite(v) ? std::llround(v) : 0; }

const char* tf(bool b) { return b ? "true" : "false"; }

}  // namespace

// --- monitor choice and pairing ----------------------------------------------------------

ShellResult<std::optional<MonitorInfo>> Placement::pick_monitor(WindowLabel w) {
  return shell<std::optional<MonitorInfo>>(
      [w](WindowSystem& ws) -> ShellResult<std::optional<MonitorInfo>> {
        const PointPts c = ws.cursor();
        auto all = ws.monitors();
        auto primary = ws.primary_monitor();
        // A failing monitor list or primary skips the cursor step silently; only failures in the
        // fall-back chain below become errors.
        if (all && primary && *primary) {
          const MonitorInfo& p = **primary;
          const double s = p.scale_factor;
          // Scales the point cursor by the primary's factor and flips y against the primary's
          // height, giving the physical point monitor_at_phys looks up.
          const double px = c.x * s;
          const double py = double(p.h) - s * c.y;
          if (auto m = monitor_at_phys(*all, px, py)) return m;
        }
        auto current = ws.current_monitor(w);
        if (!current) return std::unexpected(current.error());
        if (*current) return current;
        auto prim = ws.primary_monitor();
        if (!prim) return std::unexpected(prim.error());
        if (*prim) return prim;
        auto list = ws.monitors();
        if (!list) return std::unexpected(list.error());
        if (!list->empty()) return list->front();
        return std::optional<MonitorInfo>{};
      });
}

void Placement::place_sticky_on(const MonitorInfo& m) {
  if (auto pair = find_screen_pts_for_monitor(m)) {
    // Clamped frames keep the strip inside the screen even when the screen is narrower than the
    // strip.
    set_window_frame_pts(WindowLabel::Sticky, pair_frames_clamped(*pair, DOCK_LEFT.load()).sticky);
  }
}

void Placement::place_workspace_max_on(const MonitorInfo& m) {
  if (auto pair = find_screen_pts_for_monitor(m)) {
    set_window_frame_pts(WindowLabel::Workspace,
                         pair_frames_clamped(*pair, DOCK_LEFT.load()).workspace);
  }
}

ShellResult<void> Placement::place_sticky() {
  auto m = pick_monitor(WindowLabel::Sticky);
  if (!m) return std::unexpected(m.error());
  // No monitor at all is not an error: nothing moves and the call succeeds.
  if (*m) place_sticky_on(**m);
  return {};
}

ShellResult<void> Placement::place_workspace_max() {
  auto m = pick_monitor(WindowLabel::Workspace);
  if (!m) return std::unexpected(m.error());
  if (*m) place_workspace_max_on(**m);
  return {};
}

void Placement::apply_pair(const PairFrames& f) {
  set_window_frame_pts(WindowLabel::Sticky, f.sticky);
  set_window_frame_pts(WindowLabel::Workspace, f.workspace);
}

void Placement::summon_here(std::optional<bool> side) {
  struct Snapshot {
    bool pair_present = false;
    bool edge_zone = false;
    PointPts cursor;
    std::vector<ScreenPair> screens;
  };
  // One main-thread read gathers the windows, the cursor and the screens, so all of them come from
  // the same moment.
  auto snap = dispatch_to_main(main_, [this] {
    Snapshot s;
    s.pair_present = ws_.has_window(WindowLabel::Sticky) && ws_.has_window(WindowLabel::Workspace);
    s.edge_zone = ws_.has_window(WindowLabel::EdgeZone);
    s.cursor = ws_.cursor();
    s.screens = ns_screens_full_visible_pts_main_unchecked();
    return s;
  });
  // A failed read, or a missing strip or board, ends the summon with no event.
  if (!snap || !snap->pair_present) return;

  if (snap->edge_zone) {
    post_to_main(main_, [this] { (void)ws_.hide(WindowLabel::EdgeZone); });
  }
  // The edge-zone state is reset even when the zone window is absent or its hide is still queued.
  EDGE_ZONE_SHOWN = false;
  EDGE_ZONE_LAST_X = kEdgeZoneUnset;
  EDGE_ZONE_LAST_Y = kEdgeZoneUnset;

  // The side is resolved before anything is stored, so a requested side appears in the event even
  // when no screen is found and the side is not kept.
  const bool left = side.value_or(DOCK_LEFT.load());
  const PointPts c = snap->cursor;
  const std::string cursor_text = "summon native cursor_pts=(" + std::to_string(whole(c.x)) + "," +
                                  std::to_string(whole(c.y)) + ")";
  if (auto idx = screen_index_at(snap->screens, c)) {
    if (side) {
      // A given side is stored, and the polling task told to plan again, only when a screen lies
      // under the cursor.
      DOCK_LEFT = *side;
      plan_inputs_changed();
    }
    const ScreenPair& target = snap->screens[*idx];
    // Unclamped frames: docked right on a 200-point screen at x 1440, the 270-point strip starts
    // at 1370, past the screen's left edge.
    apply_pair(pair_frames_unclamped(target, left));
    zone_log(cursor_text + " -> screen[" + std::to_string(*idx) + "] dock_left=" + tf(left) +
             " frame=" + debug_text(target.frame));
  } else {
    zone_log(cursor_text + " -> NO SCREEN (screens=" +
             debug_text(std::span<const ScreenPair>(snap->screens)) + ")");
  }
  emit("expand-here", nlohmann::ordered_json{{"left", left}});
}

ShellResult<void> Placement::move_to_active_monitor() {
  if (!ws_.has_window(WindowLabel::Sticky)) return std::unexpected("no sticky window");
  if (!ws_.has_window(WindowLabel::Workspace)) return std::unexpected("no workspace window");

  auto pairs = screen_pairs();
  if (!pairs || pairs->size() < 2) return std::unexpected("モニターが1つしか接続されていません");

  size_t current = 0;
  if (auto frame = window_screen_frame_pts(WindowLabel::Sticky)) {
    std::vector<ScreenPts> frames;
    for (const ScreenPair& p : *pairs) frames.push_back(p.frame);
    // A strip on no known screen counts as screen 0, so the pair goes to screen 1.
    current = screen_index_of_frame(frames, *frame).value_or(0);
  }
  // Wraps around: with three screens, a strip on screen 2 goes to screen 0.
  const size_t target = (current + 1) % pairs->size();
  apply_pair(pair_frames_unclamped((*pairs)[target], DOCK_LEFT.load()));
  zone_log("move_to_active screen[" + std::to_string(current) + "] -> [" + std::to_string(target) +
           "] frame=" + debug_text((*pairs)[target].frame));
  return {};
}

void Placement::on_pair_window_focus(WindowLabel, bool focused) {
  // The window label is unused; gaining focus raises the pair only when the pair is not always
  // floating.
  if (focused && !ALWAYS_FLOATING.load()) raise_pair_sticky_on_top();
}

void Placement::raise_pair_sticky_on_top() {
  main_.post([this] {
    // The board comes to the front first so the strip ends above it; each window's presence is
    // checked when the posted work runs.
    if (ws_.has_window(WindowLabel::Workspace)) ws_.order_front(WindowLabel::Workspace);
    if (ws_.has_window(WindowLabel::Sticky)) ws_.order_front(WindowLabel::Sticky);
  });
}

void Placement::startup_sticky() {
  configure_ns_window_inner(WindowLabel::Sticky, kLevelFloating, true);
  // The saved side is read before placing so that place_sticky docks on it; failures to place,
  // sync glass or show are ignored.
  DOCK_LEFT = read_persisted_dock_left();
  (void)place_sticky();
  TEVRA_STYLE_GLASS = read_persisted_tevra_style() == "glass";
  (void)sync_tevra_glass();
  (void)shell<void>([](WindowSystem& ws) { return ws.show(WindowLabel::Sticky); });
}

void Placement::startup_workspace() {
  configure_ns_window_inner(WindowLabel::Workspace, kLevelFloating, true);
  (void)place_workspace_max();
  post_to_main(main_, [this] {
    if (ws_.has_window(WindowLabel::Workspace)) ws_.set_ignores_mouse(WindowLabel::Workspace, true);
  });
  // Set at once, whether or not the posted ignore-mouse change has run yet.
  WS_CURRENT_IGNORE = true;
}

void Placement::startup_edge_zone() {
  configure_ns_window_inner(WindowLabel::EdgeZone, kLevelFloating, true);
}

}  // namespace kova
