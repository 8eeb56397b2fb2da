/*
 * Tracks one kind of repair: drift is repaired until too many repairs fall in the window, then
 * held for a back-off that doubles per round.
 */
#include "native/placement/repair_backoff.h"

#include <algorithm>

namespace kova {

RepairBackOff::Verdict RepairBackOff::on_drift(TimePoint now) {
  if (until_) {
    if (now < *until_) return Verdict::Hold;
    // The back-off is over: try again, from a clean count.
    until_.reset();
    repairs_.clear();
  }
  while (!repairs_.empty() && now - repairs_.front() >= kRepairWindow) repairs_.pop_front();
  if (static_cast<int>(repairs_.size()) >= kRepairsBeforeBackOff) {
    // The back-off doubles per round: rounds_ 0, 1, 2 and 3 give 5, 10, 20 and 40 minutes, and
    // later rounds stay at 40; the shift is capped at 8 so it cannot overflow.
    last_ = std::min(kLongestBackOff, kFirstBackOff * (1 << std::min(rounds_, 8)));
    ++rounds_;
    until_ = now + last_;
    repairs_.clear();
    return Verdict::StartBackOff;
  }
  repairs_.push_back(now);
  return Verdict::Repair;
}

void RepairBackOff::on_healthy(TimePoint now) {
  // A healthy check during a running back-off is ignored, so the doubling keeps its count.
  if (backing_off(now)) return;
  until_.reset();
  rounds_ = 0;
}

}  // namespace kova
