// The two-finger swipe: a horizontal touchpad swipe anywhere on the desktop becomes one
// "summon-kova" event carrying the direction the fingers moved.
//
//   idle ──began / gap > 180 ms──► accumulating ──|ax| ≥ 120 pt, 3|ay| < |ax|──► fired
//     ▲                                 │                                          │
//     └──────────── ended / cancelled ◄─┴──────────────────────────────────────────┘
//   (a began event or a gap also starts a new gesture from any state)
//
// Only precise (touchpad) deltas without momentum count. Gestures that begin over another
// application's window are ignored by the global monitor for their whole duration.
//
// The recogniser is thread-safe (atomics); the platform monitors call it on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "native/base/clock.h"
#include "native/base/log.h"

namespace kova {

// Gesture phase bits of a scroll event.
inline constexpr uint32_t kPhaseBegan = 1;
inline constexpr uint32_t kPhaseChanged = 4;
inline constexpr uint32_t kPhaseEnded = 8;
inline constexpr uint32_t kPhaseCancelled = 16;

struct ScrollEvent {
  bool precise = false;  // touchpad deltas (a mouse wheel is not precise)
  double dx = 0;         // points
  double dy = 0;
  uint32_t phase = 0;
  uint32_t momentum_phase = 0;
};

// Swipe diagnostics go to standard error as "[kova-swipe] <line>" when TEVRA_SYNC_LOG or
// KOVA_SWIPE_DEBUG is set to valid UTF-8 text (both read at every line).
bool swipe_log_enabled();
void swipe_log(std::string_view line);

class SwipeRecognizer {
 public:
  // `emit` receives "left" or "right". `log` receives lines without their tag; the default
  // is swipe_log.
  using Emit = std::function<void(const std::string& dir)>;
  SwipeRecognizer(EpochClock clock, Emit emit, std::function<void(std::string_view)> log = {});

  // The recogniser, fed by both monitors.
  void handle_swipe_event(const ScrollEvent& ev);

  // The global monitor: at each began phase decides (by asking `over_other_app`) whether the
  // gesture is blocked; the decision holds until the next began phase.
  void handle_global_event(const ScrollEvent& ev, const std::function<bool()>& over_other_app);
  // The local monitor (events delivered to our own windows).
  void handle_local_event(const ScrollEvent& ev) { handle_swipe_event(ev); }

  bool global_blocked() const { return global_blocked_.load(); }

 private:
  void log(std::string_view line);

  EpochClock clock_;
  Emit emit_;
  std::function<void(std::string_view)> log_;
  std::atomic<bool> global_blocked_{false};  // SWIPE_GLOBAL_BLOCKED
  std::atomic<uint64_t> raw_count_{0};       // SWIPE_RAW_COUNT
  std::atomic<uint64_t> last_event_ms_{0};   // SWIPE_LAST_EVENT_MS
  std::atomic<bool> fired_{false};           // SWIPE_FIRED
  std::atomic<int64_t> acc_x_{0};            // SWIPE_ACC_X, hundredths of a point
  std::atomic<int64_t> acc_y_{0};            // SWIPE_ACC_Y
};

// What the platform layer knows of the device behind a scroll report.
struct ScrollDevice {
  bool touchpad = false;  // precise deltas
  bool natural = false;   // the driver inverts deltas so that content follows the fingers
};

// X11 scroll reports carry no gesture phases and their sign follows the user's scrolling
// preference. This turns one report (deltas in points, as the driver sends them) into a
// recogniser event whose deltas follow the fingers, and marks the first touchpad report after
// a pause of more than 180 ms as the start of a gesture, so that the global monitor makes its
// blocked decision once per gesture.
class ScrollPhaser {
 public:
  ScrollEvent to_event(const ScrollDevice& device, double dx, double dy, uint64_t now_ms);

 private:
  std::optional<uint64_t> last_ms_;
};

// A window as the window manager stacks it, with its bounds in top-left points.
struct StackedWindow {
  int layer = 0;     // 0 for normal application windows
  int64_t pid = -1;  // owner process, negative when unknown
  std::optional<double> x, y, w, h;
};

// True when the first window (front to back) under the cursor that is a normal window of
// another process exists. `cy` is in bottom-left points; a primary height of 0 (not yet known)
// answers false.
bool cursor_over_other_app(double cx, double cy, double primary_height,
                           std::span<const StackedWindow> front_to_back, int64_t own_pid);

// The on-screen window list, front to back; nullopt when it cannot be read. Abstract so that
// it can be faked in tests; the X11 implementation reads the window manager's stacking list.
class WindowListSource {
 public:
  virtual ~WindowListSource() = default;
  virtual std::optional<std::vector<StackedWindow>> on_screen_windows() = 0;
};

}  // namespace kova
