// Window placement over one WindowSystem: screen reads with the bounded main-thread wait and
// the screen cache, monitor choice, docking and pairing of the strip and the workspace, the
// window commands' behaviour, native chrome, background style and glass, and the health
// check run by the cursor-polling task.
//
// One Placement exists per process (the desktop app and the browser-hosted mode each build
// one); its methods may be called from any thread unless marked "main only". Frame and
// chrome changes are posted to the main thread without waiting; reads wait at most 50 ms
// (shell-level calls from other threads wait up to kShellWaitBound). Failures are values:
// a command fails with a text, placement that cannot read screens does nothing.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/base/dispatch.h"
#include "native/base/main_thread.h"
#include "native/placement/geometry.h"
#include "native/placement/repair_backoff.h"
#include "native/windowing/window_system.h"

namespace kova {

// Emits an application-wide event; the shell passes its event bus. Failures are ignored.
using EmitFn = std::function<void(std::string_view name, const nlohmann::ordered_json& payload)>;
// Receives one diagnostic line (without its line end).
using LineSink = std::function<void(std::string_view line)>;

// The desktop-switch guard as chrome changes see it. `active` says whether guarded changes
// must be deferred now; `set_drift_pending` records that one was skipped. The shell passes
// the guard's; without them nothing is deferred.
struct GuardHooks {
  std::function<bool()> active;
  std::function<void()> set_drift_pending;
};

inline constexpr std::chrono::milliseconds kShellWaitBound{1000};

// The kinds of repair the health check makes, each with its own back-off.
enum class RepairKind : uint8_t { StripBounds, BoardAlignment, StickyChrome, WorkspaceChrome };
inline constexpr size_t kRepairKinds = 4;

// What the health check keeps between runs.
struct HealthCheckState {
  size_t prev_monitor_count = 0;
  std::array<RepairBackOff, kRepairKinds> backoff{};
};

class Placement {
 public:
  Placement(WindowSystem& ws, MainThread& main, Clock& clock = system_clock());

  // Wiring (call before use).
  void set_emitter(EmitFn emit) { emit_ = std::move(emit); }
  void set_app_data_dir(std::function<std::filesystem::path()> dir) { data_dir_ = std::move(dir); }
  void set_guard(GuardHooks guard) { guard_ = std::move(guard); }
  // "[tevra] ..." lines (health check, glass failures); default: standard output.
  void set_health_sink(LineSink sink) { health_out_ = std::move(sink); }
  void set_zone_sink(LineSink sink) { zone_out_ = std::move(sink); }  // default: zone log
  // "[kova] ..." lines of the health check's back-off; default: standard error.
  void set_diagnostic_sink(LineSink sink) { diag_out_ = std::move(sink); }

  // Called (on the calling thread) after a command changed a value the cursor plan reads
  // that the window system does not see change: the dock side, the collapsed strip, a board
  // drag or gesture, the board's visible width. The polling task then plans again at once
  // instead of waiting for the pointer to move. Empty to remove.
  void set_plan_inputs_listener(std::function<void()> listener);

  WindowSystem& window_system() { return ws_; }
  MainThread& main_thread() { return main_; }
  Clock& clock() { return clock_; }

  // Runs a shell-level operation on the main thread: in place when already there, else with
  // a wait of at most kShellWaitBound; a failed dispatch becomes an error text.
  template <typename T>
  ShellResult<T> shell(std::function<ShellResult<T>(WindowSystem&)> op) {
    auto r = dispatch_to_main(
        main_, [this, op] { return op(ws_); }, kShellWaitBound);
    if (!r)
      return std::unexpected("window system did not answer: " +
                             std::string(main_err_name(r.error())));
    return std::move(*r);
  }

  // --- screens -------------------------------------------------------------------------
  // Main only. At most 16 entries, primary first.
  std::vector<ScreenPts> ns_screen_frames_pts_main_unchecked();
  std::vector<ScreenPair> ns_screens_full_visible_pts_main_unchecked();
  std::optional<ScreenPts> window_screen_frame_pts_main_unchecked(WindowLabel w);
  // Dispatched.
  std::optional<ScreenPts> window_screen_frame_pts(WindowLabel w);
  std::expected<std::vector<ScreenPair>, MainErr> screen_pairs();
  std::optional<PointPts> cursor_pts();
  // Frames, served from a cache younger than 3 s; on a failed read the stale cache (or an
  // empty list) is returned.
  std::vector<ScreenPts> ns_screen_frames_pts_safe();
  std::optional<ScreenPair> find_screen_pts_for_monitor(const MonitorInfo& m);
  std::optional<PhysRect> ns_screen_visible_frame_for_monitor(const MonitorInfo& m);
  // Applies a frame: at once on the main thread, else posted without waiting (in order).
  void set_window_frame_pts(WindowLabel w, const ScreenPts& frame);

  // --- monitor choice and pairing --------------------------------------------------------
  // The monitor under the cursor, falling back to the window's monitor, the primary, the
  // first; absent when there is none. A failing shell call in the fall-back chain is the error.
  ShellResult<std::optional<MonitorInfo>> pick_monitor(WindowLabel w);
  void place_sticky_on(const MonitorInfo& m);
  void place_workspace_max_on(const MonitorInfo& m);
  ShellResult<void> place_sticky();
  ShellResult<void> place_workspace_max();
  // Moves the pair to the screen under the cursor (keeping the side unless one is given),
  // hides the edge zone and emits "expand-here".
  void summon_here(std::optional<bool> side);
  // Cycles the pair to the next screen.
  ShellResult<void> move_to_active_monitor();
  // Called by the shell when the strip or the workspace gains or loses focus.
  void on_pair_window_focus(WindowLabel w, bool focused);
  void raise_pair_sticky_on_top();

  // Start-up, main only, in this order: strip (chrome, side, place, style, show), then the
  // re-placements the shell schedules call place_sticky, then the workspace.
  void startup_sticky();
  void startup_workspace();
  void startup_edge_zone();

  // --- window commands -------------------------------------------------------------------
  ShellResult<void> set_dock_edge(bool left);
  void summon_to_cursor_monitor(std::optional<bool> left) { summon_here(left); }
  void set_pair_expanded(bool expanded);
  void set_sticky_collapsed(bool collapsed);
  ShellResult<void> show_workspace();
  ShellResult<void> hide_workspace();
  ShellResult<void> focus_workspace();
  ShellResult<void> focus_sticky();
  void set_workspace_drag_active(bool active);
  void set_ws_gesture_active(bool active);
  void set_width_drag_active(bool active);
  void set_edit_active(bool active);
  void update_workspace_visible_width(uint32_t width);
  void set_always_floating(bool floating);
  ShellResult<void> set_tevra_style(std::string_view style);

  // --- chrome and style ------------------------------------------------------------------
  // Level and fixed chrome; deferred (drift recorded) while the guard is active unless
  // bypassed. Posted when off the main thread.
  void configure_ns_window_inner(WindowLabel w, int64_t level, bool bypass_guard);
  // The same without the guard and the restorable calls (wake-up recovery).
  void reassert_window_chrome(WindowLabel w, int64_t level);
  std::optional<WindowChrome> read_window_chrome(WindowLabel w);
  // The shell's always-on-top setting, applied on the main thread after anything already
  // queued there: on → level 5, off → level 0.
  void set_always_on_top(WindowLabel w, bool on);
  std::string read_persisted_tevra_style();
  bool read_persisted_dock_left();
  ShellResult<void> sync_tevra_glass();

  // --- health check ----------------------------------------------------------------------
  // Whether the polling task should run the check on this tick.
  static bool health_check_due(bool power_active, uint32_t ticks_before_increment,
                               int64_t ms_since_power_change);
  // Resets HEALTH_CHECK_TICKS and runs the bounds, alignment and chrome checks, writing one
  // "[tevra] HEALTH: ..." line for each repair. A kind of repair the window manager keeps
  // undoing backs off (repair_backoff.h) with one "[kova]" line on the diagnostic sink.
  // Runs on the polling task.
  void health_check(HealthCheckState& state);

  // Writes one line to the zone log (or the sink set for it).
  void zone_log(std::string_view line);

 private:
  void refresh_workspace_content();
  void health_line(const std::string& line);
  void diagnostic_line(const std::string& line);
  // Whether drift of `kind` found now is to be repaired (see RepairBackOff).
  bool may_repair(HealthCheckState& state, RepairKind kind);
  void emit(std::string_view name, const nlohmann::ordered_json& payload);
  std::filesystem::path data_dir() const;
  void apply_pair(const PairFrames& f);
  bool guard_active() const;
  void plan_inputs_changed();

  WindowSystem& ws_;
  MainThread& main_;
  Clock& clock_;
  EmitFn emit_;
  std::function<std::filesystem::path()> data_dir_;
  GuardHooks guard_;
  LineSink health_out_;
  LineSink zone_out_;
  LineSink diag_out_;

  struct CachedFrames {
    std::chrono::steady_clock::time_point at;
    std::vector<ScreenPts> frames;
  };
  std::mutex cache_mu_;
  std::optional<CachedFrames> cache_;
  std::mutex plan_listener_mu_;
  std::function<void()> plan_listener_;
};

}  // namespace kova
