// The strip's start-up settle period: for 1.5 s after the strip is created its resizes
// re-place it, at most once per 16 ms (the window manager may still move or resize a new
// window during its first frames).
//
// Threads: `end` may be called from any thread; `on_resize` from the main thread (the time of
// the last re-placement is guarded anyway, so a timer thread may use it too).
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

namespace kova {

class StartupSettle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kPeriod{1500};
  static constexpr std::chrono::milliseconds kThrottle{16};

  // Settling from `created` on; the last re-placement counts as one second before it.
  explicit StartupSettle(Clock::time_point created);

  bool settling() const { return settling_.load(); }
  void end() { settling_.store(false); }

  // A resize at `now`: true (and `now` recorded as the last re-placement) when the strip
  // should be placed again.
  bool on_resize(Clock::time_point now);

 private:
  std::atomic<bool> settling_{true};
  std::mutex mu_;
  Clock::time_point last_;
};

}  // namespace kova
