#include "native/placement/placement.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "native/base/app_paths.h"
#include "native/base/durable_file.h"
#include "native/placement/flags.h"
#include "native/placement/zone_log.h"

namespace kova {

namespace {

// Whole points, halves away from zero, as a diagnostic shows them.
long long whole(double v) { return std::isfinite(v) ? std::llround(v) : 0; }

const char* tf(bool b) { return b ? "true" : "false"; }

// Writes a small preference file as notes are written (temporary file, flush, rename).
void write_pref_file(const std::filesystem::path& dir, const char* name, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  (void)write_file_durably(dir / name, text);
}

std::optional<std::string> read_pref_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

}  // namespace

Placement::Placement(WindowSystem& ws, MainThread& main, Clock& clock)
    : ws_(ws), main_(main), clock_(clock), data_dir_(support_dir) {}

void Placement::emit(std::string_view name, const nlohmann::ordered_json& payload) {
  if (emit_) emit_(name, payload);
}

std::filesystem::path Placement::data_dir() const { return data_dir_(); }

bool Placement::guard_active() const { return guard_.active && guard_.active(); }

void Placement::diagnostic_line(const std::string& line) {
  if (diag_out_) {
    diag_out_(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

void Placement::health_line(const std::string& line) {
  if (health_out_) {
    health_out_(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Placement::zone_log(std::string_view line) {
  if (zone_out_) {
    zone_out_(line);
  } else {
    zone_debug_log(line);
  }
}

// --- screens -----------------------------------------------------------------------------

std::vector<ScreenPts> Placement::ns_screen_frames_pts_main_unchecked() {
  std::vector<ScreenPts> out;
  for (const ScreenPair& p : ws_.screens()) {
    if (out.size() == kMaxScreens) break;
    out.push_back(p.frame);
  }
  return out;
}

std::vector<ScreenPair> Placement::ns_screens_full_visible_pts_main_unchecked() {
  std::vector<ScreenPair> all = ws_.screens();
  if (all.size() > kMaxScreens) all.resize(kMaxScreens);
  return all;
}

std::optional<ScreenPts> Placement::window_screen_frame_pts_main_unchecked(WindowLabel w) {
  if (!ws_.has_window(w)) return std::nullopt;
  return ws_.window_screen_frame(w);
}

std::optional<ScreenPts> Placement::window_screen_frame_pts(WindowLabel w) {
  auto r = dispatch_to_main(main_, [this, w] { return window_screen_frame_pts_main_unchecked(w); });
  if (!r) return std::nullopt;
  return *r;
}

std::expected<std::vector<ScreenPair>, MainErr> Placement::screen_pairs() {
  return dispatch_to_main(main_, [this] { return ns_screens_full_visible_pts_main_unchecked(); });
}

std::optional<PointPts> Placement::cursor_pts() {
  auto r = dispatch_to_main(main_, [this] { return ws_.cursor(); });
  if (!r) return std::nullopt;
  return *r;
}

std::vector<ScreenPts> Placement::ns_screen_frames_pts_safe() {
  {
    std::lock_guard lock(cache_mu_);
    if (cache_ &&
        std::chrono::duration_cast<std::chrono::seconds>(clock_.steady_now() - cache_->at).count() <
            3) {
      return cache_->frames;
    }
  }
  auto r = dispatch_to_main(main_, [this] { return ns_screen_frames_pts_main_unchecked(); });
  std::lock_guard lock(cache_mu_);
  if (r) {
    cache_ = CachedFrames{clock_.steady_now(), *r};
    return std::move(*r);
  }
  if (cache_) return cache_->frames;
  return {};
}

std::optional<ScreenPair> Placement::find_screen_pts_for_monitor(const MonitorInfo& m) {
  auto pairs = screen_pairs();
  if (!pairs) return std::nullopt;
  return match_screen_for_monitor(*pairs, m);
}

std::optional<PhysRect> Placement::ns_screen_visible_frame_for_monitor(const MonitorInfo& m) {
  auto pairs = screen_pairs();
  if (!pairs) return std::nullopt;
  return visible_frame_phys_for_monitor(*pairs, m);
}

void Placement::set_window_frame_pts(WindowLabel w, const ScreenPts& frame) {
  post_to_main(main_, [this, w, frame] {
    if (ws_.has_window(w)) ws_.set_frame(w, frame);
  });
}

// --- monitor choice and pairing ----------------------------------------------------------

ShellResult<std::optional<MonitorInfo>> Placement::pick_monitor(WindowLabel w) {
  return shell<std::optional<MonitorInfo>>(
      [w](WindowSystem& ws) -> ShellResult<std::optional<MonitorInfo>> {
        const PointPts c = ws.cursor();
        auto all = ws.monitors();
        auto primary = ws.primary_monitor();
        if (all && primary && *primary) {
          const MonitorInfo& p = **primary;
          const double s = p.scale_factor;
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
  auto snap = dispatch_to_main(main_, [this] {
    Snapshot s;
    s.pair_present = ws_.has_window(WindowLabel::Sticky) && ws_.has_window(WindowLabel::Workspace);
    s.edge_zone = ws_.has_window(WindowLabel::EdgeZone);
    s.cursor = ws_.cursor();
    s.screens = ns_screens_full_visible_pts_main_unchecked();
    return s;
  });
  if (!snap || !snap->pair_present) return;

  if (snap->edge_zone) {
    post_to_main(main_, [this] { (void)ws_.hide(WindowLabel::EdgeZone); });
  }
  EDGE_ZONE_SHOWN = false;
  EDGE_ZONE_LAST_X = kEdgeZoneUnset;
  EDGE_ZONE_LAST_Y = kEdgeZoneUnset;

  const bool left = side.value_or(DOCK_LEFT.load());
  const PointPts c = snap->cursor;
  const std::string cursor_text = "summon native cursor_pts=(" + std::to_string(whole(c.x)) + "," +
                                  std::to_string(whole(c.y)) + ")";
  if (auto idx = screen_index_at(snap->screens, c)) {
    if (side) {
      DOCK_LEFT = *side;
      plan_inputs_changed();
    }
    const ScreenPair& target = snap->screens[*idx];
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
    current = screen_index_of_frame(frames, *frame).value_or(0);
  }
  const size_t target = (current + 1) % pairs->size();
  apply_pair(pair_frames_unclamped((*pairs)[target], DOCK_LEFT.load()));
  zone_log("move_to_active screen[" + std::to_string(current) + "] -> [" + std::to_string(target) +
           "] frame=" + debug_text((*pairs)[target].frame));
  return {};
}

void Placement::on_pair_window_focus(WindowLabel, bool focused) {
  if (focused && !ALWAYS_FLOATING.load()) raise_pair_sticky_on_top();
}

void Placement::raise_pair_sticky_on_top() {
  main_.post([this] {
    if (ws_.has_window(WindowLabel::Workspace)) ws_.order_front(WindowLabel::Workspace);
    if (ws_.has_window(WindowLabel::Sticky)) ws_.order_front(WindowLabel::Sticky);
  });
}

void Placement::startup_sticky() {
  configure_ns_window_inner(WindowLabel::Sticky, kLevelFloating, true);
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
  WS_CURRENT_IGNORE = true;
}

void Placement::startup_edge_zone() {
  configure_ns_window_inner(WindowLabel::EdgeZone, kLevelFloating, true);
}

// --- window commands ---------------------------------------------------------------------

ShellResult<void> Placement::set_dock_edge(bool left) {
  DOCK_LEFT = left;
  plan_inputs_changed();
  write_pref_file(data_dir(), "dock_edge", left ? "left" : "right");
  if (!ws_.has_window(WindowLabel::Sticky)) return std::unexpected("no sticky window");
  auto m = shell<std::optional<MonitorInfo>>(
      [](WindowSystem& ws) { return ws.current_monitor(WindowLabel::Sticky); });
  if (!m) return std::unexpected(m.error());
  if (*m) {
    place_sticky_on(**m);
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
  const int64_t level = (collapsed || ALWAYS_FLOATING.load()) ? kLevelFloating : kLevelNormal;
  configure_ns_window_inner(WindowLabel::Sticky, level, true);
  set_always_on_top(WindowLabel::Sticky, level != kLevelNormal);
  (void)sync_tevra_glass();
}

namespace {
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
  post_to_main(main_, [this] {
    if (ws_.has_window(WindowLabel::Workspace)) ws_.refresh_content(WindowLabel::Workspace);
  });
}

void Placement::set_workspace_drag_active(bool active) {
  WS_DRAG_ACTIVE = active;
  plan_inputs_changed();
  if (!active) {
    refresh_workspace_content();
    return;
  }
  post_to_main(main_, [this] {
    if (ws_.has_window(WindowLabel::Workspace))
      ws_.set_ignores_mouse(WindowLabel::Workspace, false);
  });
  WS_CURRENT_IGNORE = false;
}

void Placement::set_ws_gesture_active(bool active) {
  WS_GESTURE_ACTIVE = active;
  plan_inputs_changed();
  if (!active) return;
  post_to_main(main_, [this] {
    if (ws_.has_window(WindowLabel::Workspace))
      ws_.set_ignores_mouse(WindowLabel::Workspace, false);
  });
  WS_CURRENT_IGNORE = false;
}

void Placement::set_width_drag_active(bool active) {
  WIDTH_DRAG_ACTIVE = active;
  if (active)
    HEALTH_CHECK_TICKS = 0;
  else
    refresh_workspace_content();
}

void Placement::set_edit_active(bool active) { EDIT_ACTIVE = active; }

void Placement::update_workspace_visible_width(uint32_t width) {
  const uint32_t before = WS_VISIBLE_WIDTH.exchange(std::max<uint32_t>(width, 1));
  plan_inputs_changed();
  if (width < before) refresh_workspace_content();
}

void Placement::set_always_floating(bool floating) {
  ALWAYS_FLOATING = floating;
  const bool collapsed = STICKY_COLLAPSED.load();
  const std::array<bool, 3> has{ws_.has_window(WindowLabel::Sticky),
                                ws_.has_window(WindowLabel::Workspace),
                                ws_.has_window(WindowLabel::EdgeZone)};
  if (has[0]) {
    configure_ns_window_inner(WindowLabel::Sticky,
                              (floating || collapsed) ? kLevelFloating : kLevelNormal, false);
    set_always_on_top(WindowLabel::Sticky, collapsed ? true : floating);
  }
  if (has[1]) {
    configure_ns_window_inner(WindowLabel::Workspace, floating ? kLevelFloating : kLevelNormal,
                              false);
    set_always_on_top(WindowLabel::Workspace, floating);
  }
  if (has[2]) {
    configure_ns_window_inner(WindowLabel::EdgeZone, kLevelFloating, false);
    set_always_on_top(WindowLabel::EdgeZone, true);
  }
  if (has[0]) (void)place_sticky();
  if (has[1]) (void)place_workspace_max();
}

ShellResult<void> Placement::set_tevra_style(std::string_view style) {
  const std::string canonical = canonical_tevra_style(style);
  write_pref_file(data_dir(), "tevra_style", canonical);
  TEVRA_STYLE_GLASS = canonical == "glass";
  if (!ws_.has_window(WindowLabel::Sticky)) return std::unexpected("no sticky window");
  return sync_tevra_glass();
}

// --- chrome and style ----------------------------------------------------------------------

void Placement::configure_ns_window_inner(WindowLabel w, int64_t level, bool bypass_guard) {
  if (!bypass_guard && guard_active()) {
    if (guard_.set_drift_pending) guard_.set_drift_pending();
    return;
  }
  post_to_main(main_, [this, w, level] {
    if (!ws_.has_window(w)) return;
    ws_.set_level(w, level);
    ws_.set_hides_on_deactivate(w, false);
    ws_.set_movable(w, false);
    ws_.set_restorable(w, false);
    ws_.invalidate_restorable_state(w);
    ws_.set_collection_behavior(w, kHealthyCollectionBehavior);
    ws_.set_sharing_type(w, kHealthySharingType);
  });
}

void Placement::reassert_window_chrome(WindowLabel w, int64_t level) {
  post_to_main(main_, [this, w, level] {
    if (!ws_.has_window(w)) return;
    ws_.set_level(w, level);
    ws_.set_hides_on_deactivate(w, false);
    ws_.set_movable(w, false);
    ws_.set_collection_behavior(w, kHealthyCollectionBehavior);
    ws_.set_sharing_type(w, kHealthySharingType);
  });
}

std::optional<WindowChrome> Placement::read_window_chrome(WindowLabel w) {
  auto r = dispatch_to_main(main_, [this, w]() -> std::optional<WindowChrome> {
    if (!ws_.has_window(w)) return std::nullopt;
    return ws_.chrome(w);
  });
  if (!r) return std::nullopt;
  return *r;
}

void Placement::set_always_on_top(WindowLabel w, bool on) {
  // Always queued, so it lands after the chrome change of the same command.
  main_.post([this, w, on] {
    if (ws_.has_window(w)) (void)ws_.set_always_on_top(w, on);
  });
}

std::string Placement::read_persisted_tevra_style() {
  auto text = read_pref_file(data_dir() / "tevra_style");
  return text ? canonical_tevra_style(*text) : "black";
}

bool Placement::read_persisted_dock_left() {
  auto text = read_pref_file(data_dir() / "dock_edge");
  return text && dock_left_from_text(*text);
}

ShellResult<void> Placement::sync_tevra_glass() {
  const bool glass = TEVRA_STYLE_GLASS.load();
  const bool want_sticky = glass && !STICKY_COLLAPSED.load();
  const bool want_ws = glass && PAIR_EXPANDED.load();
  if (want_sticky == TEVRA_GLASS_APPLIED.load() && want_ws == TEVRA_GLASS_WS_APPLIED.load())
    return {};

  auto r = dispatch_to_main(main_, [this, want_sticky, want_ws] {
    bool ok = true;
    auto sync_one = [&](WindowLabel w, bool want, std::atomic<bool>& applied) {
      if (!ws_.has_window(w) || want == applied.load()) return;
      if (want) {
        auto done = ws_.set_glass(w, true);
        if (done) {
          applied = true;
        } else {
          health_line("[tevra] glass apply failed: " + nlohmann::json(done.error()).dump());
          ok = false;
        }
      } else {
        (void)ws_.set_glass(w, false);
        applied = false;
      }
    };
    sync_one(WindowLabel::Sticky, want_sticky, TEVRA_GLASS_APPLIED);
    sync_one(WindowLabel::Workspace, want_ws, TEVRA_GLASS_WS_APPLIED);
    return ok;
  });
  if (!r) return std::unexpected("glass dispatch failed: " + std::string(main_err_name(r.error())));
  if (!*r) return std::unexpected("glass apply failed");
  return {};
}

// --- health check ------------------------------------------------------------------------

void Placement::set_plan_inputs_listener(std::function<void()> listener) {
  std::lock_guard lock(plan_listener_mu_);
  plan_listener_ = std::move(listener);
}

void Placement::plan_inputs_changed() {
  std::function<void()> listener;
  {
    std::lock_guard lock(plan_listener_mu_);
    listener = plan_listener_;
  }
  if (listener) listener();
}

bool Placement::health_check_due(bool power_active, uint32_t ticks_before_increment,
                                 int64_t ms_since_power_change) {
  return power_active && ticks_before_increment >= 30 && ms_since_power_change > 1500 &&
         !WIDTH_DRAG_ACTIVE.load() && !WS_DRAG_ACTIVE.load() && !EDIT_ACTIVE.load();
}

bool Placement::may_repair(HealthCheckState& state, RepairKind kind) {
  RepairBackOff& b = state.backoff[static_cast<size_t>(kind)];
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
  diagnostic_line("[kova] the window manager keeps overriding " + std::string(what) + " (" +
                  std::to_string(kRepairsBeforeBackOff) +
                  " repairs within a minute); leaving it as it is for " +
                  std::to_string(b.last_back_off().count()) + " minutes");
  return false;
}

void Placement::health_check(HealthCheckState& state) {
  HEALTH_CHECK_TICKS = 0;

  // 1. Bounds: the strip on some monitor at its width, the workspace inside some monitor.
  auto mons = shell<std::vector<MonitorInfo>>([](WindowSystem& ws) { return ws.monitors(); });
  if (mons && !mons->empty()) {
    const size_t prev = state.prev_monitor_count;
    state.prev_monitor_count = mons->size();
    const bool skip = guard_active() && (mons->size() == prev || prev == 0);
    if (!skip) {
      struct Outer {
        ShellResult<PhysPos> pos;
        ShellResult<PhysSize> size;
      };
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
          const auto expected = static_cast<int64_t>(std::trunc(kStickyWidthPts * m.scale_factor));
          if (std::llabs(int64_t{size.w} - expected) <= 20) healthy_size = true;
        }
        bool ws_inside = true;
        if (auto ws = outer(WindowLabel::Workspace)) {
          const PhysRect wr{ws->first.x, ws->first.y, ws->second.w, ws->second.h};
          ws_inside = geom::is_rect_fully_inside_any_phys_tol(wr, bounds, 4);
        }
        const auto now = clock_.steady_now();
        auto& bounds_backoff = state.backoff[static_cast<size_t>(RepairKind::StripBounds)];
        if (healthy_pos && healthy_size && ws_inside) bounds_backoff.on_healthy(now);
        if ((!healthy_pos || !healthy_size || !ws_inside) &&
            may_repair(state, RepairKind::StripBounds)) {
          health_line("[tevra] HEALTH: invalid window state sticky_pos=(" + std::to_string(pos.x) +
                      "," + std::to_string(pos.y) + ") sticky_size=(" + std::to_string(size.w) +
                      "x" + std::to_string(size.h) + ") healthy_pos=" + tf(healthy_pos) +
                      " healthy_size=" + tf(healthy_size) + " ws_inside_single=" + tf(ws_inside) +
                      " → recover");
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
    auto visible = ns_screen_visible_frame_for_monitor(m);
    auto wpos =
        shell<PhysPos>([](WindowSystem& ws) { return ws.outer_position(WindowLabel::Workspace); });
    auto wsize =
        shell<PhysSize>([](WindowSystem& ws) { return ws.outer_size(WindowLabel::Workspace); });
    if (visible && wpos && wsize) {
      auto& align_backoff = state.backoff[static_cast<size_t>(RepairKind::BoardAlignment)];
      std::optional<std::string> drift;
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
        place_workspace_max_on(m);
      }
    }
  }

  // 3. Chrome drift against the level rule.
  const auto now = clock_.steady_now();
  for (WindowLabel w : {WindowLabel::Sticky, WindowLabel::Workspace}) {
    auto chrome = read_window_chrome(w);
    const WindowChrome healthy{rule_level(w), kHealthySharingType, kHealthyCollectionBehavior};
    const RepairKind kind =
        w == WindowLabel::Sticky ? RepairKind::StickyChrome : RepairKind::WorkspaceChrome;
    if (chrome && *chrome == healthy) state.backoff[static_cast<size_t>(kind)].on_healthy(now);
    if (chrome && *chrome != healthy && may_repair(state, kind)) {
      health_line("[tevra] HEALTH: " + std::string(label_name(w)) +
                  " chrome drift level=" + std::to_string(chrome->level) +
                  " sharing=" + std::to_string(chrome->sharing_type) +
                  " behavior=" + std::to_string(chrome->collection_behavior) + " → reassert");
      configure_ns_window_inner(w, rule_level(w), false);
    }
  }
}

}  // namespace kova
