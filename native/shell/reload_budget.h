// How often a page whose web process ended may be loaded again: at most kMaxReloads times
// within any kWindow. A web process that cannot start at all (a missing graphics library,
// a broken installation) would otherwise be restarted in a tight loop for as long as the app
// runs; past the budget the page is left unloaded (and a line says so) until a later end of
// its process finds the budget free again.
#pragma once

#include <chrono>
#include <deque>

namespace kova {

class ReloadBudget {
 public:
  static constexpr int kMaxReloads = 3;
  static constexpr std::chrono::seconds kWindow{60};

  // Records a reload at `now` and says whether it may go ahead.
  bool take(std::chrono::steady_clock::time_point now) {
    while (!recent_.empty() && now - recent_.front() >= kWindow) recent_.pop_front();
    if (recent_.size() >= static_cast<size_t>(kMaxReloads)) return false;
    recent_.push_back(now);
    return true;
  }

 private:
  std::deque<std::chrono::steady_clock::time_point> recent_;
};

}  // namespace kova
