#include "native/placement/polling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "native/guards/mc_guard.h"
#include "native/placement/flags.h"
#include "native/windowing/sim_window_system.h"

namespace kova {

// Readable failures.
void PrintTo(const ZoneRectPts& z, std::ostream* os) { *os << debug_text(z); }
void PrintTo(const ScreenPts& r, std::ostream* os) { *os << debug_text(r); }
void PrintTo(const CursorPlan& p, std::ostream* os) {
  *os << "{sticky_ignore " << p.sticky_ignore << ", ws_ignore " << p.ws_ignore << ", tab_hover "
      << p.tab_hover << ", menu_area " << p.menu_area << "}";
}

namespace {

// --- pure planning -----------------------------------------------------------------------

MonitorInfo monitor(int32_t x, int32_t y, uint32_t w, uint32_t h, double scale = 1.0) {
  MonitorInfo m;
  m.x = x;
  m.y = y;
  m.w = w;
  m.h = h;
  m.scale_factor = scale;
  return m;
}

TEST(PlanCursor, Cases) {
  const MonitorInfo main_mon = monitor(0, 0, 1440, 900);
  // A second monitor 720 points high beside a 900-point primary: its top is 180 points down.
  const MonitorInfo low_mon = monitor(1440, 180, 1280, 720);
  const MonitorInfo retina = monitor(0, 0, 2880, 1800, 2.0);
  struct Case {
    const char* name;
    MonitorInfo mon;
    bool primary_known;
    double cx, cy;
    bool dock_left, collapsed, ws_visible, gesture;
    CursorPlan want;
  };
  // Plans: {sticky_ignore, ws_ignore, tab_hover, menu_area}.
  const Case kCases[] = {
      {"collapsed, 26 pt from the left edge: tab",
       main_mon,
       true,
       26,
       400,
       true,
       true,
       false,
       false,
       {false, true, true, false}},
      {"collapsed, 26.5 pt: both click-through",
       main_mon,
       true,
       26.5,
       400,
       true,
       true,
       false,
       false,
       {true, true, false, false}},
      {"collapsed right, 26 pt from the right edge",
       main_mon,
       true,
       1414,
       400,
       false,
       true,
       false,
       false,
       {false, true, true, false}},
      {"collapsed right, 26.5 pt",
       main_mon,
       true,
       1413.5,
       400,
       false,
       true,
       false,
       false,
       {true, true, false, false}},
      {"expanded, 31.9 pt below the top: menu area",
       main_mon,
       true,
       100,
       868.1,
       true,
       false,
       false,
       false,
       {true, true, false, true}},
      {"expanded, 32 pt below the top: strip takes clicks",
       main_mon,
       true,
       100,
       868,
       true,
       false,
       false,
       false,
       {false, true, false, false}},
      {"expanded, above the screen top is not the menu area",
       main_mon,
       true,
       100,
       900.5,
       true,
       false,
       false,
       false,
       {false, true, false, false}},
      {"menu band measured from a lower monitor's own top",
       low_mon,
       true,
       1500,
       688.1,
       true,
       false,
       false,
       false,
       {true, true, false, true}},
      {"lower monitor, 32 pt below its top",
       low_mon,
       true,
       1500,
       688,
       true,
       false,
       false,
       false,
       {false, true, false, false}},
      {"primary unknown: the strip's monitor height stands in",
       low_mon,
       false,
       1500,
       539.9,
       true,
       false,
       false,
       false,
       {true, true, false, true}},
      {"scale 2: edges in points",
       retina,
       true,
       1414,
       400,
       false,
       true,
       false,
       false,
       {false, true, true, false}},
      {"board band left edge",
       main_mon,
       true,
       268,
       400,
       true,
       false,
       true,
       false,
       {false, false, false, false}},
      {"board band right edge (width 14)",
       main_mon,
       true,
       282,
       400,
       true,
       false,
       true,
       false,
       {false, false, false, false}},
      {"just left of the band, over the strip",
       main_mon,
       true,
       267.9,
       400,
       true,
       false,
       true,
       false,
       {false, true, false, false}},
      {"just right of the band",
       main_mon,
       true,
       282.1,
       400,
       true,
       false,
       true,
       false,
       {false, true, false, false}},
      {"docked right band",
       main_mon,
       true,
       1158,
       400,
       false,
       false,
       true,
       false,
       {false, false, false, false}},
      {"docked right, beyond the band",
       main_mon,
       true,
       1157.9,
       400,
       false,
       false,
       true,
       false,
       {false, true, false, false}},
      {"gesture on a visible board keeps its clicks",
       main_mon,
       true,
       900,
       400,
       true,
       false,
       true,
       true,
       {false, false, false, false}},
      {"gesture with the board hidden changes nothing",
       main_mon,
       true,
       900,
       400,
       true,
       false,
       false,
       true,
       {false, true, false, false}},
  };
  const MonitorInfo primary = monitor(0, 0, 1440, 900);
  for (const Case& c : kCases) {
    CursorInputs in;
    in.cursor = {c.cx, c.cy};
    in.monitor = c.mon;
    if (c.primary_known) in.primary = c.mon.scale_factor == 2.0 ? retina : primary;
    in.dock_left = c.dock_left;
    in.collapsed = c.collapsed;
    in.ws_visible = c.ws_visible;
    in.ws_gesture = c.gesture;
    in.ws_visible_width = 14;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plan_cursor(in).plan, c.want);
  }
}

TEST(PlanEdgeZone, Cases) {
  // Screen 1: 1280 x 800 right of the primary; its zone is 320 high starting at y 240.
  const std::vector<ScreenPts> two = {{0, 0, 1440, 900}, {1440, 0, 1280, 800}};
  const std::vector<ScreenPts> narrow = {{0, 0, 1440, 900}, {1440, 0, 40, 800}};
  using Z = std::optional<ZoneRectPts>;
  const struct {
    const char* name;
    const std::vector<ScreenPts>* frames;
    std::optional<size_t> strip;
    double cx, cy;
    Z want;
  } kCases[] = {
      {"left edge band, inner limit", &two, 0, 1464, 400, ZoneRectPts{1440, 240, 16, 320}},
      {"one point further in", &two, 0, 1465, 400, std::nullopt},
      {"right edge band", &two, 0, 2696, 400, ZoneRectPts{2704, 240, 16, 320}},
      {"right band, one point further in", &two, 0, 2695, 400, std::nullopt},
      {"bottom of the middle 40 %", &two, 0, 1450, 240, ZoneRectPts{1440, 240, 16, 320}},
      {"below it", &two, 0, 1450, 239.9, std::nullopt},
      {"top of it", &two, 0, 1450, 560, ZoneRectPts{1440, 240, 16, 320}},
      {"above it", &two, 0, 1450, 560.1, std::nullopt},
      {"the strip's own screen never", &two, 0, 10, 450, std::nullopt},
      {"strip on screen 1: the primary's right edge", &two, 1, 1430, 450,
       ZoneRectPts{1424, 270, 16, 360}},
      {"strip screen unknown: every screen qualifies", &two, std::nullopt, 10, 450,
       ZoneRectPts{0, 270, 16, 360}},
      {"narrow screen: the left test wins", &narrow, 0, 1460, 400, ZoneRectPts{1440, 240, 16, 320}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plan_edge_zone_pts(*c.frames, c.strip, c.cx, c.cy), c.want);
  }
  const std::vector<ScreenPts> one = {{0, 0, 1440, 900}};
  EXPECT_EQ(plan_edge_zone_pts(one, 0, 1430, 450), std::nullopt);
  EXPECT_EQ(debug_text(ZoneRectPts{1440, 240.5, 16, 320}),
            "ZoneRectPts { x: 1440.0, y: 240.5, w: 16.0, h: 320.0 }");
}

// The right-docked strip on a 1440 x 900 primary beside a 1280 x 800 screen: 1170 to 1440
// across, its menu band 868 to 900 points up; the board's opaque panel 40 points wide left of
// x 1172; the other screen's zone bands 1440-1464 and 2696-2720 across, 240-560 up.
struct RegionSetup {
  const char* name;
  bool collapsed;
  bool dock_left;
  bool ws_visible;
  bool zone;  // collapsed on two screens: the edge zone is planned
};
constexpr RegionSetup kRegionSetups[] = {
    {"expanded right, board closed", false, false, false, false},
    {"expanded right, board open", false, false, true, false},
    {"expanded left, board open", false, true, true, false},
    {"collapsed right, edge zone", true, false, false, true},
    {"collapsed left, edge zone", true, true, false, true},
};
const std::vector<ScreenPts> kTwoScreens = {{0, 0, 1440, 900}, {1440, 0, 1280, 800}};

CursorInputs region_inputs(const RegionSetup& s, PointPts cursor) {
  CursorInputs in;
  in.cursor = cursor;
  in.monitor = monitor(0, 0, 1440, 900);
  in.primary = in.monitor;
  in.collapsed = s.collapsed;
  in.dock_left = s.dock_left;
  in.ws_visible = s.ws_visible;
  in.ws_visible_width = 40;
  return in;
}

// What a plan run decides at `cursor`.
std::pair<CursorPlan, std::optional<ZoneRectPts>> plan_at(const RegionSetup& s, PointPts cursor) {
  const CursorInputs in = region_inputs(s, cursor);
  std::optional<ZoneRectPts> zone;
  if (s.zone) zone = plan_edge_zone_pts(kTwoScreens, 0, cursor.x, cursor.y);
  return {plan_cursor(in).plan, zone};
}

StableRegion region_at(const RegionSetup& s, PointPts cursor) {
  return plan_stable_region(
      region_inputs(s, cursor),
      s.zone ? std::span<const ScreenPts>(kTwoScreens) : std::span<const ScreenPts>(), 0);
}

TEST(PlanStableRegion, MovesWithinKeepThePlanAndEveryLineCrossedLeaves) {
  const RegionSetup& closed = kRegionSetups[0];
  const RegionSetup& open = kRegionSetups[1];
  const RegionSetup& left = kRegionSetups[2];
  const RegionSetup& folded = kRegionSetups[3];
  const struct {
    const char* name;
    const RegionSetup* setup;
    PointPts from, to;
    bool inside;
  } kCases[] = {
      {"over the desktop, far", &closed, {700, 450}, {10, 20}, true},
      {"up to the strip's edge", &closed, {700, 450}, {1169.5, 867}, true},
      {"onto the strip's edge", &closed, {700, 450}, {1170, 450}, false},
      {"into the menu band's height", &closed, {700, 450}, {700, 868}, false},
      {"within the strip", &closed, {1300, 450}, {1180, 10}, true},
      {"strip into its menu band", &closed, {1300, 450}, {1300, 868.5}, false},
      {"out of the menu band, upwards", &closed, {1300, 880}, {1300, 900.5}, false},
      {"off the right edge", &closed, {1300, 450}, {1440.5, 450}, false},
      {"on the strip's edge: only there", &closed, {1170, 450}, {1170, 451}, true},
      {"on the strip's edge: one step off it", &closed, {1170, 450}, {1169.5, 450}, false},
      {"on the band's lower line: only there", &closed, {1300, 868}, {1300, 868.5}, false},
      {"over the desktop, board open", &open, {700, 450}, {1131.5, 450}, true},
      {"onto the board's panel", &open, {700, 450}, {1132, 450}, false},
      {"panel onto the strip", &open, {1150, 450}, {1172.5, 450}, false},
      {"docked left: past the board's panel", &left, {300, 450}, {308.5, 450}, false},
      {"docked left: within it", &left, {300, 450}, {270.5, 10}, true},
      {"folded: out of the tab", &folded, {1430, 450}, {1413.5, 450}, false},
      {"folded: over the desktop, to the tab", &folded, {700, 450}, {1413.5, 300}, true},
      {"folded: into the other screen's edge band", &folded, {1500, 400}, {1464, 400}, false},
      {"folded: up out of the band", &folded, {1450, 400}, {1450, 560.5}, false},
      {"folded: within the band", &folded, {1450, 400}, {1441, 241}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const StableRegion r = region_at(*c.setup, c.from);
    EXPECT_TRUE(r.contains(c.from));
    EXPECT_EQ(r.contains(c.to), c.inside);
  }
}

// Over every setup, cursors half a point apart across both screens: each corner of each
// region plans what its cursor does (a region too large would take in a line).
TEST(PlanStableRegion, EveryCornerPlansAsTheCursor) {
  for (const RegionSetup& s : kRegionSetups) {
    SCOPED_TRACE(s.name);
    int failures = 0;
    for (double x = -10; x <= 2730 && failures < 5; x += 0.5) {
      for (double y : {-5.0, 0.0, 239.75, 240.0, 400.0, 560.0, 560.25, 867.75, 868.0, 868.25,
                       899.75, 900.0, 905.0}) {
        const PointPts p{x, y};
        const StableRegion r = region_at(s, p);
        const auto want = plan_at(s, p);
        auto clip = [](double v) { return std::clamp(v, -1e4, 1e4); };
        for (PointPts q : {PointPts{clip(r.x0), clip(r.y0)}, PointPts{clip(r.x1), clip(r.y1)},
                           PointPts{clip(r.x0), clip(r.y1)}, PointPts{clip(r.x1), clip(r.y0)}}) {
          if (plan_at(s, q) != want) {
            ADD_FAILURE() << "from (" << x << ", " << y << ") to (" << q.x << ", " << q.y << ")";
            ++failures;
          }
        }
      }
    }
  }
}

// --- ticks on the simulated window system ------------------------------------------------

class PollingTick : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_placement_flags();
    reset_polling_values();
    CLOAK_PREF = true;
    mc_guard::MC_GUARD_UNTIL = 0;
    mc_guard::MC_DRIFT_PENDING = false;
    unsetenv("KOVA_DISABLE_MC_GUARD");
    mc_guard::set_clock([this] { return clock.epoch_ms(); });
    placement.set_guard(
        {[] { return mc_guard::mc_guard_active(); }, [] { mc_guard::mark_drift_pending(); }});

    sim.set_screens(
        {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}, {{1440, 0, 1280, 800}, {1440, 0, 1280, 800}}});
    sim.add_window(WindowLabel::Sticky);
    sim.add_window(WindowLabel::Workspace);
    sim.add_window(WindowLabel::EdgeZone);
    sim.set_cursor({700, 450});
    char tmpl[] = "/tmp/kova-polling-test-XXXXXX";
    data_dir = mkdtemp(tmpl);
    placement.set_app_data_dir([this] { return data_dir; });
    placement.set_zone_sink([this](std::string_view l) { zone_lines.emplace_back(l); });
    placement.set_health_sink([this](std::string_view l) { health_lines.emplace_back(l); });
    placement.startup_sticky();  // docked right on screen 0 (no persisted side)
    placement.startup_workspace();
    placement.startup_edge_zone();
    sim.clear_calls();

    bus = setup_power_state([this] { return clock.epoch_ms(); });
    start_task();
  }
  // A new task: the window system's pointer probe is taken when one starts.
  void start_task() {
    task.reset();
    PollingTask::Options opt;
    opt.emit = [this](std::string_view name, const nlohmann::ordered_json& v) {
      events.push_back(std::string(name) + "=" + v.dump());
    };
    opt.power_log = [this](std::string_view l) { power_lines.emplace_back(l); };
    opt.later = [this](std::chrono::milliseconds d, std::function<void()> w) {
      later.push_back({d, std::move(w)});
    };
    opt.wake = [this] { ++wakes; };
    task.emplace(placement, bus, std::move(opt));
  }
  void TearDown() override {
    mc_guard::set_clock(nullptr);
    std::filesystem::remove_all(data_dir);
  }

  // Advances the clock by one active tick and runs it.
  void tick(std::chrono::milliseconds step = kTickActive) {
    clock.advance(step);
    task->tick();
  }
  void run_later() {
    auto items = std::move(later);
    later.clear();
    for (auto& i : items) i.second();
  }
  size_t count_calls(const std::string& prefix) {
    auto calls = sim.calls();
    return std::count_if(calls.begin(), calls.end(),
                         [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
  SimWindow win(WindowLabel w) { return *sim.window(w); }
  void collapse_left() {
    DOCK_LEFT = true;
    (void)placement.set_dock_edge(true);
    placement.set_sticky_collapsed(true);
    sim.clear_calls();
  }

  std::filesystem::path data_dir;
  SimWindowSystem sim;
  SimMainThread main;
  SimClock clock;
  Placement placement{sim, main, clock};
  std::shared_ptr<StateBus> bus;
  std::optional<PollingTask> task;
  std::vector<std::string> events, zone_lines, health_lines, power_lines;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> later;
  int wakes = 0;
};

TEST_F(PollingTick, ClickThroughAndPageEventsAreSentOnlyOnChange) {
  collapse_left();
  sim.set_cursor({26, 450});
  tick();
  EXPECT_FALSE(win(WindowLabel::Sticky).ignores_mouse);
  EXPECT_TRUE(win(WindowLabel::Workspace).ignores_mouse);
  EXPECT_EQ(events, std::vector<std::string>{"tab-hover=true"});
  EXPECT_EQ(primary_height_pts(), 900);

  sim.clear_calls();
  tick();
  EXPECT_EQ(count_calls("set_ignores_mouse"), 0u);
  EXPECT_EQ(events.size(), 1u);

  sim.set_cursor({26.5, 450});
  tick();
  EXPECT_TRUE(win(WindowLabel::Sticky).ignores_mouse);
  EXPECT_EQ(events, (std::vector<std::string>{"tab-hover=true", "tab-hover=false"}));
  // The workspace was already click-through from start-up: not sent again.
  EXPECT_EQ(count_calls("set_ignores_mouse(workspace"), 0u);

  // Expanded, in the menu band at the top of the strip.
  placement.set_sticky_collapsed(false);
  sim.set_cursor({100, 868.1});
  tick();
  EXPECT_EQ(events.back(), "menu-area=true");
}

// Input regions (layer-shell) are cut to the board's panel and the strip's tab: a new panel
// width, side or fold sends the current choices again even where the plan did not change, or
// a board opened while the pointer rests on the strip would keep the old, narrow panel.
TEST_F(PollingTick, ChoicesAreSentAgainWhenWhatShapesTheRegionsChanges) {
  placement.set_sticky_collapsed(false);
  sim.set_cursor({1300, 450});  // on the strip, docked right
  tick();
  ASSERT_TRUE(win(WindowLabel::Workspace).ignores_mouse);
  sim.clear_calls();
  tick();
  EXPECT_EQ(count_calls("set_ignores_mouse"), 0u);
  placement.update_workspace_visible_width(700);
  tick();
  EXPECT_EQ(count_calls("set_ignores_mouse(workspace"), 1u);
  EXPECT_TRUE(win(WindowLabel::Workspace).ignores_mouse);
  sim.clear_calls();
  tick();
  EXPECT_EQ(count_calls("set_ignores_mouse"), 0u);
}

TEST_F(PollingTick, IdleTicksReuseTheCursorReadsUntilTheWindowSystemReportsAChange) {
  const size_t before = sim.cursor_reads();  // start-up placement reads it too
  auto reads = [&] { return sim.cursor_reads() - before; };
  // Docked right and expanded; the cursor rests over the desktop.
  tick();
  EXPECT_EQ(reads(), 1u);
  for (int i = 0; i < 10; ++i) tick();
  EXPECT_EQ(reads(), 1u);
  EXPECT_TRUE(events.empty());

  // A reported move into the strip's menu band is acted on at the next tick.
  sim.set_cursor({1300, 880});
  tick();
  EXPECT_EQ(reads(), 2u);
  EXPECT_EQ(events, std::vector<std::string>{"menu-area=true"});

  // A warp nobody reports is caught by the periodic fresh read (health check kept out).
  HEALTH_CHECK_TICKS = 0;
  sim.warp_cursor({700, 450});
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(events.size(), 1u);
  for (uint32_t i = 5; i < kRereadTicks && events.size() == 1; ++i) tick();
  EXPECT_EQ(events, (std::vector<std::string>{"menu-area=true", "menu-area=false"}));
  EXPECT_EQ(reads(), 3u);

  // The workspace hidden behind the cursor: a reported change, read at once.
  sim.hide(WindowLabel::Workspace);
  tick();
  EXPECT_EQ(reads(), 4u);

  // A backend that cannot report changes is read on every tick.
  sim.set_reports_changes(false);
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(reads(), 7u);
}

TEST_F(PollingTick, StillPointerCostsNoPlanRunsWhateverWakesTheTask) {
  tick();
  ASSERT_EQ(task->plan_runs(), 1u);
  // A minute of quiet ticks, each standing for a second: health checks and fresh reads come
  // and go, and the plan does not run again.
  for (int i = 0; i < 60; ++i) tick(kTickQuiet);
  for (int i = 0; i < 60; ++i) {
    clock.advance(kTickQuiet);
    task->tick(30);
  }
  EXPECT_EQ(task->plan_runs(), 1u);
  EXPECT_TRUE(events.empty());

  // Each change plans exactly once, within three quiet ticks, and not again while it stands.
  const struct {
    const char* what;
    std::function<void()> change;
  } kCases[] = {
      {"pointer moved into the menu band",
       [&] {
         sim.set_cursor({1300, 880});
       }},
      {"pointer warped behind our back (the periodic fresh read)",
       [&] {
         sim.warp_cursor({700, 450});
       }},
      {"board's visible width", [&] { placement.update_workspace_visible_width(40); }},
      {"board gesture", [&] { placement.set_ws_gesture_active(true); }},
      {"a window hidden", [&] { sim.hide(WindowLabel::Workspace); }},
      {"strip collapsed", [&] { placement.set_sticky_collapsed(true); }},
  };
  for (const auto& c : kCases) {
    const uint64_t before = task->plan_runs();
    c.change();
    for (int i = 0; i < 3; ++i) {
      clock.advance(kTickQuiet);
      task->tick(30);
    }
    EXPECT_EQ(task->plan_runs(), before + 1) << c.what;
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(task->plan_runs(), before + 1) << c.what;
  }
  EXPECT_EQ(events, (std::vector<std::string>{"menu-area=true", "menu-area=false"}));
}

// Where a probe reads the pointer off the main thread, the pointer's moves within the last
// plan's stable region read nothing on the main thread and run no plan; leaving it, or any
// other change, plans as before.
TEST_F(PollingTick, WithAProbeOnlyMovesAcrossALinePlan) {
  sim.set_probes_pointer(true);
  start_task();
  tick();
  ASSERT_EQ(task->plan_runs(), 1u);
  const size_t reads = sim.cursor_reads();
  // Round and round over the desktop, left of the strip and below its menu band (health
  // check kept out): only the periodic fresh reads visit the main thread.
  for (int i = 0; i < 100; ++i) {
    HEALTH_CHECK_TICKS = 0;
    sim.set_cursor({600 + 100 * std::cos(i * 0.3), 450 + 100 * std::sin(i * 0.3)});
    tick();
  }
  EXPECT_EQ(task->plan_runs(), 1u);
  EXPECT_EQ(sim.cursor_reads() - reads, 100 / kRereadTicks);
  EXPECT_EQ(sim.probe_reads(), 100 - 100 / kRereadTicks);
  // Health checks come round meanwhile: their fresh reads plan nothing either.
  for (int i = 0; i < 5; ++i) {
    sim.set_cursor({650.0 + i, 400});
    clock.advance(kTickQuiet);
    task->tick(30);
  }
  EXPECT_EQ(task->plan_runs(), 1u);
  EXPECT_TRUE(events.empty());

  // Each line crossed plans once: into the menu band, down out of it, off the strip.
  const PointPts kCrossings[] = {{1300, 880}, {1300, 860}, {1169, 860}};
  for (size_t i = 0; i < std::size(kCrossings); ++i) {
    sim.set_cursor(kCrossings[i]);
    tick();
    EXPECT_EQ(task->plan_runs(), i + 2) << i;
  }
  EXPECT_EQ(events, (std::vector<std::string>{"menu-area=true", "menu-area=false"}));

  // With the pointer still, whatever else the plan reads plans once, and not again.
  const struct {
    const char* what;
    std::function<void()> change;
  } kCases[] = {
      {"pointer warped behind our back (the periodic fresh read)",
       [&] {
         sim.warp_cursor({1300, 880});
       }},
      {"board's visible width", [&] { placement.update_workspace_visible_width(40); }},
      {"a window hidden", [&] { sim.hide(WindowLabel::Workspace); }},
      {"a window moved",
       [&] {
         sim.set_frame(WindowLabel::Workspace, {0, 0, 500, 500});
       }},
      {"strip collapsed", [&] { placement.set_sticky_collapsed(true); }},
  };
  for (const auto& c : kCases) {
    const uint64_t before = task->plan_runs();
    c.change();
    for (int i = 0; i < 3; ++i) {
      clock.advance(kTickQuiet);
      task->tick(30);
    }
    EXPECT_EQ(task->plan_runs(), before + 1) << c.what;
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(task->plan_runs(), before + 1) << c.what;
  }
}

// Collapsed beside a second screen, the zone's bands are lines too; a region drawn on the
// placement's cached screen frames is planned afresh at the first move 3 s on.
TEST_F(PollingTick, WithAProbeTheEdgeZoneShowsAtItsBand) {
  sim.set_probes_pointer(true);
  start_task();
  collapse_left();
  sim.set_cursor({1600, 400});
  for (int i = 0; i < 3; ++i) tick();  // the fold's own changes settle
  const uint64_t runs = task->plan_runs();
  sim.set_cursor({1550, 420});
  tick();
  EXPECT_EQ(task->plan_runs(), runs);
  EXPECT_FALSE(win(WindowLabel::EdgeZone).visible);

  sim.set_cursor({1450, 400});
  tick();
  EXPECT_EQ(task->plan_runs(), runs + 1);
  EXPECT_TRUE(win(WindowLabel::EdgeZone).visible);
  EXPECT_EQ(win(WindowLabel::EdgeZone).frame, (ScreenPts{1440, 240, 16, 320}));
  tick();  // the zone's own showing and framing are changes too: planned once
  EXPECT_EQ(task->plan_runs(), runs + 2);
  sim.set_cursor({1455, 300});
  tick();
  EXPECT_EQ(task->plan_runs(), runs + 2);

  clock.advance(std::chrono::seconds(3));
  sim.set_cursor({1456, 300});
  tick();
  EXPECT_EQ(task->plan_runs(), runs + 3);
  sim.set_cursor({1457, 300});
  tick();
  EXPECT_EQ(task->plan_runs(), runs + 3);
  EXPECT_TRUE(win(WindowLabel::EdgeZone).visible);

  sim.set_cursor({1465, 300});
  tick();
  EXPECT_EQ(task->plan_runs(), runs + 4);
  EXPECT_FALSE(win(WindowLabel::EdgeZone).visible);
}

TEST_F(PollingTick, WakesComeFromTheWindowSystemCommandsAndTheBusUntilTheTaskEnds) {
  const struct {
    const char* what;
    std::function<void()> change;
  } kCases[] = {
      {"pointer",
       [&] {
         sim.set_cursor({10, 10});
       }},
      {"window frame",
       [&] {
         sim.set_frame(WindowLabel::Sticky, {0, 0, 270, 900});
       }},
      {"dock side", [&] { (void)placement.set_dock_edge(true); }},
      {"collapse", [&] { placement.set_sticky_collapsed(true); }},
      {"board drag", [&] { placement.set_workspace_drag_active(true); }},
      {"power", [&] { handle_event(*bus, PowerEvent::ScreenLocked); }},
  };
  for (const auto& c : kCases) {
    const int before = wakes;
    c.change();
    EXPECT_GT(wakes, before) << c.what;
  }
  task.reset();
  const int before = wakes;
  sim.set_cursor({20, 20});
  placement.set_sticky_collapsed(false);
  handle_event(*bus, PowerEvent::ScreenUnlocked);
  EXPECT_EQ(wakes, before);
}

TEST_F(PollingTick, WaitsForChangesExceptDuringTimedSpellsOrWithoutReports) {
  tick();
  EXPECT_TRUE(task->waits_for_changes());
  handle_event(*bus, PowerEvent::ScreensSleep);
  EXPECT_FALSE(task->waits_for_changes());  // dormant: the 1 s tick
  tick(kTickDormant);
  handle_event(*bus, PowerEvent::ScreensWake);
  tick();
  EXPECT_FALSE(task->waits_for_changes());  // hold-off, then grace
  tick(std::chrono::milliseconds(400));
  EXPECT_FALSE(task->waits_for_changes());
  tick(std::chrono::milliseconds(1200));
  EXPECT_TRUE(task->waits_for_changes());

  mc_guard::MC_DRIFT_PENDING = true;
  EXPECT_FALSE(task->waits_for_changes());
  mc_guard::MC_DRIFT_PENDING = false;
  sim.set_reports_changes(false);
  EXPECT_FALSE(task->waits_for_changes());
}

TEST_F(PollingTick, EdgeZoneFollowsTheCursorOnOtherScreens) {
  collapse_left();
  sim.set_cursor({1464, 400});  // within 24 points of screen 1's left edge
  tick();
  auto zone = win(WindowLabel::EdgeZone);
  EXPECT_TRUE(zone.visible);
  EXPECT_EQ(zone.frame, (ScreenPts{1440, 240, 16, 320}));
  EXPECT_TRUE(EDGE_ZONE_SHOWN);
  EXPECT_EQ(zone_lines, std::vector<std::string>{"show zone_pts=(1440,240 16x320)"});

  // Same rounded origin, even with a taller zone after the screen changed: not re-framed.
  sim.set_cursor({1450, 500});
  sim.set_screens(
      {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}, {{1440, 0, 1280, 801.3}, {1440, 0, 1280, 801.3}}});
  clock.advance(std::chrono::seconds(3));
  sim.clear_calls();
  // Thirty plan runs, the pointer trembling within the same whole point.
  for (int i = 0; i < 30; ++i) {
    sim.set_cursor({i % 2 ? 1450.2 : 1450, 500});
    tick();
  }
  EXPECT_EQ(count_calls("set_frame(edge-zone"), 0u);
  EXPECT_EQ(win(WindowLabel::EdgeZone).frame.h, 320);

  // The other edge moves it.
  sim.set_cursor({2700, 400});
  tick();
  EXPECT_EQ(win(WindowLabel::EdgeZone).frame.x, 2704);
  EXPECT_EQ(count_calls("set_frame(edge-zone"), 1u);

  // One point further in than the band hides it.
  sim.set_cursor({2695, 400});
  tick();
  EXPECT_FALSE(win(WindowLabel::EdgeZone).visible);
  EXPECT_FALSE(EDGE_ZONE_SHOWN);
  EXPECT_EQ(EDGE_ZONE_LAST_X, kEdgeZoneUnset);

  // Every 30th plan run while collapsed writes the trace line.
  auto it = std::find_if(zone_lines.begin(), zone_lines.end(),
                         [](const std::string& l) { return l.rfind("tick ", 0) == 0; });
  ASSERT_NE(it, zone_lines.end());
  EXPECT_EQ(it->rfind("tick cursor_pts=(1450,500) kova_idx=0 dock_left=true plan=Some(ZoneRectPts "
                      "{ x: 1440.0, y: 240.1",
                      0),
            0u)
      << *it;
  EXPECT_NE(it->find(" screens=[ScreenPts { x: 0.0, y: 0.0, w: 1440.0, h: 900.0 }, ScreenPts"),
            std::string::npos)
      << *it;
}

TEST_F(PollingTick, SingleScreenNeverShowsAZone) {
  sim.set_screens({{{0, 0, 1440, 900}, {0, 0, 1440, 875}}});
  collapse_left();
  for (double x : {0.0, 10.0, 1430.0, 1440.0}) {
    sim.set_cursor({x, 450});
    tick();
  }
  EXPECT_FALSE(win(WindowLabel::EdgeZone).visible);
  EXPECT_EQ(count_calls("show(edge-zone"), 0u);
}

TEST_F(PollingTick, SleepCloaksAndWakeRestoresWithHoldOffAndGrace) {
  collapse_left();
  sim.set_cursor({1464, 400});
  tick();
  ASSERT_TRUE(win(WindowLabel::EdgeZone).visible);

  handle_event(*bus, PowerEvent::ScreensSleep);
  EXPECT_EQ(task->next_delay(), kTickDormant);
  tick(kTickDormant);
  for (WindowLabel w : {WindowLabel::Sticky, WindowLabel::Workspace, WindowLabel::EdgeZone}) {
    EXPECT_EQ(win(w).alpha, 0.0);
    EXPECT_EQ(win(w).sharing_type, 0u);
    EXPECT_TRUE(win(w).ignores_mouse);
  }
  EXPECT_FALSE(win(WindowLabel::EdgeZone).visible);
  EXPECT_EQ(power_lines,
            std::vector<std::string>{"[kova-power] cloak applied (prev=Active next=Frozen)"});

  sim.set_cursor({700, 450});  // away from the tab: the plan wants the strip click-through
  handle_event(*bus, PowerEvent::ScreensWake);
  EXPECT_EQ(task->next_delay(), kTickActive);
  tick();
  EXPECT_EQ(power_lines.back(), "[kova-power] uncloak + reassert + reposition (prev=Frozen)");
  EXPECT_EQ(win(WindowLabel::Sticky).alpha, 1.0);
  EXPECT_EQ(win(WindowLabel::Sticky).sharing_type, 1u);
  EXPECT_EQ(win(WindowLabel::Sticky).level, 3);
  EXPECT_EQ(win(WindowLabel::EdgeZone).level, 3);
  // Within 300 ms both windows take clicks whatever the plan says.
  EXPECT_FALSE(win(WindowLabel::Sticky).ignores_mouse);
  EXPECT_FALSE(win(WindowLabel::Workspace).ignores_mouse);
  tick(std::chrono::milliseconds(260));
  EXPECT_FALSE(win(WindowLabel::Sticky).ignores_mouse);
  tick(std::chrono::milliseconds(40));  // 300 ms after the wake
  EXPECT_TRUE(win(WindowLabel::Sticky).ignores_mouse);
  EXPECT_TRUE(win(WindowLabel::Workspace).ignores_mouse);

  // Within 1.5 s no zone appears, then it does.
  sim.set_cursor({1464, 400});
  tick(std::chrono::milliseconds(1000));
  EXPECT_FALSE(win(WindowLabel::EdgeZone).visible);  // 1300 ms after the wake
  tick(std::chrono::milliseconds(200));              // 1500 ms after the wake
  EXPECT_TRUE(win(WindowLabel::EdgeZone).visible);
}

TEST_F(PollingTick, WithoutCloakPrefIdleLeavesWindowsVisibleButWakeStillRecovers) {
  CLOAK_PREF = false;
  handle_event(*bus, PowerEvent::ScreenLocked);
  tick(kTickDormant);
  EXPECT_EQ(win(WindowLabel::Sticky).alpha, 1.0);
  EXPECT_TRUE(power_lines.empty());
  sim.tamper(WindowLabel::Sticky, [](SimWindow& w) { w.frame = {200, 100, 50, 50}; });
  handle_event(*bus, PowerEvent::ScreenUnlocked);
  tick();
  EXPECT_EQ(power_lines,
            std::vector<std::string>{"[kova-power] uncloak + reassert + reposition (prev=Idle)"});
  EXPECT_EQ(win(WindowLabel::Sticky).frame, (ScreenPts{1170, 0, 270, 900}));  // re-placed, right
}

TEST_F(PollingTick, LockAndUnlockWithinOneTickDoNothing) {
  handle_event(*bus, PowerEvent::ScreenLocked);
  handle_event(*bus, PowerEvent::ScreenUnlocked);
  tick();
  EXPECT_TRUE(power_lines.empty());
  EXPECT_EQ(count_calls("set_alpha"), 0u);

  // With a dormant tick between them, lock cloaks and unlock wakes.
  handle_event(*bus, PowerEvent::ScreenLocked);
  tick();
  clock.advance(std::chrono::seconds(2));
  handle_event(*bus, PowerEvent::ScreenUnlocked);
  tick();
  EXPECT_EQ(power_lines,
            (std::vector<std::string>{"[kova-power] cloak applied (prev=Active next=Idle)",
                                      "[kova-power] uncloak + reassert + reposition (prev=Idle)"}));
}

TEST_F(PollingTick, DriftCatchUpThenHealthCheckRestoresTheOpenBoardLevel) {
  mc_guard::on_guard_trigger();
  placement.set_pair_expanded(true);  // deferred by the guard
  EXPECT_NE(win(WindowLabel::Sticky).level, 22);
  EXPECT_TRUE(mc_guard::MC_DRIFT_PENDING);

  tick();
  EXPECT_TRUE(later.empty());  // still guarded
  clock.advance(std::chrono::milliseconds(800));
  tick();
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].first, std::chrono::milliseconds(16));
  run_later();
  // The catch-up configures the floating level, not the open-board level.
  EXPECT_EQ(win(WindowLabel::Sticky).level, 3);
  EXPECT_EQ(win(WindowLabel::Workspace).level, 3);

  // More than 1.5 s after the last power change and 30 ticks on, the health check repairs it.
  for (int i = 0; i < 31 && health_lines.size() < 2; ++i) tick();
  EXPECT_EQ(
      health_lines,
      (std::vector<std::string>{
          "[tevra] HEALTH: sticky chrome drift level=3 sharing=1 behavior=257 → reassert",
          "[tevra] HEALTH: workspace chrome drift level=3 sharing=1 behavior=257 → reassert"}));
  EXPECT_EQ(win(WindowLabel::Sticky).level, 22);
  EXPECT_EQ(win(WindowLabel::Workspace).level, 22);
}

TEST_F(PollingTick, NoHealthCheckWithin1500msOfAPowerChangeOrWhileConfiguring) {
  sim.tamper(WindowLabel::Sticky, [](SimWindow& w) { w.level = 0; });
  display_reconfiguration(bus, true, [](auto, auto) {});
  for (int i = 0; i < 40; ++i) tick();
  EXPECT_TRUE(health_lines.empty());  // Configuring: the plan still runs, the check does not
  EXPECT_EQ(events.size(), 0u);
  bus->swap_state(PowerState::Active);
  for (int i = 0; i < 45; ++i) tick();  // 1.5 s = 45.5 ticks of 33 ms
  EXPECT_TRUE(health_lines.empty());
  tick();
  EXPECT_EQ(health_lines.size(), 1u);
}

TEST_F(PollingTick, WorkspaceDragSuspendsThePlan) {
  ASSERT_TRUE(WS_CURRENT_IGNORE);
  WS_DRAG_ACTIVE = true;
  tick();
  EXPECT_FALSE(win(WindowLabel::Workspace).ignores_mouse);
  EXPECT_FALSE(WS_CURRENT_IGNORE);
  sim.clear_calls();
  tick();
  EXPECT_EQ(count_calls("set_ignores_mouse"), 0u);
  EXPECT_EQ(HEALTH_CHECK_TICKS, 0u);
}

TEST_F(PollingTick, MissingWindowsOrMonitorEndTheTickQuietly) {
  sim.fail("current_monitor", "gone");
  sim.set_cursor({1440, 450});
  tick();
  EXPECT_EQ(count_calls("set_ignores_mouse"), 0u);
  sim.clear_failures();

  sim.remove_window(WindowLabel::EdgeZone);
  collapse_left();
  sim.set_cursor({1464, 400});
  tick();  // the plan runs, the zone does not
  EXPECT_TRUE(win(WindowLabel::Sticky).ignores_mouse);
  EXPECT_FALSE(EDGE_ZONE_SHOWN);

  sim.remove_window(WindowLabel::Sticky);
  const uint32_t before = HEALTH_CHECK_TICKS;
  tick();
  EXPECT_EQ(HEALTH_CHECK_TICKS, before);
}

}  // namespace
}  // namespace kova
