/*
 * Tests the event mapping, the StateBus broadcast, display reconfiguration, the transition plan
 * and the desktop-switch guard. Time is a fake clock that moves only when a test advances it. A
 * fake delayed runner stores scheduled work and runs it only when a test advances the fake clock
 * past the work's due time.
 */
#include "native/guards/power.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "native/guards/mc_guard.h"

namespace kova {

// Readable failures: state names instead of bytes.
void PrintTo(PowerState s, std::ostream* os) { *os << power_state_name(s); }

namespace {

struct FakeTime {
  int64_t now = 1'000'000;
  // The returned clock captures `this`, so the FakeTime must outlive every bus or guard that uses
  // the clock.
  EpochClock clock() {
    return [this] { return now; };
  }
};

// Runs delayed work when the test says time has passed.
struct FakeLater {
  struct Item {
    int64_t due;
    std::function<void()> work;
  };
  FakeTime* time;
  std::vector<Item> items;
  DelayedRunner runner() {
    return [this](std::chrono::milliseconds d, std::function<void()> w) {
      // Each item is due at the fake time of scheduling plus the delay. For example, 250 ms
      // scheduled at 1,000,000 is due at 1,000,250.
      items.push_back({time->now + d.count(), std::move(w)});
    };
  }
  // The clock is moved first, and then every item whose due time has been reached is removed from
  // the list and run, in the order it was scheduled.
  void advance(int64_t ms) {
    time->now += ms;
    for (auto it = items.begin(); it != items.end();) {
      if (it->due <= time->now) {
        auto w = std::move(it->work);
        it = items.erase(it);
        w();
      } else {
        ++it;
      }
    }
  }
};

TEST(StateBus, EventsMapToStatesAndRepeatsAreSilent) {
  static const struct {
    PowerEvent event;
    PowerState want;
  } kCases[] = {
      {PowerEvent::ScreensSleep, PowerState::Frozen},
      {PowerEvent::ScreensWake, PowerState::Active},
      {PowerEvent::SessionResignActive, PowerState::Idle},
      {PowerEvent::SessionBecomeActive, PowerState::Active},
      {PowerEvent::ScreenLocked, PowerState::Idle},
      {PowerEvent::ScreenUnlocked, PowerState::Active},
  };
  for (const auto& c : kCases) {
    FakeTime t;
    StateBus bus(t.clock());
    // Sending the same event twice must produce one state change, one queued message and one
    // callback, stamped with the time after the 10 ms step.
    int told = 0;  // the subscriber is told of each broadcast, so it can sleep meanwhile
    auto sub = bus.subscribe([&] { ++told; });
    // Start from a state other than the target so that every case is a change.
    bus.swap_state(c.want == PowerState::Active ? PowerState::Idle : PowerState::Active);
    sub->drain();
    told = 0;
    t.now += 10;
    handle_event(bus, c.event);
    handle_event(bus, c.event);
    SCOPED_TRACE(static_cast<int>(c.event));
    EXPECT_EQ(bus.current(), c.want);
    EXPECT_EQ(bus.last_change_ms(), static_cast<uint64_t>(t.now));
    EXPECT_EQ(sub->drain(), std::vector<PowerState>{c.want});
    EXPECT_EQ(told, 1);
  }
}

TEST(StateBus, LaggingSubscriberKeepsTheNewestSixteen) {
  FakeTime t;
  StateBus bus(t.clock());
  auto sub = bus.subscribe();
  // The swaps alternate starting from Frozen, while the bus starts in Active, so all 20 are
  // changes. The queue keeps the last 16, which end with Active from i = 19. The clock never
  // moves, so the stamp equals t.now.
  for (int i = 0; i < 20; ++i) bus.swap_state(i % 2 ? PowerState::Active : PowerState::Frozen);
  auto got = sub->drain();
  ASSERT_EQ(got.size(), StateBus::kCapacity);
  EXPECT_EQ(got.back(), PowerState::Active);
  EXPECT_EQ(bus.last_change_ms(), static_cast<uint64_t>(t.now));
  EXPECT_TRUE(sub->drain().empty());
}

TEST(StateBus, UnknownStoredByteReadsAsActive) {
  StateBus bus;
  // 7 lies outside the four states, so current() falls back to Active.
  bus.store_raw_for_testing(7);
  EXPECT_EQ(bus.current(), PowerState::Active);
}

TEST(DisplayReconfiguration, ConfiguringThenActive250msAfterTheEnd) {
  FakeTime t;
  FakeLater later{&t, {}};
  auto bus = setup_power_state(t.clock());
  auto sub = bus->subscribe();

  display_reconfiguration(bus, /*begin=*/true, later.runner());
  EXPECT_EQ(bus->current(), PowerState::Configuring);
  // Both end calls schedule tasks due at 1,000,250. At +249 neither has fired. At +250 both run:
  // the first swaps in Active and the second finds no change.
  display_reconfiguration(bus, false, later.runner());  // one end call per display
  display_reconfiguration(bus, false, later.runner());
  later.advance(249);
  EXPECT_EQ(bus->current(), PowerState::Configuring);
  later.advance(1);
  EXPECT_EQ(bus->current(), PowerState::Active);
  // Both end tasks fired; only the first made a change.
  EXPECT_EQ(sub->drain(), (std::vector<PowerState>{PowerState::Configuring, PowerState::Active}));
}

TEST(DisplayReconfiguration, EndsActiveEvenWhileTheScreensSleep) {
  FakeTime t;
  FakeLater later{&t, {}};
  auto bus = setup_power_state(t.clock());
  // Configuring replaces Frozen, and the end task then swaps in Active even though no wake event
  // arrived.
  handle_event(*bus, PowerEvent::ScreensSleep);
  display_reconfiguration(bus, true, later.runner());
  display_reconfiguration(bus, false, later.runner());
  later.advance(250);
  EXPECT_EQ(bus->current(), PowerState::Active);
}

TEST(PowerTransition, CloakAndWakeDecisions) {
  using S = PowerState;
  static const struct {
    S prev, next;
    bool cloak_pref;
    bool cloak, wake;
  } kCases[] = {
      {S::Active, S::Idle, true, true, false},
      {S::Active, S::Frozen, true, true, false},
      {S::Active, S::Idle, false, false, false},  // cloak off: windows stay visible
      {S::Idle, S::Frozen, true, true, false},    // cloaked again, harmless
      {S::Idle, S::Frozen, false, false, false},
      {S::Idle, S::Active, true, false, true},
      {S::Frozen, S::Active, false, false, true},  // wake recovery whatever the pref
      {S::Active, S::Configuring, true, false, false},
      {S::Configuring, S::Active, true, false, false},
      {S::Active, S::Active, true, false, false},
  };
  for (const auto& c : kCases) {
    auto p = plan_power_transition(c.prev, c.next, c.cloak_pref);
    SCOPED_TRACE(std::string(power_state_name(c.prev)) + "->" + power_state_name(c.next) +
                 (c.cloak_pref ? " pref" : " nopref"));
    EXPECT_EQ(p.cloak, c.cloak);
    EXPECT_EQ(p.wake, c.wake);
  }
  EXPECT_EQ(cloak_line(S::Active, S::Frozen),
            "[kova-power] cloak applied (prev=Active next=Frozen)");
  EXPECT_EQ(wake_line(S::Idle), "[kova-power] uncloak + reassert + reposition (prev=Idle)");
}

// --- the desktop-switch guard ------------------------------------------------------------

class McGuardTest : public ::testing::Test {
 protected:
  // The guard state is made of process-wide atomics and hooks, so every test resets them. The
  // clock and log writer are pointed at the fixture and restored in TearDown.
  void SetUp() override {
    unsetenv("KOVA_MC_GUARD_MS");
    unsetenv("KOVA_DISABLE_MC_GUARD");
    unsetenv("KOVA_MC_GUARD_LOG");
    mc_guard::MC_GUARD_UNTIL.store(0);
    mc_guard::MC_DRIFT_PENDING.store(false);
    mc_guard::set_clock([this] { return now; });
    mc_guard::set_log_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    mc_guard::set_clock(nullptr);
    mc_guard::set_log_sink(nullptr);
    unsetenv("KOVA_MC_GUARD_MS");
    unsetenv("KOVA_DISABLE_MC_GUARD");
    unsetenv("KOVA_MC_GUARD_LOG");
  }
  int64_t now = 5'000'000;
  std::vector<std::string> lines;
};

TEST_F(McGuardTest, WindowFromTheEnvironment) {
  static const struct {
    const char* value;  // nullptr: unset
    int64_t want;
  } kCases[] = {
      {nullptr, 800}, {"0", 800},      {"-5", 800},  {"abc", 800}, {"", 800},
      {"1500", 1500}, {"+1500", 1500}, {"15x", 800}, {" 15", 800}, {"1", 1},
  };
  for (const auto& c : kCases) {
    if (c.value) {
      setenv("KOVA_MC_GUARD_MS", c.value, 1);
    } else {
      unsetenv("KOVA_MC_GUARD_MS");
    }
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(mc_guard::guard_window_ms(), c.want);
  }
}

// At now = 5,000,000 the end becomes 5,000,800. At 5,000,500 it becomes 5,001,300. At 5,001,299
// the guard is active; at 5,001,300 now equals the end, and the strict `<` makes it inactive.
TEST_F(McGuardTest, TriggersExtendForwardOnly) {
  // Two desktop switches 500 ms apart keep the guard until 800 ms after the second.
  mc_guard::on_guard_trigger();
  now += 500;
  mc_guard::on_guard_trigger();
  now += 799;
  EXPECT_TRUE(mc_guard::mc_guard_active());
  now += 1;
  EXPECT_FALSE(mc_guard::mc_guard_active());

  // A shorter extension never shortens the guard; a negative one counts as 0.
  mc_guard::mc_guard_extend(1000);
  int64_t until = mc_guard::MC_GUARD_UNTIL.load();
  mc_guard::mc_guard_extend(10);
  mc_guard::mc_guard_extend(-5);
  EXPECT_EQ(mc_guard::MC_GUARD_UNTIL.load(), until);
  // Huge windows saturate instead of wrapping into the past.
  mc_guard::mc_guard_extend(INT64_MAX);
  EXPECT_EQ(mc_guard::MC_GUARD_UNTIL.load(), INT64_MAX);
  EXPECT_TRUE(mc_guard::mc_guard_active());
  EXPECT_TRUE(lines.empty());  // no log switch
}

TEST_F(McGuardTest, DriftIsHeldWhileActiveAndTakenOnceAfter) {
  setenv("KOVA_MC_GUARD_LOG", "1", 1);
  // The first trigger logs ON with the 800 ms window. At +800 now equals the end, so the guard is
  // over: the flag is taken once with an OFF line, and the next call finds nothing.
  mc_guard::on_guard_trigger();
  mc_guard::on_guard_trigger();  // extension while active: no second ON line
  mc_guard::mark_drift_pending();
  EXPECT_FALSE(mc_guard::take_drift_pending_if_clear());
  EXPECT_TRUE(mc_guard::MC_DRIFT_PENDING.load());
  now += 800;
  EXPECT_TRUE(mc_guard::take_drift_pending_if_clear());
  EXPECT_FALSE(mc_guard::take_drift_pending_if_clear());
  EXPECT_EQ(lines, (std::vector<std::string>{"[kova-mc] guard ON (+800ms)",
                                             "[kova-mc] guard OFF → drift catch-up"}));
}

TEST_F(McGuardTest, DisabledGuardIsNeverActiveButEarlierDriftIsStillTaken) {
  mc_guard::on_guard_trigger();
  mc_guard::mark_drift_pending();
  // The guard's end, 5,000,800, stays stored while it is disabled. The trigger at 5,000,100 is
  // ignored. With "true" the guard is enabled again and that stored end is still in the future, so
  // the guard is active.
  setenv("KOVA_DISABLE_MC_GUARD", "1", 1);
  EXPECT_FALSE(mc_guard::mc_guard_active());
  EXPECT_TRUE(mc_guard::take_drift_pending_if_clear());
  int64_t until = mc_guard::MC_GUARD_UNTIL.load();
  now += 100;
  mc_guard::on_guard_trigger();
  EXPECT_EQ(mc_guard::MC_GUARD_UNTIL.load(), until);
  // Only the exact value "1" disables.
  setenv("KOVA_DISABLE_MC_GUARD", "true", 1);
  EXPECT_TRUE(mc_guard::mc_guard_active());
}

}  // namespace
}  // namespace kova
