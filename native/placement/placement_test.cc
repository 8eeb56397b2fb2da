/*
 * Exercises Placement against a simulated window system, main thread and clock. Each test starts
 * from reset flags, a per-test data directory, two screens side by side and all three windows, and
 * captures events and health, zone and diagnostic lines for exact comparison. The simulated main
 * thread treats the caller as main unless a test turns that off; then dispatched reads time out at
 * once and posted work waits for pump. HealthTest narrows this to one screen with a healthy pair,
 * and plain tests cover RepairBackOff, health_check_due and the zone log file.
 */
#include "native/placement/placement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "native/placement/flags.h"
#include "native/placement/zone_log.h"
#include "native/windowing/sim_window_system.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

// Primary 1440x900 with a 25-point menu band; a 1920x1080 screen to its right, tops level.
const ScreenPair kPrimary{{0, 0, 1440, 900}, {0, 0, 1440, 875}};
// No menu band here: the frame and the visible frame are equal.
const ScreenPair kSecond{{1440, -180, 1920, 1080}, {1440, -180, 1920, 1080}};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Counts recorded simulator calls by prefix, such as "screens(" for screen reads or "order_front"
// for raises.
size_t count_calls(const std::vector<std::string>& calls, std::string_view prefix) {
  return std::count_if(calls.begin(), calls.end(),
                       [&](const std::string& c) { return c.starts_with(prefix); });
}

class PlacementTest : public ::testing::Test {
 protected:
  // The flags are process-wide, so each test resets them before anything reads them.
  void SetUp() override {
    reset_placement_flags();
    // The directory name carries the process id and the test name, so concurrent runs and earlier
    // leftovers cannot mix files.
    dir_ = fs::temp_directory_path() /
           ("kova-place-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    ws_.set_screens({kPrimary, kSecond});
    for (WindowLabel w : {WindowLabel::Sticky, WindowLabel::Workspace, WindowLabel::EdgeZone})
      ws_.add_window(w);
    p_.set_app_data_dir([this] { return dir_ / "KOVA"; });
    p_.set_emitter([this](std::string_view name, const nlohmann::ordered_json& payload) {
      events_.push_back(std::string(name) + " " + payload.dump());
    });
    p_.set_health_sink([this](std::string_view line) { health_.emplace_back(line); });
    p_.set_zone_sink([this](std::string_view line) { zone_.emplace_back(line); });
    p_.set_diagnostic_sink([this](std::string_view line) { diag_.emplace_back(line); });
    // The guard reports guard_on_ and records a skipped change in drift_pending_, letting tests
    // toggle the guard and observe deferrals.
    p_.set_guard({[this] { return guard_on_; }, [this] { drift_pending_ = true; }});
  }
  void TearDown() override {
    // Back on the main thread and pumped, so posted work that captures the fixture runs before the
    // fixture is destroyed.
    main_.set_caller_is_main(true);
    main_.pump();
    fs::remove_all(dir_);
  }

  ScreenPts frame(WindowLabel w) { return ws_.window(w)->frame; }
  int64_t level(WindowLabel w) { return ws_.window(w)->level; }

  fs::path dir_;
  SimWindowSystem ws_;
  SimMainThread main_;
  SimClock clock_;
  // Declared after the simulators it references, so those are constructed first.
  Placement p_{ws_, main_, clock_};
  std::vector<std::string> events_, health_, zone_, diag_;
  bool guard_on_ = false;
  bool drift_pending_ = false;
};

// --- dispatch ------------------------------------------------------------------------------

TEST_F(PlacementTest, DispatchRunsInPlaceOnMainAndBoundsTheWaitElsewhere) {
  // On the main thread: in place, never a timeout, nothing queued.
  auto r = dispatch_to_main(main_, [] { return 7; });
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 7);
  EXPECT_EQ(main_.pending(), 0u);

  // Nobody pumps: Timeout, and the work still runs later with its value discarded.
  main_.set_caller_is_main(false);
  bool ran = false;
  auto t = dispatch_to_main(main_, [&] { ran = true; });
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error(), MainErr::Timeout);
  EXPECT_FALSE(ran);
  main_.pump();
  EXPECT_TRUE(ran);

  // A main loop that refuses the work: DispatchFailed.
  main_.set_refuse_posts(true);
  auto f = dispatch_to_main(main_, [] { return 1; });
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), MainErr::DispatchFailed);
  EXPECT_EQ(main_err_name(f.error()), "DispatchFailed");
}

TEST_F(PlacementTest, DispatchFromAnotherThreadGetsTheMainThreadsValue) {
  // A real worker dispatches with a 10 s bound while this thread pumps in a loop; the returned id
  // is the pumping thread's, so the closure ran where pump was called.
  std::atomic<bool> done{false};
  std::expected<std::thread::id, MainErr> got = std::unexpected(MainErr::Panicked);
  std::thread worker([&] {
    got = dispatch_to_main(
        main_, [] { return std::this_thread::get_id(); }, std::chrono::seconds(10));
    done = true;
  });
  while (!done) {
    main_.pump();
    std::this_thread::yield();
  }
  worker.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, std::this_thread::get_id());
}

// --- screens ---------------------------------------------------------------------------------

TEST_F(PlacementTest, ScreenCacheServesUnderThreeSecondsAndFallsBackWhenStale) {
  // The first read fills the cache with a single screens() call.
  EXPECT_EQ(p_.ns_screen_frames_pts_safe().size(), 2u);
  EXPECT_EQ(count_calls(ws_.calls(), "screens("), 1u);

  ws_.set_screens({kPrimary});
  clock_.advance(std::chrono::milliseconds(2900));
  EXPECT_EQ(p_.ns_screen_frames_pts_safe().size(), 2u) << "2.9 s old: served from the cache";
  EXPECT_EQ(count_calls(ws_.calls(), "screens("), 1u);

  // 3.0 s old with a main thread that does not answer: the stale capture is returned.
  clock_.advance(std::chrono::milliseconds(100));
  main_.set_caller_is_main(false);
  EXPECT_EQ(p_.ns_screen_frames_pts_safe().size(), 2u);
  main_.set_caller_is_main(true);
  // Pumping drains the read queued by the timed-out attempt before the fresh read.
  main_.pump();

  // 3.0 s old with an answering main thread: a fresh read.
  EXPECT_EQ(p_.ns_screen_frames_pts_safe().size(), 1u);
}

TEST_F(PlacementTest, NoCaptureAndNoAnswerGivesAnEmptyList) {
  main_.set_caller_is_main(false);
  EXPECT_TRUE(p_.ns_screen_frames_pts_safe().empty());
}

TEST_F(PlacementTest, OnlyTheFirstSixteenScreensCount) {
  std::vector<ScreenPair> many;
  // Seventeen 1000-point screens side by side at x 0, 1000, … 16000; only the first sixteen are
  // kept.
  for (int i = 0; i < 17; ++i)
    many.push_back({{i * 1000.0, 0, 1000, 800}, {i * 1000.0, 0, 1000, 800}});
  ws_.set_screens(many);
  EXPECT_EQ(p_.ns_screens_full_visible_pts_main_unchecked().size(), 16u);
  EXPECT_EQ(p_.ns_screen_frames_pts_main_unchecked().size(), 16u);
  // The cursor on the 17th screen finds no screen.
  ws_.set_cursor({16500, 400});
  // x 16500 lies on the dropped seventeenth screen (16000 to 17000), so the summon logs NO SCREEN.
  p_.summon_here(std::nullopt);
  ASSERT_EQ(zone_.size(), 1u);
  EXPECT_TRUE(zone_[0].starts_with("summon native cursor_pts=(16500,400) -> NO SCREEN (screens=[("))
      << zone_[0];
}

TEST_F(PlacementTest, FramesPostedFromOtherThreadsApplyInOrder) {
  main_.set_caller_is_main(false);
  // Both frames are posted rather than applied, since the caller is not the main thread; the
  // simulated window starts at 0,0,100,100.
  p_.set_window_frame_pts(WindowLabel::Sticky, {1, 2, 3, 4});
  p_.set_window_frame_pts(WindowLabel::Sticky, {5, 6, 7, 8});
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{0, 0, 100, 100}))
      << "nothing applied before the pump";
  main_.pump();
  // The pump applies them in posting order, so the second frame wins and both reach the window
  // system.
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{5, 6, 7, 8}));
  auto calls = ws_.calls();
  EXPECT_EQ(count_calls(calls, "set_frame(sticky"), 2u);
}

// --- monitor choice ---------------------------------------------------------------------------

TEST_F(PlacementTest, PickMonitorFollowsTheCursorThenFallsBack) {
  // (2000, 500) lies on the second monitor, which starts at x 1440.
  ws_.set_cursor({2000, 500});
  auto m = p_.pick_monitor(WindowLabel::Sticky);
  ASSERT_TRUE(m && *m);
  EXPECT_EQ((*m)->x, 1440);

  // The cursor exactly on the primary's right edge belongs to the next monitor.
  ws_.set_cursor({1440, 500});
  EXPECT_EQ((*p_.pick_monitor(WindowLabel::Sticky))->x, 1440);

  // Outside every monitor: the window's own monitor (the strip sits on the primary).
  ws_.set_cursor({-500, 500});
  EXPECT_EQ((*p_.pick_monitor(WindowLabel::Sticky))->x, 0);

  // A failing monitor list skips the cursor; a failing fall-back call is the error.
  ws_.set_cursor({2000, 500});
  ws_.fail("monitors", "no monitors");
  // With the monitor list failing, the cursor step is skipped and the strip's own monitor answers:
  // the primary at x 0, even though the cursor is on the second.
  EXPECT_EQ((*p_.pick_monitor(WindowLabel::Sticky))->x, 0);
  ws_.fail("current_monitor", "window gone");
  // Now the fall-back call itself fails, and its text becomes the result unchanged.
  auto e = p_.pick_monitor(WindowLabel::Sticky);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error(), "window gone");
}

// --- docking commands ----------------------------------------------------------------------------

TEST_F(PlacementTest, SetDockEdgePersistsAndPlacesThePairOnTheStripsMonitor) {
  ws_.set_cursor({2000, 500});  // ignored: the strip's own monitor counts
  // Docked right on the 1440-wide primary, the 270-wide strip starts at 1440 − 270 = 1170. The
  // 1172-wide board from x 0 overlaps it by 2 points. Both use the frame's full 900 height, not
  // the visible frame's 875.
  ASSERT_TRUE(p_.set_dock_edge(false));
  EXPECT_EQ(read_file(dir_ / "KOVA" / "dock_edge"), "right");
  EXPECT_FALSE(DOCK_LEFT);
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{1170, 0, 270, 900}));
  EXPECT_EQ(frame(WindowLabel::Workspace), (ScreenPts{0, 0, 1172, 900}));

  ASSERT_TRUE(p_.set_dock_edge(true));
  EXPECT_EQ(read_file(dir_ / "KOVA" / "dock_edge"), "left");
  EXPECT_TRUE(p_.read_persisted_dock_left());
  // Docked left, the strip starts at 0 and the board at 270 − 2 = 268, keeping the same 2-point
  // overlap.
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{0, 0, 270, 900}));
  EXPECT_EQ(frame(WindowLabel::Workspace), (ScreenPts{268, 0, 1172, 900}));
}

TEST_F(PlacementTest, SetDockEdgeErrors) {
  ws_.fail("current_monitor", "monitor query failed");
  auto r = p_.set_dock_edge(true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "monitor query failed");

  ws_.remove_window(WindowLabel::Sticky);
  r = p_.set_dock_edge(false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no sticky window");
  // The side is stored and persisted before the failure.
  EXPECT_EQ(read_file(dir_ / "KOVA" / "dock_edge"), "right");
}

TEST_F(PlacementTest, SummonMovesThePairToTheCursorsScreen) {
  EDGE_ZONE_SHOWN = true;
  EDGE_ZONE_LAST_X = 5;
  // The zone line shows the cursor rounded to whole points: 2000.4 becomes 2000 and 99.5 becomes
  // 100.
  ws_.set_cursor({2000.4, 99.5});
  p_.summon_to_cursor_monitor(true);
  EXPECT_TRUE(DOCK_LEFT);
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{1440, -180, 270, 1080}));
  // Docked left on the second screen: the strip at 1440, the board at 1440 + 270 − 2 = 1708 and
  // 1920 − 268 = 1652 wide, both 1080 tall from y −180.
  EXPECT_EQ(frame(WindowLabel::Workspace), (ScreenPts{1708, -180, 1652, 1080}));
  EXPECT_FALSE(EDGE_ZONE_SHOWN);
  EXPECT_EQ(EDGE_ZONE_LAST_X, kEdgeZoneUnset);
  // The edge-zone window exists, so one hide is issued; its shown flag and remembered position are
  // reset as well.
  EXPECT_EQ(count_calls(ws_.calls(), "hide(edge-zone)"), 1u);
  ASSERT_EQ(zone_.size(), 1u);
  EXPECT_EQ(zone_[0],
            "summon native cursor_pts=(2000,100) -> screen[1] dock_left=true "
            "frame=ScreenPts { x: 1440.0, y: -180.0, w: 1920.0, h: 1080.0 }");
  EXPECT_EQ(events_, std::vector<std::string>{"expand-here {\"left\":true}"});

  // No side given: the current side is kept and reported.
  ws_.set_cursor({10, 10});
  p_.summon_here(std::nullopt);
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{0, 0, 270, 900}));
  EXPECT_EQ(events_.back(), "expand-here {\"left\":true}");
}

TEST_F(PlacementTest, SummonOutsideEveryScreenMovesNothingButStillExpands) {
  ws_.set_cursor({-300, 50});
  const ScreenPts before = frame(WindowLabel::Sticky);
  p_.summon_to_cursor_monitor(true);
  // The cursor at x −300 is left of every screen, so no frame changes.
  EXPECT_EQ(frame(WindowLabel::Sticky), before);
  EXPECT_FALSE(DOCK_LEFT) << "a side given without a screen is not stored";
  ASSERT_EQ(zone_.size(), 1u);
  EXPECT_TRUE(
      zone_[0].starts_with("summon native cursor_pts=(-300,50) -> NO SCREEN (screens=[(ScreenPts"))
      << zone_[0];
  // The event still carries the requested side, although the side was not stored.
  EXPECT_EQ(events_, std::vector<std::string>{"expand-here {\"left\":true}"});

  // Without the workspace nothing happens at all.
  ws_.remove_window(WindowLabel::Workspace);
  // A missing board stops the summon before the event, so the list keeps its single entry.
  p_.summon_here(std::nullopt);
  EXPECT_EQ(events_.size(), 1u);
}

TEST_F(PlacementTest, SummonUsesUnclampedGeometryOnANarrowScreen) {
  const ScreenPair narrow{{1440, 0, 200, 600}, {1440, 0, 200, 600}};
  ws_.set_screens({kPrimary, narrow});
  ws_.set_cursor({1500, 100});
  p_.summon_here(false);
  // Unclamped and docked right on the 200-point screen, the strip starts at 1440 + 200 − 270 =
  // 1370, reaching 70 points past the screen's left edge.
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{1370, 0, 270, 600}));
  // Clamped placement on the same screen keeps the strip inside it.
  p_.place_sticky_on(*ws_.current_monitor(WindowLabel::Workspace).value());
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{1440, 0, 200, 600}));
}

TEST_F(PlacementTest, MoveToActiveMonitorCyclesThroughScreens) {
  const ScreenPair third{{-1280, 0, 1280, 1024}, {-1280, 0, 1280, 1000}};
  ws_.set_screens({kPrimary, kSecond, third});
  struct Case {
    const char* name;
    ScreenPts strip;
    size_t from, to;
  };
  // The third screen sits left of the primary at x −1280; each case puts the strip on one screen
  // and expects the next, wrapping after the last.
  const Case cases[] = {
      {"strip on screen 2 wraps to 0", {-1280, 0, 270, 1024}, 2, 0},
      {"strip on screen 0 goes to 1", {0, 0, 270, 900}, 0, 1},
      {"strip's screen unknown counts as 0", {9000, 9000, 270, 900}, 0, 1},
  };
  for (const Case& c : cases) {
    // The frame is set directly, as a window manager would set it, without going through
    // Placement.
    ws_.tamper(WindowLabel::Sticky, [&](SimWindow& w) { w.frame = c.strip; });
    zone_.clear();
    ASSERT_TRUE(p_.move_to_active_monitor()) << c.name;
    const ScreenPair target = (std::vector{kPrimary, kSecond, third})[c.to];
    // Docked right, because reset flags leave DOCK_LEFT false.
    EXPECT_EQ(frame(WindowLabel::Sticky), pair_frames_unclamped(target, false).sticky) << c.name;
    EXPECT_EQ(frame(WindowLabel::Workspace), pair_frames_unclamped(target, false).workspace)
        << c.name;
    ASSERT_EQ(zone_.size(), 1u);
    EXPECT_EQ(zone_[0], "move_to_active screen[" + std::to_string(c.from) + "] -> [" +
                            std::to_string(c.to) + "] frame=" + debug_text(target.frame))
        << c.name;
  }
}

TEST_F(PlacementTest, MoveToActiveMonitorErrors) {
  ws_.set_screens({kPrimary});
  EXPECT_EQ(p_.move_to_active_monitor().error(), "モニターが1つしか接続されていません");
  ws_.set_screens({kPrimary, kSecond});
  main_.set_caller_is_main(false);  // a screen read that times out reads as a single screen
  EXPECT_EQ(p_.move_to_active_monitor().error(), "モニターが1つしか接続されていません");
  main_.set_caller_is_main(true);
  main_.pump();
  // The strip is checked first, so with only the board missing the board's error shows; the
  // strip's error appears once the strip is gone too.
  ws_.remove_window(WindowLabel::Workspace);
  EXPECT_EQ(p_.move_to_active_monitor().error(), "no workspace window");
  ws_.remove_window(WindowLabel::Sticky);
  EXPECT_EQ(p_.move_to_active_monitor().error(), "no sticky window");
}

// --- levels ------------------------------------------------------------------------------------

TEST_F(PlacementTest, LevelRule) {
  struct Case {
    bool expanded, collapsed, floating;
    int64_t sticky, workspace;
  };
  // Per the table, an expanded pair is at 22 whatever else holds. Otherwise, always floating puts
  // both windows at 3, a collapsed strip alone puts the strip at 3 and the board at 0, and neither
  // leaves both at 0. The edge zone is always 3.
  const Case cases[] = {
      {true, false, false, 22, 22}, {true, true, true, 22, 22},  {false, true, false, 3, 0},
      {false, false, true, 3, 3},   {false, false, false, 0, 0}, {false, true, true, 3, 3},
  };
  for (const Case& c : cases) {
    PAIR_EXPANDED = c.expanded;
    STICKY_COLLAPSED = c.collapsed;
    ALWAYS_FLOATING = c.floating;
    EXPECT_EQ(sticky_rule_level(), c.sticky) << c.expanded << c.collapsed << c.floating;
    EXPECT_EQ(workspace_rule_level(), c.workspace) << c.expanded << c.collapsed << c.floating;
    EXPECT_EQ(edge_zone_rule_level(), 3);
  }
}

TEST_F(PlacementTest, PairExpandedConfiguresRuleLevelsUnlessGuarded) {
  p_.set_pair_expanded(true);
  EXPECT_EQ(level(WindowLabel::Sticky), 22);
  EXPECT_EQ(level(WindowLabel::Workspace), 22);
  // Configuring also sets the fixed chrome: collection behaviour 257 and a strip that is not
  // movable.
  EXPECT_EQ(ws_.window(WindowLabel::Sticky)->collection_behavior, 257u);
  EXPECT_FALSE(ws_.window(WindowLabel::Sticky)->movable);

  guard_on_ = true;
  p_.set_pair_expanded(false);
  EXPECT_EQ(level(WindowLabel::Sticky), 22) << "deferred while the guard is active";
  EXPECT_TRUE(drift_pending_);
  EXPECT_FALSE(PAIR_EXPANDED);
}

TEST_F(PlacementTest, CollapseBypassesTheGuardAndTheOnTopSettingLandsAfterIt) {
  guard_on_ = true;
  ALWAYS_FLOATING = false;
  // Collapsing bypasses the guard: the strip goes to level 3 at once and no drift is recorded,
  // while the shell's always-on-top message waits in the queue.
  p_.set_sticky_collapsed(true);
  EXPECT_EQ(level(WindowLabel::Sticky), 3);
  EXPECT_FALSE(drift_pending_);
  main_.pump();  // the shell's always-on-top message
  // The queued always-on-top setting runs after the collapse's change and leaves the strip at
  // level 5.
  EXPECT_EQ(level(WindowLabel::Sticky), 5);
  EXPECT_TRUE(ws_.window(WindowLabel::Sticky)->always_on_top);

  p_.set_sticky_collapsed(false);
  main_.pump();
  // Uncollapsed, the setting turns off and takes the strip to level 0.
  EXPECT_EQ(level(WindowLabel::Sticky), 0);
  EXPECT_FALSE(ws_.window(WindowLabel::Sticky)->always_on_top);
}

TEST_F(PlacementTest, AlwaysFloatingSetsLevelsOnTopAndReplaces) {
  ws_.set_cursor({2000, 500});
  p_.set_always_floating(false);
  EXPECT_EQ(level(WindowLabel::Workspace), 0);
  EXPECT_EQ(level(WindowLabel::EdgeZone), 3);
  // Both windows were placed on the monitor under the cursor.
  EXPECT_EQ(frame(WindowLabel::Sticky).x, 1440 + 1920 - 270);
  main_.pump();
  EXPECT_FALSE(ws_.window(WindowLabel::Sticky)->always_on_top);
  EXPECT_TRUE(ws_.window(WindowLabel::EdgeZone)->always_on_top);
  EXPECT_FALSE(ALWAYS_FLOATING);
}

TEST_F(PlacementTest, FocusRaisesThePairOnlyWhenNotFloating) {
  // Reset flags leave the pair always floating, so focus raises nothing.
  p_.on_pair_window_focus(WindowLabel::Workspace, true);
  main_.pump();
  EXPECT_EQ(count_calls(ws_.calls(), "order_front"), 0u);

  ALWAYS_FLOATING = false;
  p_.on_pair_window_focus(WindowLabel::Workspace, false);
  main_.pump();
  EXPECT_EQ(count_calls(ws_.calls(), "order_front"), 0u);
  p_.on_pair_window_focus(WindowLabel::Workspace, true);
  main_.pump();
  auto calls = ws_.calls();
  std::vector<std::string> fronts;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(fronts),
               [](const std::string& c) { return c.starts_with("order_front"); });
  // The board is raised first and the strip second, leaving the strip above the board.
  EXPECT_EQ(fronts, (std::vector<std::string>{"order_front(workspace)", "order_front(sticky)"}));
}

TEST_F(PlacementTest, SmallCommandsStoreTheirFlags) {
  p_.update_workspace_visible_width(0);
  EXPECT_EQ(WS_VISIBLE_WIDTH, 1u);
  p_.update_workspace_visible_width(420);
  EXPECT_EQ(WS_VISIBLE_WIDTH, 420u);

  HEALTH_CHECK_TICKS = 17;
  // Starting a width drag restarts the health-check tick count.
  p_.set_width_drag_active(true);
  EXPECT_EQ(HEALTH_CHECK_TICKS, 0u);

  WS_CURRENT_IGNORE = true;
  ws_.tamper(WindowLabel::Workspace, [](SimWindow& w) { w.ignores_mouse = true; });
  // Ending a gesture leaves the board ignoring the mouse; starting a board drag turns that off in
  // both the flag and the window.
  p_.set_ws_gesture_active(false);
  EXPECT_TRUE(WS_CURRENT_IGNORE);
  p_.set_workspace_drag_active(true);
  EXPECT_FALSE(WS_CURRENT_IGNORE);
  EXPECT_FALSE(ws_.window(WindowLabel::Workspace)->ignores_mouse);
}

TEST_F(PlacementTest, TheBoardIsRedrawnWhenItsSeeThroughPartMayHaveChanged) {
  // Only what can uncover the see-through part asks: a narrower or closed panel, the end of a
  // drag or popup, the end of a width drag; opening, widening and starting a drag do not.
  struct Case {
    const char* what;
    std::function<void()> run;
    size_t refreshes;
  };
  // The first width is set and pumped before the table, so every case starts from a known width of
  // 420 and counts only its own refreshes.
  p_.update_workspace_visible_width(420);
  main_.pump();
  const std::vector<Case> cases = {
      {"wider", [&] { p_.update_workspace_visible_width(600); }, 0},
      {"narrower", [&] { p_.update_workspace_visible_width(300); }, 1},
      {"closed", [&] { p_.update_workspace_visible_width(14); }, 1},
      {"same width", [&] { p_.update_workspace_visible_width(14); }, 0},
      {"drag starts", [&] { p_.set_workspace_drag_active(true); }, 0},
      {"drag or popup ends", [&] { p_.set_workspace_drag_active(false); }, 1},
      {"width drag starts", [&] { p_.set_width_drag_active(true); }, 0},
      {"width drag ends", [&] { p_.set_width_drag_active(false); }, 1},
  };
  for (const Case& c : cases) {
    ws_.clear_calls();
    c.run();
    main_.pump();
    EXPECT_EQ(count_calls(ws_.calls(), "refresh_content(workspace)"), c.refreshes) << c.what;
  }
}

TEST_F(PlacementTest, WorkspaceVisibilityCommands) {
  ASSERT_TRUE(p_.show_workspace());
  EXPECT_TRUE(ws_.window(WindowLabel::Workspace)->visible);
  ASSERT_TRUE(p_.hide_workspace());
  EXPECT_FALSE(ws_.window(WindowLabel::Workspace)->visible);

  // A failing show is ignored by focus; a failing focus is its error.
  ws_.fail("show", "show failed");
  EXPECT_TRUE(p_.focus_workspace());
  EXPECT_EQ(p_.show_workspace().error(), "show failed");
  ws_.fail("set_focus", "focus failed");
  EXPECT_EQ(p_.focus_workspace().error(), "focus failed");

  // Without the board, each visibility command fails with the same text.
  ws_.remove_window(WindowLabel::Workspace);
  EXPECT_EQ(p_.show_workspace().error(), "no workspace window");
  EXPECT_EQ(p_.hide_workspace().error(), "no workspace window");
  EXPECT_EQ(p_.focus_workspace().error(), "no workspace window");
}

TEST_F(PlacementTest, FocusStickyTakesTheKeyboardFromTheBoard) {
  ASSERT_TRUE(p_.focus_workspace());
  ASSERT_TRUE(p_.focus_sticky());
  EXPECT_TRUE(ws_.window(WindowLabel::Sticky)->focused);
  EXPECT_FALSE(ws_.window(WindowLabel::Workspace)->focused);

  ws_.fail("set_focus", "focus failed");
  EXPECT_EQ(p_.focus_sticky().error(), "focus failed");
  ws_.remove_window(WindowLabel::Sticky);
  EXPECT_EQ(p_.focus_sticky().error(), "no sticky window");
}

// --- style and glass -----------------------------------------------------------------------------

TEST_F(PlacementTest, StyleIsPersistedCanonicallyAndGlassFollowsTheFlags) {
  // Surrounding whitespace is trimmed, and only the strip gets glass while the pair is not
  // expanded.
  ASSERT_TRUE(p_.set_tevra_style("  glass\n"));
  EXPECT_EQ(read_file(dir_ / "KOVA" / "tevra_style"), "glass");
  EXPECT_EQ(p_.read_persisted_tevra_style(), "glass");
  EXPECT_TRUE(ws_.window(WindowLabel::Sticky)->glass);
  EXPECT_FALSE(ws_.window(WindowLabel::Workspace)->glass);

  // Expanding the pair extends glass to the board.
  p_.set_pair_expanded(true);
  EXPECT_TRUE(ws_.window(WindowLabel::Workspace)->glass);
  EXPECT_TRUE(TEVRA_GLASS_WS_APPLIED);

  // A collapsed strip loses its glass, while the expanded board keeps it.
  p_.set_sticky_collapsed(true);
  EXPECT_FALSE(ws_.window(WindowLabel::Sticky)->glass);
  EXPECT_FALSE(TEVRA_GLASS_APPLIED);
  EXPECT_TRUE(ws_.window(WindowLabel::Workspace)->glass);

  // Unchanged wishes touch nothing.
  ws_.clear_calls();
  EXPECT_TRUE(p_.sync_tevra_glass());
  EXPECT_EQ(count_calls(ws_.calls(), "set_glass"), 0u);

  p_.set_sticky_collapsed(false);
  // Matching is case-sensitive: "Glass" is stored as black and glass comes off both windows.
  ASSERT_TRUE(p_.set_tevra_style("Glass"));
  EXPECT_EQ(read_file(dir_ / "KOVA" / "tevra_style"), "black");
  EXPECT_FALSE(ws_.window(WindowLabel::Sticky)->glass);
  EXPECT_FALSE(ws_.window(WindowLabel::Workspace)->glass);
  EXPECT_FALSE(TEVRA_STYLE_GLASS);
}

TEST_F(PlacementTest, StyleFailures) {
  ws_.fail("set_glass", "no compositor");
  auto r = p_.set_tevra_style("glass");
  ASSERT_FALSE(r);
  // The health line quotes the window system's error, while the command returns a fixed text.
  EXPECT_EQ(r.error(), "glass apply failed");
  EXPECT_EQ(health_, std::vector<std::string>{"[tevra] glass apply failed: \"no compositor\""});
  EXPECT_FALSE(TEVRA_GLASS_APPLIED);
  EXPECT_TRUE(TEVRA_STYLE_GLASS) << "the style is stored before the failure";
  ws_.clear_failures();

  // Dispatch failure of the glass sync itself.
  TEVRA_STYLE_GLASS = true;
  main_.set_caller_is_main(false);
  // Off the main thread, the glass sync's dispatch times out and its error names the main-thread
  // error.
  auto g = p_.sync_tevra_glass();
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error(), "glass dispatch failed: Timeout");
  main_.set_caller_is_main(true);
  main_.pump();

  ws_.remove_window(WindowLabel::Sticky);
  // The style file is written before the missing strip is found.
  r = p_.set_tevra_style("white");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no sticky window");
  EXPECT_EQ(read_file(dir_ / "KOVA" / "tevra_style"), "white");
}

// --- start-up ------------------------------------------------------------------------------------

TEST_F(PlacementTest, StartupRestoresSideAndStyleThenPlaces) {
  fs::create_directories(dir_ / "KOVA");
  // Whitespace around the saved side is ignored.
  std::ofstream(dir_ / "KOVA" / "dock_edge") << " left\n";
  std::ofstream(dir_ / "KOVA" / "tevra_style") << "glass";
  ws_.set_cursor({2000, 500});
  p_.startup_sticky();
  p_.startup_workspace();
  p_.startup_edge_zone();
  EXPECT_TRUE(DOCK_LEFT);
  // The cursor is on the second screen, so start-up docks the pair there on the restored left
  // side, giving the same frames as a summon there.
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{1440, -180, 270, 1080}));
  EXPECT_EQ(frame(WindowLabel::Workspace), (ScreenPts{1708, -180, 1652, 1080}));
  EXPECT_TRUE(ws_.window(WindowLabel::Sticky)->glass);
  EXPECT_TRUE(ws_.window(WindowLabel::Sticky)->visible);
  EXPECT_TRUE(ws_.window(WindowLabel::Workspace)->ignores_mouse);
  EXPECT_TRUE(WS_CURRENT_IGNORE);
  for (WindowLabel w : {WindowLabel::Sticky, WindowLabel::Workspace, WindowLabel::EdgeZone}) {
    // Under reset flags, every window ends at level 3.
    EXPECT_EQ(level(w), 3) << label_name(w);
  }
}

TEST_F(PlacementTest, StartupWithoutFilesDocksRightInBlack) {
  // With no side file the side becomes right, whatever DOCK_LEFT held, and the style reads as
  // black.
  DOCK_LEFT = true;
  p_.startup_sticky();
  EXPECT_FALSE(DOCK_LEFT);
  EXPECT_FALSE(TEVRA_STYLE_GLASS);
  EXPECT_EQ(p_.read_persisted_tevra_style(), "black");
}

// --- health check --------------------------------------------------------------------------------

class HealthTest : public PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    // One primary screen with the cursor on it, so repairs land on the primary.
    ws_.set_screens({kPrimary});
    ws_.set_cursor({100, 100});
    // A healthy pair docked right on the primary.
    ws_.tamper(WindowLabel::Sticky, [](SimWindow& w) { w.frame = {1170, 0, 270, 900}; });
    ws_.tamper(WindowLabel::Workspace, [](SimWindow& w) { w.frame = {0, 0, 1172, 900}; });
    for (WindowLabel w : {WindowLabel::Sticky, WindowLabel::Workspace}) {
      ws_.tamper(w, [](SimWindow& s) {
        // Level 3, sharing type 1 and behaviour 257 are the healthy chrome under reset flags, so
        // only what a test changes can drift.
        s.level = 3;
        s.sharing_type = 1;
        s.collection_behavior = 257;
      });
    }
  }
  HealthCheckState state_;
};

TEST_F(HealthTest, HealthyPairWritesNothing) {
  HEALTH_CHECK_TICKS = 31;
  p_.health_check(state_);
  EXPECT_TRUE(health_.empty()) << health_[0];
  EXPECT_EQ(HEALTH_CHECK_TICKS, 0u);
  // The check recorded one monitor for the next run's guard comparison.
  EXPECT_EQ(state_.prev_monitor_count, 1u);
}

TEST_F(HealthTest, StripWidthToleranceIsTwentyPixels) {
  // 290 wide is 20 off the docked strip's 270, the edge of the tolerance; x 1150 keeps the right
  // edge at 1440.
  ws_.tamper(WindowLabel::Sticky, [](SimWindow& w) { w.frame = {1150, 0, 290, 900}; });
  p_.health_check(state_);
  EXPECT_TRUE(health_.empty());

  // 291 wide is 21 off, so the strip is put back at its docked frame.
  ws_.tamper(WindowLabel::Sticky, [](SimWindow& w) { w.frame = {1149, 0, 291, 900}; });
  p_.health_check(state_);
  ASSERT_EQ(health_.size(), 1u);
  EXPECT_EQ(health_[0],
            "[tevra] HEALTH: invalid window state sticky_pos=(1149,0) sticky_size=(291x900) "
            "healthy_pos=true healthy_size=false ws_inside_single=true → recover");
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{1170, 0, 270, 900}));
}

TEST_F(HealthTest, OffScreenStripIsRecoveredUnlessTheGuardHoldsTheSameMonitors) {
  // x 1300 with width 270 ends at 1570, 130 past the primary's right edge and far beyond the
  // 4-pixel tolerance.
  ws_.tamper(WindowLabel::Sticky, [](SimWindow& w) { w.frame = {1300, 0, 270, 900}; });
  guard_on_ = true;
  // The guard is on and the monitor count is unchanged at 1, so the bounds check is skipped.
  state_.prev_monitor_count = 1;
  p_.health_check(state_);
  EXPECT_TRUE(health_.empty());
  EXPECT_EQ(frame(WindowLabel::Sticky).x, 1300);

  // Same with a first check (no previous count): still skipped.
  state_.prev_monitor_count = 0;
  p_.health_check(state_);
  EXPECT_TRUE(health_.empty());

  guard_on_ = false;
  // With the guard off, the same strip is repaired.
  p_.health_check(state_);
  ASSERT_EQ(health_.size(), 1u);
  EXPECT_TRUE(
      health_[0].starts_with("[tevra] HEALTH: invalid window state sticky_pos=(1300,0) "
                             "sticky_size=(270x900) healthy_pos=false"))
      << health_[0];
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{1170, 0, 270, 900}));
}

TEST_F(HealthTest, WorkspaceAlignmentOnEitherSide) {
  // The board's left edge is 5 off the visible left edge at 0, exactly the threshold.
  ws_.tamper(WindowLabel::Workspace, [](SimWindow& w) { w.frame = {5, 0, 1167, 900}; });
  p_.health_check(state_);
  ASSERT_EQ(health_.size(), 1u);
  EXPECT_EQ(
      health_[0],
      "[tevra] HEALTH: workspace left misaligned with visibleFrame (ws=5, visible=0) → recover");
  EXPECT_EQ(frame(WindowLabel::Workspace), (ScreenPts{0, 0, 1172, 900}));

  health_.clear();
  ws_.tamper(WindowLabel::Workspace, [](SimWindow& w) { w.frame = {4, 0, 1168, 900}; });
  p_.health_check(state_);
  EXPECT_TRUE(health_.empty()) << "4 pixels is within the alignment slack";

  DOCK_LEFT = true;
  ws_.tamper(WindowLabel::Sticky, [](SimWindow& w) { w.frame = {0, 0, 270, 900}; });
  // Docked left, the board's right edge is 268 + 1100 = 1368, 72 short of the visible right edge
  // at 1440; the repair restores width 1172.
  ws_.tamper(WindowLabel::Workspace, [](SimWindow& w) { w.frame = {268, 0, 1100, 900}; });
  p_.health_check(state_);
  ASSERT_EQ(health_.size(), 1u);
  EXPECT_EQ(health_[0],
            "[tevra] HEALTH: workspace right misaligned with visibleFrame (ws_right=1368, "
            "visible_right=1440) → recover");
  EXPECT_EQ(frame(WindowLabel::Workspace), (ScreenPts{268, 0, 1172, 900}));
}

TEST_F(HealthTest, ChromeDriftIsReassertedAtTheRuleLevel) {
  // Expanded, the rule level is 22: the strip at 22 is healthy, and only the board at 0 drifts.
  PAIR_EXPANDED = true;
  ws_.tamper(WindowLabel::Sticky, [](SimWindow& w) { w.level = 22; });
  ws_.tamper(WindowLabel::Workspace, [](SimWindow& w) {
    w.level = 0;
    w.sharing_type = 1;
  });
  p_.health_check(state_);
  ASSERT_EQ(health_.size(), 1u);
  EXPECT_EQ(health_[0],
            "[tevra] HEALTH: workspace chrome drift level=0 sharing=1 behavior=257 → reassert");
  EXPECT_EQ(level(WindowLabel::Workspace), 22);

  // Level 5 left by the always-on-top setting is drift too; under the guard the repair waits.
  PAIR_EXPANDED = false;
  health_.clear();
  ws_.tamper(WindowLabel::Sticky, [](SimWindow& w) { w.level = 5; });
  ws_.tamper(WindowLabel::Workspace, [](SimWindow& w) { w.level = 3; });
  guard_on_ = true;
  // The monitor count is unchanged and the guard is on, so the bounds check is skipped while the
  // chrome check still runs.
  state_.prev_monitor_count = 1;
  p_.health_check(state_);
  ASSERT_EQ(health_.size(), 1u);
  EXPECT_EQ(health_[0],
            "[tevra] HEALTH: sticky chrome drift level=5 sharing=1 behavior=257 → reassert");
  // The HEALTH line is written but the guard defers the reassert, so the level stays 5 and drift
  // is pending.
  EXPECT_EQ(level(WindowLabel::Sticky), 5);
  EXPECT_TRUE(drift_pending_);
}

// A window manager that puts the strip back where it wants it after every move: the check
// repairs three times, then leaves it alone for five minutes with one line, then tries again
// and backs off for longer. The board, which the manager leaves alone, is not affected.
TEST_F(HealthTest, RepairsAWindowManagerKeepsUndoingBackOff) {
  auto wm_moves_strip = [this] {
    // The manager's frame is 334 wide and starts at y −30, outside the screen, so it fails both
    // the size and the position check every time.
    ws_.tamper(WindowLabel::Sticky, [](SimWindow& w) { w.frame = {173, -30, 334, 964}; });
  };
  auto run = [&](int checks) {
    for (int i = 0; i < checks; ++i) {
      wm_moves_strip();
      p_.health_check(state_);
      // One check per simulated second.
      clock_.advance(std::chrono::seconds(1));
    }
  };
  auto recovers = [this] {
    return std::count_if(health_.begin(), health_.end(), [](const std::string& l) {
      return l.starts_with("[tevra] HEALTH: invalid window state");
    });
  };

  run(60);
  // Three repairs come in the first seconds, the next drift starts the 5-minute back-off, and
  // every later drift in the minute is held silently.
  EXPECT_EQ(recovers(), 3);
  ASSERT_EQ(diag_.size(), 1u);
  EXPECT_EQ(diag_[0],
            "[kova] the window manager keeps overriding the strip's position and size (3 repairs "
            "within a minute); leaving it as it is for 5 minutes");
  EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{173, -30, 334, 964})) << "left where it is";

  run(240);  // to five minutes after the back-off began
  EXPECT_EQ(recovers(), 3);
  EXPECT_EQ(diag_.size(), 1u);

  run(60);  // tried again, undone again: a longer back-off
  // After the pause, three more repairs are undone again, and the next back-off doubles to 10
  // minutes.
  EXPECT_EQ(recovers(), 6);
  ASSERT_EQ(diag_.size(), 2u);
  EXPECT_TRUE(diag_[1].ends_with("for 10 minutes")) << diag_[1];

  // Meanwhile the board's own drift is still repaired.
  ws_.tamper(WindowLabel::Workspace, [](SimWindow& w) { w.frame = {5, 0, 1167, 900}; });
  // The board's alignment has its own back-off, so the strip's pause does not hold this repair.
  p_.health_check(state_);
  EXPECT_EQ(frame(WindowLabel::Workspace), (ScreenPts{0, 0, 1172, 900}));
}

// Drift now and then (a user's own move, a display change) is repaired every time.
TEST_F(HealthTest, OccasionalDriftIsAlwaysRepaired) {
  for (int i = 0; i < 10; ++i) {
    ws_.tamper(WindowLabel::Sticky, [](SimWindow& w) { w.frame = {1300, 0, 270, 900}; });
    // Repairs come 26 s apart, so no minute holds three of them and each drift is repaired; the
    // check 25 s after each repair reads healthy.
    p_.health_check(state_);
    EXPECT_EQ(frame(WindowLabel::Sticky), (ScreenPts{1170, 0, 270, 900})) << "drift " << i;
    clock_.advance(std::chrono::seconds(25));
    p_.health_check(state_);  // healthy in between
    clock_.advance(std::chrono::seconds(1));
  }
  EXPECT_EQ(health_.size(), 10u);
  EXPECT_TRUE(diag_.empty());
}

TEST(RepairBackOffTest, WindowDoublingAndRecovery) {
  using namespace std::chrono;
  using V = RepairBackOff::Verdict;
  RepairBackOff b;
  steady_clock::time_point t{};
  // Three repairs spread over more than a minute do not count together.
  EXPECT_EQ(b.on_drift(t), V::Repair);
  EXPECT_EQ(b.on_drift(t + 30s), V::Repair);
  // The repair at 0 s is over a minute before 61 and 62 s. Only at 63 s do three repairs (30, 61,
  // 62 s) fall within a minute, so that drift starts the back-off.
  EXPECT_EQ(b.on_drift(t + 61s), V::Repair);
  EXPECT_EQ(b.on_drift(t + 62s), V::Repair);
  EXPECT_EQ(b.on_drift(t + 63s), V::StartBackOff);
  EXPECT_EQ(b.last_back_off(), minutes(5));
  // 299 s into a 300-second back-off, the drift is still held.
  EXPECT_EQ(b.on_drift(t + 63s + 299s), V::Hold);
  // Healthy reads during a back-off change nothing.
  b.on_healthy(t + 63s + 100s);
  t += 63s + 300s;
  // Each further back-off doubles, capped at 40 minutes, and each starts after three repairs and a
  // fourth drift.
  minutes expected[] = {minutes(10), minutes(20), minutes(40), minutes(40)};
  for (minutes m : expected) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.on_drift(t + seconds(i)), V::Repair);
    EXPECT_EQ(b.on_drift(t + 3s), V::StartBackOff);
    EXPECT_EQ(b.last_back_off(), m);
    t += 3s + m;
  }
  // A healthy check between back-offs starts the doubling over.
  b.on_healthy(t);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b.on_drift(t + seconds(i)), V::Repair);
  EXPECT_EQ(b.on_drift(t + 3s), V::StartBackOff);
  EXPECT_EQ(b.last_back_off(), minutes(5));
}

TEST(HealthDue, Conditions) {
  reset_placement_flags();
  // Boundaries: 30 ticks is enough and 29 is not; 1501 ms passes and 1500 does not.
  EXPECT_TRUE(Placement::health_check_due(true, 30, 1501));
  EXPECT_FALSE(Placement::health_check_due(true, 29, 1501));
  EXPECT_FALSE(Placement::health_check_due(true, 30, 1500));
  EXPECT_FALSE(Placement::health_check_due(false, 30, 5000));
  // Any one of the drag or edit flags alone blocks the check.
  for (std::atomic<bool>* f : {&WIDTH_DRAG_ACTIVE, &WS_DRAG_ACTIVE, &EDIT_ACTIVE}) {
    *f = true;
    EXPECT_FALSE(Placement::health_check_due(true, 30, 5000));
    *f = false;
  }
}

// --- zone log
// --------------------------------------------------------------------------------------

TEST(ZoneLog, AppendsPrivatelyAndRefusesLinksAndStrangers) {
  const fs::path dir = fs::temp_directory_path() / ("kova-zone-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path log = dir / "zone.log";
  // Each call appends one line ending in a newline, to a file created with owner-only permissions
  // 0600.
  zone_debug_log_to(log, "one");
  zone_debug_log_to(log, "two");
  EXPECT_EQ(read_file(log), "one\ntwo\n");
  struct stat st {};
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A planted link is not followed: its target stays untouched.
  const fs::path target = dir / "victim";
  std::ofstream(target) << "keep";
  // Logging to a symlink leaves the file it points at unchanged.
  fs::create_symlink(target, dir / "link.log");
  zone_debug_log_to(dir / "link.log", "evil");
  EXPECT_EQ(read_file(target), "keep");

  // A FIFO is neither blocked on nor written.
  ASSERT_EQ(::mkfifo((dir / "fifo.log").c_str(), 0600), 0);
  zone_debug_log_to(dir / "fifo.log", "nope");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kova
