// When to stop repairing what the window manager keeps undoing.
//
// Some window managers place windows themselves and ignore the positions an application asks
// for (weston's XWayland, tiling managers). The health check would then repair the same drift
// every second forever, moving the windows again and again. Each kind of repair therefore
// keeps the times of its recent repairs: a drift found after kRepairsBeforeBackOff repairs of
// that kind within kRepairWindow is left alone for a while (kFirstBackOff, doubling on each
// back-off in a row up to kLongestBackOff). A check that finds the kind healthy again ends
// the doubling.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace kova {

inline constexpr int kRepairsBeforeBackOff = 3;
inline constexpr std::chrono::seconds kRepairWindow{60};
inline constexpr std::chrono::minutes kFirstBackOff{5};
inline constexpr std::chrono::minutes kLongestBackOff{40};

class RepairBackOff {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  enum class Verdict : uint8_t {
    Repair,        // repair the drift now
    StartBackOff,  // leave it; a back-off begins now (say so once)
    Hold,          // leave it; a back-off is running
  };

  // A check found drift of this kind at `now`.
  Verdict on_drift(TimePoint now);
  // A check found this kind healthy at `now`.
  void on_healthy(TimePoint now);

  bool backing_off(TimePoint now) const { return until_ && now < *until_; }
  // Length of the back-off that began last (zero before any).
  std::chrono::minutes last_back_off() const { return last_; }

 private:
  std::deque<TimePoint> repairs_;
  std::optional<TimePoint> until_;
  std::chrono::minutes last_{0};
  int rounds_ = 0;  // back-offs in a row without a healthy check between them
};

}  // namespace kova
