// The cursor-polling task: while the pointer moves it decides, from the cursor, which of the
// strip and the workspace takes clicks, tells the pages where the cursor is ("menu-area",
// "tab-hover"), drives the edge zone on other screens, and acts on power-state changes, the
// guard's drift catch-up and the health check.
//
// One tick, in order:
//   1 wait (below)                              6 workspace drag: workspace takes clicks, end
//   2 windows missing: end                      7 health check when due (Active only)
//   3 drain the power bus; on a new state run   8 cursor plan -> apply_plan (changes only)
//     the transition (cloak / wake recovery)    9 edge zone: plan, frame on a moved origin,
//   4 drift catch-up after the guard                show / hide on change, zone log lines
//   5 Idle/Frozen: hide the edge zone, end
//
// The wait. Where the window system reports its changes (on X11: XInput 2 raw motion on the
// root, window and screen events), the task sleeps until one arrives, or a power change or a
// command changes what the plan reads, and then ticks at most every 33 ms while they keep
// coming; with nothing happening it ticks once a second, for the health check. Elsewhere,
// and for the short spells that are timed (the 300 ms click hold-off and 1.5 s zone grace
// after a wake, a drift catch-up waiting for the guard), it ticks every 33 ms. Always 1 s
// while Idle or Frozen.
//
// Steps 8 and 9 (a "plan run") run only when something they read may have changed: the
// window system's change sequence moved, a fresh read differs from the last one, a flag the
// plan reads changed, or a hold-off or grace period ended. Otherwise they would compute the
// same plan and send nothing, so a still pointer costs no plan runs at all.
//
// Where the window system tells the pointer's moves from the rest and reads the pointer off
// the main thread (X11), a moving pointer costs no plan runs either while it stays within the
// last run's stable region (plan_stable_region): a tick after a move alone reads the pointer
// through the probe, with no visit to the main thread, and reads and plans in full only when
// the pointer has left the region. Anything else the plan reads (the layout sequence, the
// flags, fresh reads of windows and screens) plans as before.
//
// The planning steps are pure functions (plan_cursor, plan_edge_zone_pts); PollingTask runs
// one tick at a time on a thread of its own and talks to windows only through posted messages
// and bounded main-thread reads.
#pragma once

#include <asio/io_context.hpp>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "native/guards/power.h"
#include "native/placement/placement.h"

namespace kova {

// The edge zone's frame in bottom-left points.
struct ZoneRectPts {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool operator==(const ZoneRectPts&) const = default;
};
// "ZoneRectPts { x: 0.0, y: 324.0, w: 16.0, h: 432.0 }"
std::string debug_text(const ZoneRectPts& z);

// The zone on the first screen other than the strip's whose left or right 24-point edge band,
// within its vertically centred 40 %, holds the cursor. None on a single screen.
std::optional<ZoneRectPts> plan_edge_zone_pts(std::span<const ScreenPts> frames,
                                              std::optional<size_t> strip_index, double cx,
                                              double cy);

// Which window lets clicks through, and where the cursor is for the pages.
struct CursorPlan {
  bool sticky_ignore = false;
  bool ws_ignore = false;
  bool tab_hover = false;
  bool menu_area = false;
  bool operator==(const CursorPlan&) const = default;
};

struct CursorInputs {
  PointPts cursor;                     // bottom-left points
  MonitorInfo monitor;                 // the strip's monitor
  std::optional<MonitorInfo> primary;  // absent when it cannot be read
  bool ws_visible = false;
  bool dock_left = false;
  bool collapsed = false;
  uint32_t ws_visible_width = 14;
  bool ws_gesture = false;
};

struct CursorDecision {
  CursorPlan plan;
  double primary_height = 0;  // points
};
CursorDecision plan_cursor(const CursorInputs& in);

// A rectangle (bottom-left points, edges included) around the cursor within which
// plan_cursor(in) and plan_edge_zone_pts(zone_frames, strip_index, ...) give what they give at
// in.cursor: none of the lines they test cuts through it. Just the cursor itself when it is on
// such a line. `zone_frames` is empty when no edge zone is planned.
struct StableRegion {
  double x0 = 0;
  double x1 = 0;
  double y0 = 0;
  double y1 = 0;
  bool contains(PointPts p) const { return x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1; }
};
StableRegion plan_stable_region(const CursorInputs& in, std::span<const ScreenPts> zone_frames,
                                std::optional<size_t> strip_index);

// Process-wide values of the polling task (the rest are in flags.h).
inline std::atomic<int64_t> EDGE_ZONE_GRACE_UNTIL{0};  // epoch ms: no zone before this
inline std::atomic<uint64_t> PRIMARY_HEIGHT_BITS{0};   // f64 bits; 0 = unknown
inline std::atomic<int64_t> IGNORE_HOLD_UNTIL{0};      // epoch ms: no click-through before this
inline std::atomic<bool> STICKY_CURRENT_IGNORE{false};
inline std::atomic<bool> LAST_TAB_HOVER{false};
inline std::atomic<bool> LAST_MENU_AREA{false};

inline double primary_height_pts() { return std::bit_cast<double>(PRIMARY_HEIGHT_BITS.load()); }
// Puts the values above back to their initial state (tests).
void reset_polling_values();

inline constexpr std::chrono::milliseconds kTickActive{33};
inline constexpr std::chrono::milliseconds kTickDormant{1000};
// The tick while waiting for changes finds none: the health check's beat.
inline constexpr std::chrono::milliseconds kTickQuiet{1000};
// 33 ms periods between fresh cursor reads when the window system reports no change (about
// 1.5 s): the backstop for what it cannot see, such as a pointer warped by another client.
// The health check, about once a second while it runs, takes fresh reads too, so this rarely
// fires on its own.
inline constexpr uint32_t kRereadTicks = 45;

class PollingTask {
 public:
  struct Options {
    EmitFn emit;          // "menu-area", "tab-hover"
    LogSink power_log;    // "[kova-power]" lines; default standard error
    DelayedRunner later;  // the 16 ms wait of the drift catch-up
    // Called from any thread when something a tick reads changed: the window system's
    // change sequence moved, the power state changed, a command changed a plan flag. When
    // set, the task registers it with the window system, the placement and the bus, so
    // build and destroy the task on the main thread.
    std::function<void()> wake;
    LogSink plan_trace;  // one "[kova] cursor plan <count>" line per plan run (tests)
  };
  PollingTask(Placement& placement, std::shared_ptr<StateBus> bus, Options options);
  ~PollingTask();
  PollingTask(const PollingTask&) = delete;
  PollingTask& operator=(const PollingTask&) = delete;

  // Wait before the next tick: 1 s while the bus is Idle or Frozen, else 33 ms.
  std::chrono::milliseconds next_delay() const;
  // Whether the next tick may wait for a wake (or kTickQuiet) instead of next_delay(): the
  // window system reports changes, the bus is not dormant, and no hold-off, grace period or
  // drift catch-up is running out on a timer.
  bool waits_for_changes() const;
  // One tick (steps 2 to 9). `periods` is how many 33 ms periods it stands for (1 when
  // polling; about 30 for a quiet tick), which the health check and the fresh-read
  // backstop count. Never runs concurrently with itself.
  void tick(uint32_t periods = 1);
  // Plan runs (steps 8 and 9) so far.
  uint64_t plan_runs() const { return plan_runs_.load(); }

  void apply_plan(const CursorPlan& plan);
  void handle_power_transition(PowerState prev, PowerState next);

 private:
  int64_t now_ms() const { return placement_.clock().epoch_ms(); }
  void post(std::function<void(WindowSystem&)> work);
  // Plans, shows or hides the edge zone; `zone_frames` and `strip_index` get what it planned
  // over (empty frames when it planned none).
  void edge_zone(bool collapsed, PointPts cursor, const std::optional<ScreenPts>& strip_screen,
                 std::vector<ScreenPts>& zone_frames, std::optional<size_t>& strip_index);
  void hide_edge_zone();

  // What the cursor plan reads on the main thread.
  struct CursorReads {
    PointPts cursor;
    ShellResult<std::optional<MonitorInfo>> monitor;
    ShellResult<std::optional<MonitorInfo>> primary;
    bool ws_visible = false;
    std::optional<ScreenPts> strip_screen;  // read while collapsed only
    bool operator==(const CursorReads& o) const {
      return cursor.x == o.cursor.x && cursor.y == o.cursor.y && monitor == o.monitor &&
             primary == o.primary && ws_visible == o.ws_visible && strip_screen == o.strip_screen;
    }
  };
  // What a plan run reads besides the window system.
  struct PlanFlags {
    bool collapsed = false;
    bool dock_left = false;
    bool gesture = false;
    bool hold = false;   // within IGNORE_HOLD_UNTIL
    bool grace = false;  // within EDGE_ZONE_GRACE_UNTIL
    uint32_t ws_visible_width = 0;
    bool operator==(const PlanFlags&) const = default;
  };
  static CursorReads read_cursor(WindowSystem& ws, bool collapsed);

  // Shared with a health check queued on the main thread, which may outlive a tick.
  struct Health {
    HealthCheckState state;
    std::atomic<bool> pending{false};
  };

  Placement& placement_;
  std::shared_ptr<StateBus> bus_;
  Options opt_;
  std::shared_ptr<StateBus::Subscription> sub_;
  PowerState last_state_;
  std::vector<ScreenPts> cached_frames_;
  uint32_t refresh_counter_ = 0;  // 0..14
  uint32_t tick_counter_ = 0;
  std::shared_ptr<Health> health_ = std::make_shared<Health>();
  std::optional<CursorReads> reads_;
  std::optional<uint64_t> reads_seq_;
  bool reads_collapsed_ = false;
  uint32_t reads_age_ = 0;
  // What a window system may shape click-through by besides the plan's choices (on layer-shell
  // the input regions follow the strip's tab and the board's panel): the folded state, the dock
  // side and the panel's width at the last plan run. A change sends the choices again.
  struct RegionShape {
    bool collapsed = false;
    bool dock_left = false;
    uint32_t ws_visible_width = 0;
    bool operator==(const RegionShape&) const = default;
  };
  std::optional<RegionShape> region_shape_;
  // The inputs of the last plan run; absent when the next tick must plan whatever it reads.
  std::optional<PlanFlags> planned_flags_;
  std::optional<uint64_t> planned_seq_;
  // The pointer read off the main thread, where the window system offers it; with it, the
  // layout sequence at the last reads and plan run, and where the last run's plan holds.
  std::unique_ptr<PointerProbe> probe_;
  std::optional<uint64_t> reads_layout_seq_;
  std::optional<uint64_t> planned_layout_seq_;
  std::optional<StableRegion> stable_;
  int64_t stable_until_ = 0;  // epoch ms; a region drawn on cached screen frames
  std::atomic<uint64_t> plan_runs_{0};
};

// Runs a PollingTask on a thread of its own until stop() or destruction; `io` runs the
// drift catch-up's short waits.
class CursorPolling {
 public:
  virtual ~CursorPolling() = default;
  virtual void stop() = 0;
};
std::unique_ptr<CursorPolling> start_cursor_polling(asio::io_context& io, Placement& placement,
                                                    std::shared_ptr<StateBus> bus,
                                                    PollingTask::Options options);

// A DelayedRunner on an Asio context (steady_timer per call).
DelayedRunner asio_delayed_runner(asio::io_context& io);

}  // namespace kova
