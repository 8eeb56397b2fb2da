// The power and display state machine: sleep, lock, session activity and display
// reconfiguration folded into one small state, broadcast to whoever acts on it (the
// cursor-polling task performs the cloak and the wake recovery).
//
//            screens sleep (0)                     display change begins
//   any ───────────────────────► Frozen     any ─────────────────────────► Configuring
//   any ── session resigns (2) / locked (4) ──► Idle                            │
//   any ── wake (1) / session active (3) / unlocked (5) ──► Active ◄────────────┘
//                                                   250 ms after a display-change end
//
// Event sources (D-Bus, GDK) run on the main thread and only swap the atomic state, stamp the
// time and broadcast; nothing here touches a window.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "native/base/clock.h"
#include "native/base/log.h"

namespace kova {

enum class PowerState : uint8_t { Active = 0, Idle = 1, Frozen = 2, Configuring = 3 };

// "Active", "Idle", "Frozen", "Configuring".
const char* power_state_name(PowerState s);
// A stored byte outside the four states reads as Active.
PowerState power_state_from_raw(uint8_t raw);
inline bool is_dormant(PowerState s) { return s == PowerState::Idle || s == PowerState::Frozen; }

// Sources of a change, numbered in observer order.
enum class PowerEvent : uint8_t {
  ScreensSleep = 0,         // -> Frozen
  ScreensWake = 1,          // -> Active
  SessionResignActive = 2,  // -> Idle
  SessionBecomeActive = 3,  // -> Active
  ScreenLocked = 4,         // -> Idle
  ScreenUnlocked = 5,       // -> Active
};
PowerState power_event_target(PowerEvent e);

// Broadcast of power states with a bounded backlog per subscriber, plus the atomic current
// state and the time of its last change. Thread-safe; shared by reference count between the
// event sources, the display handler and the polling task.
class StateBus {
 public:
  static constexpr size_t kCapacity = 16;

  explicit StateBus(EpochClock clock = system_epoch_ms);

  class Subscription {
   public:
    // Everything broadcast since the last drain, oldest first. A subscriber that fell more than
    // kCapacity messages behind has lost the oldest ones.
    std::vector<PowerState> drain();

   private:
    friend class StateBus;
    std::mutex mu_;
    std::deque<PowerState> queue_;
    std::function<void()> on_message_;
  };

  // `on_message`, when given, is called after each broadcast to this subscriber, on the
  // broadcasting thread, so that it can wake whoever drains.
  std::shared_ptr<Subscription> subscribe(std::function<void()> on_message = {});

  PowerState current() const { return power_state_from_raw(state_.load()); }
  uint64_t last_change_ms() const { return last_change_ms_.load(); }
  int64_t now_ms() const { return clock_(); }

  // Swaps `next` in; when that is a change, stamps the time and broadcasts it. Returns
  // whether the state changed.
  bool swap_state(PowerState next);

  // Stores a raw byte as the current state without broadcasting (tests of odd values).
  void store_raw_for_testing(uint8_t raw) { state_.store(raw); }

 private:
  EpochClock clock_;
  std::atomic<uint8_t> state_{static_cast<uint8_t>(PowerState::Active)};
  std::atomic<uint64_t> last_change_ms_;
  std::mutex mu_;
  std::vector<std::weak_ptr<Subscription>> subs_;
};

// Creates the shared bus (event sources are attached separately by the platform layer).
std::shared_ptr<StateBus> setup_power_state(EpochClock clock = system_epoch_ms);

// Applies one power event: repeated identical events change nothing.
void handle_event(StateBus& bus, PowerEvent event);

// Runs `work` once after `delay` on a background runtime (never on the main thread).
using DelayedRunner =
    std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;

// A display reconfiguration callback. `begin` swaps in Configuring at once; any other call
// schedules its own task that swaps in Active 250 ms later (the first task to fire makes the
// change, the rest find nothing to change).
void display_reconfiguration(const std::shared_ptr<StateBus>& bus, bool begin,
                             const DelayedRunner& later);

// Whether windows are cloaked while Idle or Frozen. Set by the `set_cloak_pref` command.
extern std::atomic<bool> CLOAK_PREF;

// What a seen transition asks for, before any window is touched.
struct PowerTransitionPlan {
  bool cloak = false;  // entering Idle/Frozen with CLOAK_PREF on
  bool wake = false;   // Idle/Frozen -> Active: uncloak, reassert, hold-offs, re-place
};
PowerTransitionPlan plan_power_transition(PowerState prev, PowerState next, bool cloak_pref);

// The two lines written for the actions above.
std::string cloak_line(PowerState prev, PowerState next);
std::string wake_line(PowerState prev);

}  // namespace kova
