/*
 * Decides whether a resize during the start-up settle period re-places the strip, at most once per
 * kThrottle.
 */
#include "native/shell/desktop_settle.h"

namespace kova {

// Backdating by a second lets the first resize, even one at creation, pass the throttle.
StartupSettle::StartupSettle(Clock::time_point created)
    : last_(created - std::chrono::seconds(1)) {}

bool StartupSettle::on_resize(Clock::time_point now) {
  if (!settling_.load()) return false;
  std::lock_guard lock(mu_);
  if (now - last_ < kThrottle) return false;
  last_ = now;
  return true;
}

}  // namespace kova
