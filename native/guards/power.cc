/*
 * Implements the power state machine. Events map to target states, and StateBus keeps the current
 * state as an atomic byte and copies each change into subscriber queues that it holds only weakly.
 * display_reconfiguration swaps in Configuring or schedules the return to Active on a delayed
 * runner. plan_power_transition and the two line builders are pure functions of the states they
 * are given.
 */
#include "native/guards/power.h"

#include <cstdio>

namespace kova {

std::atomic<bool> CLOAK_PREF{true};

const char* power_state_name(PowerState s) {
  switch (s) {
    case PowerState::Active:
      return "Active";
    case PowerState::Idle:
      return "Idle";
    case PowerState::Frozen:
      return "Frozen";
    case PowerState::Configuring:
      return "Configuring";
  }
  // This is reached only for a value outside the four enumerators, which is read as Active.
  return "Active";
}

PowerState power_state_from_raw(uint8_t raw) {
  // Bytes 0 to 3 follow the enum's numbering; any other byte, such as 7, reads as Active.
  return raw <= 3 ? static_cast<PowerState>(raw) : PowerState::Active;
}

PowerState power_event_target(PowerEvent e) {
  switch (e) {
    case PowerEvent::ScreensSleep:
      return PowerState::Frozen;
    case PowerEvent::SessionResignActive:
    case PowerEvent::ScreenLocked:
      return PowerState::Idle;
    case PowerEvent::ScreensWake:
    case PowerEvent::SessionBecomeActive:
    case PowerEvent::ScreenUnlocked:
      return PowerState::Active;
  }
  return PowerState::Active;
}

StateBus::StateBus(EpochClock clock) : clock_(std::move(clock)) {
  int64_t now = clock_();
  // The stamp is unsigned, so a negative clock reading is stored as 0.
  last_change_ms_.store(now < 0 ? 0 : static_cast<uint64_t>(now));
}

std::vector<PowerState> StateBus::Subscription::drain() {
  std::lock_guard lock(mu_);
  std::vector<PowerState> out(queue_.begin(), queue_.end());
  queue_.clear();
  return out;
}

std::shared_ptr<StateBus::Subscription> StateBus::subscribe(std::function<void()> on_message) {
  // The callback is set before the subscription is published in subs_, so no broadcast sees it
  // half set. Only a weak_ptr is kept, so the subscription lives as long as the caller holds the
  // returned pointer.
  auto sub = std::make_shared<Subscription>();
  sub->on_message_ = std::move(on_message);
  std::lock_guard lock(mu_);
  subs_.push_back(sub);
  return sub;
}

bool StateBus::swap_state(PowerState next) {
  // exchange makes the test and the set one atomic step: when two threads swap in the same state,
  // only one sees a change and broadcasts it.
  uint8_t prev = state_.exchange(static_cast<uint8_t>(next));
  if (prev == static_cast<uint8_t>(next)) return false;
  int64_t now = clock_();
  // The time is stamped before the broadcast, so a subscriber that reads last_change_ms after
  // draining sees the new time.
  last_change_ms_.store(now < 0 ? 0 : static_cast<uint64_t>(now));
  std::vector<std::shared_ptr<Subscription>> told;
  {
    std::lock_guard lock(mu_);
    // Subscriptions whose holders have released them are pruned on each change.
    std::erase_if(subs_, [](const auto& w) { return w.expired(); });
    for (auto& w : subs_) {
      auto sub = w.lock();
      if (!sub) continue;
      std::lock_guard q(sub->mu_);
      // With a full queue the oldest entry is dropped. For example, 20 changes without a drain
      // leave the last 16.
      if (sub->queue_.size() == kCapacity) sub->queue_.pop_front();
      sub->queue_.push_back(next);
      if (sub->on_message_) told.push_back(std::move(sub));
    }
  }
  // Callbacks run after both locks are released, so a callback can drain its queue or subscribe
  // without deadlocking.
  for (auto& sub : told) sub->on_message_();
  return true;
}

std::shared_ptr<StateBus> setup_power_state(EpochClock clock) {
  return std::make_shared<StateBus>(std::move(clock));
}

void handle_event(StateBus& bus, PowerEvent event) { bus.swap_state(power_event_target(event)); }

void display_reconfiguration(const std::shared_ptr<StateBus>& bus, bool begin,
                             const DelayedRunner& later) {
  if (begin) {
    bus->swap_state(PowerState::Configuring);
    return;
  }
  // The task holds a weak_ptr so that it does not keep the bus alive. If the bus is gone when the
  // task fires, it does nothing. Each end call schedules its own task.
  std::weak_ptr<StateBus> weak = bus;
  later(std::chrono::milliseconds(250), [weak] {
    if (auto b = weak.lock()) b->swap_state(PowerState::Active);
  });
}

// cloak requires entering Idle or Frozen with the preference on. wake requires Active after Idle
// or Frozen, whatever the preference. So Configuring to Active produces neither flag.
PowerTransitionPlan plan_power_transition(PowerState prev, PowerState next, bool cloak_pref) {
  PowerTransitionPlan plan;
  plan.cloak = is_dormant(next) && cloak_pref;
  plan.wake = next == PowerState::Active && is_dormant(prev);
  return plan;
}

std::string cloak_line(PowerState prev, PowerState next) {
  return std::string("[kova-power] cloak applied (prev=") + power_state_name(prev) +
         " next=" + power_state_name(next) + ")";
}

std::string wake_line(PowerState prev) {
  return std::string("[kova-power] uncloak + reassert + reposition (prev=") +
         power_state_name(prev) + ")";
}

}  // namespace kova
