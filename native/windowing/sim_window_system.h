// The simulated window system: screens, a cursor and three windows held in memory, every
// call recorded, and switches that make shell-level calls fail. Used by the tests and by
// the browser-hosted mode (which has no windows of its own).
//
// Also a simulated main thread that the owner pumps, and a clock the owner moves.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "native/base/main_thread.h"
#include "native/windowing/window_system.h"

namespace kova {

// Closures posted here wait until pump() runs them, in posting order. The thread that built
// it is the main thread.
class SimMainThread final : public MainThread {
 public:
  SimMainThread() : main_id_(std::this_thread::get_id()) {}

  void post(std::function<void()> work) override;
  bool is_main_thread() const override;

  // Runs queued closures, also those queued while pumping; returns how many ran.
  size_t pump();
  size_t pending() const;

  // When false, no thread counts as the main thread (dispatches then wait and time out
  // unless someone pumps).
  void set_caller_is_main(bool on) { caller_is_main_ = on; }
  // When set, post() drops closures unrun, as a main loop that refuses work would.
  void set_refuse_posts(bool on) { refuse_posts_ = on; }

 private:
  std::thread::id main_id_;
  std::atomic<bool> caller_is_main_{true};
  std::atomic<bool> refuse_posts_{false};
  mutable std::mutex mu_;
  std::deque<std::function<void()>> queue_;
};

class SimClock final : public Clock {
 public:
  std::chrono::steady_clock::time_point steady_now() const override { return steady_; }
  int64_t epoch_ms() const override { return epoch_ms_; }
  void advance(std::chrono::milliseconds d) {
    steady_ += d;
    epoch_ms_ += d.count();
  }

 private:
  std::chrono::steady_clock::time_point steady_{std::chrono::hours(1)};
  int64_t epoch_ms_ = 1'700'000'000'000;
};

struct SimWindow {
  ScreenPts frame{0, 0, 100, 100};
  int64_t level = 0;
  uint64_t sharing_type = 1;
  uint64_t collection_behavior = 0;
  double alpha = 1.0;
  bool ignores_mouse = false;
  bool visible = false;
  bool focused = false;
  bool always_on_top = false;
  bool glass = false;
  bool hides_on_deactivate = true;
  bool movable = true;
  bool restorable = true;
};

class SimWindowSystem final : public WindowSystem {
 public:
  // Screens, primary first. Each screen's monitor uses the matching scale factor (1 when
  // the list is shorter).
  void set_screens(std::vector<ScreenPair> screens, std::vector<double> scales = {});
  void set_cursor(PointPts p);
  // Moves the cursor without moving the change sequence, as a pointer warped by another client.
  void warp_cursor(PointPts p);
  // When off, change_sequence() is absent, as on a backend that cannot tell.
  void set_reports_changes(bool on) { reports_changes_ = on; }
  // How many times cursor() was read.
  size_t cursor_reads() const { return cursor_reads_.load(); }
  // When on, pointer_probe() hands out a reader and layout_sequence() is present, as on X11,
  // where the pointer's moves need no visit to the main thread.
  void set_probes_pointer(bool on) { probes_pointer_ = on; }
  // How many times a probe read the pointer.
  size_t probe_reads() const { return probe_reads_.load(); }
  void add_window(WindowLabel w, ScreenPts frame = {0, 0, 100, 100});
  void remove_window(WindowLabel w);
  // A copy of a window's state; absent when it does not exist.
  std::optional<SimWindow> window(WindowLabel w) const;
  // Changes a window behind placement's back (drift, a window manager moving it, ...).
  void tamper(WindowLabel w, const std::function<void(SimWindow&)>& change);

  // Makes a shell-level call ("monitors", "primary_monitor", "current_monitor",
  // "outer_position", "outer_size", "is_visible", "show", "hide", "set_focus",
  // "set_always_on_top", "set_glass") fail with `error` until cleared.
  void fail(const std::string& op, const std::string& error);
  void clear_failures();

  // Every call, as "op(label, args)" texts, oldest first.
  std::vector<std::string> calls() const;
  void clear_calls();

  // WindowSystem
  std::vector<ScreenPair> screens() override;
  PointPts cursor() override;
  std::optional<uint64_t> change_sequence() override;
  void set_change_listener(std::function<void()> listener) override;
  std::optional<uint64_t> layout_sequence() override;
  std::unique_ptr<PointerProbe> pointer_probe() override;
  bool has_window(WindowLabel w) override;
  std::optional<ScreenPts> window_screen_frame(WindowLabel w) override;
  void set_frame(WindowLabel w, const ScreenPts& frame) override;
  void set_level(WindowLabel w, int64_t level) override;
  void set_collection_behavior(WindowLabel w, uint64_t behavior) override;
  void set_sharing_type(WindowLabel w, uint64_t sharing_type) override;
  void set_alpha(WindowLabel w, double alpha) override;
  void set_ignores_mouse(WindowLabel w, bool ignore) override;
  void refresh_content(WindowLabel w) override;
  void order_front(WindowLabel w) override;
  void set_hides_on_deactivate(WindowLabel w, bool hides) override;
  void set_movable(WindowLabel w, bool movable) override;
  void set_restorable(WindowLabel w, bool restorable) override;
  void invalidate_restorable_state(WindowLabel w) override;
  std::optional<WindowChrome> chrome(WindowLabel w) override;
  std::expected<void, std::string> set_glass(WindowLabel w, bool on) override;
  ShellResult<std::vector<MonitorInfo>> monitors() override;
  ShellResult<std::optional<MonitorInfo>> primary_monitor() override;
  ShellResult<std::optional<MonitorInfo>> current_monitor(WindowLabel w) override;
  ShellResult<PhysPos> outer_position(WindowLabel w) override;
  ShellResult<PhysSize> outer_size(WindowLabel w) override;
  ShellResult<bool> is_visible(WindowLabel w) override;
  ShellResult<void> show(WindowLabel w) override;
  ShellResult<void> hide(WindowLabel w) override;
  ShellResult<void> set_focus(WindowLabel w) override;
  ShellResult<void> set_always_on_top(WindowLabel w, bool on) override;

 private:
  void record(std::string text);
  // `layout`: more than the pointer may have changed.
  void changed(bool layout = true) {
    if (layout) layout_sequence_.fetch_add(1);
    sequence_.fetch_add(1);
    if (listener_) listener_();
  }
  std::optional<std::string> failure(const std::string& op) const;
  std::vector<MonitorInfo> monitors_locked() const;
  std::optional<size_t> screen_of_frame_locked(const ScreenPts& f) const;
  double scale_of(size_t screen) const;
  SimWindow* find(WindowLabel w);

  mutable std::recursive_mutex mu_;
  std::vector<ScreenPair> screens_;
  std::vector<double> scales_;
  PointPts cursor_;
  std::map<WindowLabel, SimWindow> windows_;
  std::map<std::string, std::string> failures_;
  std::vector<std::string> calls_;
  std::atomic<uint64_t> sequence_{0};
  std::atomic<uint64_t> layout_sequence_{0};
  std::function<void()> listener_;  // guarded by mu_, like every caller of changed()
  std::atomic<bool> reports_changes_{true};
  std::atomic<size_t> cursor_reads_{0};
  std::atomic<bool> probes_pointer_{false};
  std::atomic<size_t> probe_reads_{0};
};

}  // namespace kova
