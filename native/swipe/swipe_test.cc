/*
 * Tests the swipe recogniser, the log switch, the scroll phaser and the "cursor over another app"
 * check against fixed tables of cases. play() replays a list of timed steps through a
 * SwipeRecognizer whose clock is a local variable that each step moves forward, and collects the
 * directions it fires and the lines it writes. swipe() and concat() build those step lists. Each
 * table case runs under SCOPED_TRACE, so a failing expectation names its case.
 */
#include "native/swipe/swipe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kova {
namespace {

// One step of a gesture: wait `after_ms`, then deliver the event (through the global monitor
// when `global`, with `over_other` as the window-list answer at a began phase).
struct Step {
  int64_t after_ms;
  ScrollEvent ev;
  bool global = false;
  bool over_other = false;
};

// A precise event with momentum phase 0. The wheel and momentum events in the cases below differ
// from it only in their first or last field.
ScrollEvent pad(double dx, double dy, uint32_t phase = kPhaseChanged) {
  return ScrollEvent{true, dx, dy, phase, 0};
}

struct Played {
  std::vector<std::string> fired;
  std::vector<std::string> lines;
};

Played play(const std::vector<Step>& steps) {
  Played r;
  // The clock starts far from zero, so the first BEGIN line reports gap=1700000000010: the start
  // value plus the first step's 10 ms.
  int64_t now = 1'700'000'000'000;
  // All three callbacks capture `now` and `r` by reference, so the recogniser sees every clock
  // change and must not outlive this call.
  SwipeRecognizer rec([&] { return now; }, [&](const std::string& d) { r.fired.push_back(d); },
                      [&](std::string_view l) { r.lines.emplace_back(l); });
  for (const Step& s : steps) {
    // The delay is added before delivery, so a step's `after_ms` is the pause that precedes its
    // event.
    now += s.after_ms;
    if (s.global) {
      // Only the began step that swipe() builds carries `over_other`; its later steps pass false,
      // so a block that lasts through the whole gesture must come from the answer given at its
      // start.
      rec.handle_global_event(s.ev, [&] { return s.over_other; });
    } else {
      rec.handle_local_event(s.ev);
    }
  }
  return r;
}

// A swipe of `dx` points split into `n` equal events 10 ms apart, with `dy` total drift.
std::vector<Step> swipe(double dx, double dy, int n = 10, bool global = false,
                        bool over_other = false) {
  std::vector<Step> s;
  // The gesture is one zero-delta began event followed by `n` changed events of dx/n each. For
  // example, swipe(130, 0) gives ten 13-point events, and the whole gesture spans 110 ms.
  s.push_back({10, pad(0, 0, kPhaseBegan), global, over_other});
  for (int i = 0; i < n; ++i) s.push_back({10, pad(dx / n, dy / n), global});
  return s;
}

// `a` is taken by value, so appending to it leaves the caller's list unchanged.
std::vector<Step> concat(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SwipeRecognizer, Cases) {
  // One ended step 10 ms later, used to close one swipe before the next one starts.
  const std::vector<Step> ended = {{10, pad(0, 0, kPhaseEnded)}};
  // Both carry 150 points, more than the 120 that fire a swipe, so only their kind (not precise,
  // or in momentum) keeps them from firing.
  static const ScrollEvent kWheel{false, -150, 0, 0, 0};
  static const ScrollEvent kMomentum{true, -150, 0, 0, 1};
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> want;
  } kCases[] = {
      {"right swipe fires right", swipe(130, 0), {"right"}},
      {"left swipe fires left", swipe(-130, 10), {"left"}},
      {"119 points is too short", swipe(119, 0), {}},
      {"120 points with 39 of drift fires", swipe(120, 39), {"right"}},
      {"120 points with 40 of drift does not", swipe(120, 40), {}},
      {"fractions below a hundredth are dropped", swipe(119.999, 0, 1), {}},
      {"a mouse wheel never fires", {{10, kWheel}, {10, kWheel}}, {}},
      {"momentum never fires", {{10, kMomentum}, {10, kMomentum}}, {}},
      {"continuing after firing fires once", swipe(400, 0, 20), {"right"}},
      {"lifting the fingers and swiping again fires again",
       concat(concat(swipe(130, 0), ended), swipe(-130, 0)),
       {"right", "left"}},
      {"a 181 ms pause starts a new gesture",
       concat(swipe(130, 0), {{181, pad(65, 0)}, {10, pad(65, 0)}}),
       {"right", "right"}},
      {"a 180 ms pause continues the gesture",
       concat(swipe(130, 0), {{180, pad(65, 0)}, {10, pad(65, 0)}}),
       {"right"}},
      {"a 181 ms pause mid-swipe resets the total",
       {{10, pad(60, 0, kPhaseBegan)}, {181, pad(60, 0)}, {10, pad(59, 0)}},
       {}},
      {"ended discards what was gathered",
       {{10, pad(60, 0, kPhaseBegan)}, {10, pad(0, 0, kPhaseEnded)}, {10, pad(61, 0)}},
       {}},
      {"cancelled discards what was gathered",
       {{10, pad(60, 0, kPhaseBegan)}, {10, pad(0, 0, kPhaseCancelled)}, {10, pad(61, 0)}},
       {}},
      {"global gesture begun over another app is blocked throughout",
       swipe(300, 0, 10, /*global=*/true, /*over_other=*/true),
       {}},
      {"global gesture elsewhere fires", swipe(130, 0, 10, true, false), {"right"}},
      {"the block holds until the next began phase",
       concat(concat(swipe(130, 0, 10, true, true), {{10, pad(0, 0, kPhaseEnded), true}}),
              swipe(130, 0, 10, true, false)),
       {"right"}},
      {"local events are never blocked",
       concat({{10, pad(0, 0, kPhaseBegan), true, true}}, swipe(130, 0)),
       {"right"}},
  };
  // Only the fired directions are compared; the log lines are checked in the next test.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(play(c.steps).fired, c.want);
  }
}

TEST(SwipeRecognizer, LinesDescribeTheGesture) {
  // Traced: 80.25 + 40 = 120.25 crosses 120 on the third raw event and fires with ax=12025
  // (hundredths of a point); the drift of -1.5 prints as ay=-150. The later 5-point event does not
  // fire again. The raw lines print deltas with one decimal, so 80.25 shows as 80.2, and they give
  // phase 1, 4 and 8 for began, changed and ended.
  Played r = play({{10, pad(0, 0, kPhaseBegan)},
                   {10, pad(80.25, -1.5)},
                   {10, pad(40, 0)},
                   {10, pad(5, 0)},
                   {10, pad(0, 0, kPhaseEnded)}});
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "raw#1 precise=true dx=0.0 dy=0.0 phase=1 mom=0",
                         "BEGIN phase=1 gap=1700000000010 firedWas=false",
                         "raw#2 precise=true dx=80.2 dy=-1.5 phase=4 mom=0",
                         "raw#3 precise=true dx=40.0 dy=0.0 phase=4 mom=0",
                         "FIRE dir=right ax=12025 ay=-150 phase=4",
                         "raw#4 precise=true dx=5.0 dy=0.0 phase=4 mom=0",
                         "END phase=8",
                     }));
}

// Logging is on when either variable holds valid text, and the empty string counts. Bytes that are
// not valid text in TEVRA_SYNC_LOG leave logging off unless KOVA_SWIPE_DEBUG is valid.
TEST(SwipeLog, SwitchNeedsValidText) {
  static const struct {
    const char* tevra;
    const char* debug;
    bool want;
  } kCases[] = {
      {nullptr, nullptr, false}, {"", nullptr, true},          {nullptr, "1", true},
      {"\xff", nullptr, false},  {"\xff", "yes", true},        {"\xc0\xaf", nullptr, false},
      {"日本", nullptr, true},   {"\xe6\x97", nullptr, false},
  };
  for (const auto& c : kCases) {
    // Each case sets or unsets both variables, so no value carries over from the previous case.
    c.tevra ? setenv("TEVRA_SYNC_LOG", c.tevra, 1) : unsetenv("TEVRA_SYNC_LOG");
    c.debug ? setenv("KOVA_SWIPE_DEBUG", c.debug, 1) : unsetenv("KOVA_SWIPE_DEBUG");
    SCOPED_TRACE(std::string(c.tevra ? c.tevra : "-") + "/" + (c.debug ? c.debug : "-"));
    EXPECT_EQ(swipe_log_enabled(), c.want);
  }
  // Both are cleared so later tests start with logging off.
  unsetenv("TEVRA_SYNC_LOG");
  unsetenv("KOVA_SWIPE_DEBUG");
}

TEST(ScrollPhaser, GestureStartsAfterAPauseAndDeltasFollowTheFingers) {
  // One phaser serves every case, so each row depends on the rows before it and their order
  // matters. Traced: 1000 begins a gesture; 1180 is 180 ms later and continues it; 1361 is 181 ms
  // later and begins a new one, with the natural pad flipping 5 to -5.
  ScrollPhaser ph;
  const ScrollDevice pad{true, false}, natural_pad{true, true}, wheel{false, false};
  static const struct {
    const ScrollDevice* device;
    uint64_t at;
    double dx;
    bool precise;
    double want_dx;
    uint32_t want_phase;
  } kCases[] = {
      {&pad, 1000, 5, true, 5, kPhaseBegan},           // first report
      {&pad, 1180, 5, true, 5, kPhaseChanged},         // 180 ms later: same gesture
      {&natural_pad, 1361, 5, true, -5, kPhaseBegan},  // 181 ms: new gesture; natural flips
      {&wheel, 1370, 15, false, 15, kPhaseChanged},    // wheels never start gestures
      {&pad, 1375, -3, true, -3, kPhaseChanged},       // the wheel did not reset the pause
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.at);
    ScrollEvent ev = ph.to_event(*c.device, c.dx, 0, c.at);
    EXPECT_EQ(ev.precise, c.precise);
    EXPECT_EQ(ev.dx, c.want_dx);
    EXPECT_EQ(ev.phase, c.want_phase);
    EXPECT_EQ(ev.momentum_phase, 0u);
  }
}

TEST(CursorOverOtherApp, FirstNormalWindowOfAnotherProcess) {
  const int64_t self = 100;
  // Top-left point bounds; primary height 900, so AppKit y = 900 − top-left y.
  const std::vector<StackedWindow> list = {
      {0, self, 0, 0, 400, 900},            // our own strip: skipped
      {25, 7, 500, 0, 100, 30},             // a panel (not a normal window): skipped
      {0, -1, 600, 100, 100, 100},          // owner unknown: skipped
      {0, 8, 700, 100, std::nullopt, 100},  // incomplete bounds: skipped
      {0, 9, 200, 100, 300, 200},           // another app at x 200..500, top-left y 100..300
  };
  static const struct {
    double cx, cy, primary;
    bool want;
  } kCases[] = {
      {300, 700, 900, true},                           // top-left y 200: inside
      {200, 800, 900, true},                           // on the corner (inclusive)
      {500, 600, 900, true},  {501, 700, 900, false},  // just right of it
      {300, 599, 900, false},                          // top-left y 301: below it
      {650, 750, 900, false},                          // over the window with no owner
      {300, 700, 0, false},                            // primary height not yet known
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.cx) + "," + std::to_string(c.cy));
    // The case at (650, 750) becomes top-left y 150, over only the ownerless window, so it answers
    // false. With primary height 0 every answer is false.
    EXPECT_EQ(cursor_over_other_app(c.cx, c.cy, c.primary, list, self), c.want);
  }
}

}  // namespace
}  // namespace kova
