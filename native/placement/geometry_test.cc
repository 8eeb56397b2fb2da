#include "native/placement/geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace kova {
namespace {

TEST(DebugText, ScreenPtsUsesStructureForm) {
  EXPECT_EQ(debug_text(ScreenPts{0, -1080, 1440.5, 900}),
            "ScreenPts { x: 0.0, y: -1080.0, w: 1440.5, h: 900.0 }");
  std::vector<ScreenPts> list{{0, 0, 1, 2}, {3, 4, 5, 6}};
  EXPECT_EQ(debug_text(std::span<const ScreenPts>(list)),
            "[ScreenPts { x: 0.0, y: 0.0, w: 1.0, h: 2.0 }, ScreenPts { x: 3.0, y: 4.0, w: 5.0, h: "
            "6.0 }]");
}

// A 1440x900 screen with a 25-point menu band at the top and a 70-point dock on one side.
const ScreenPts kFrame{0, 0, 1440, 900};
const ScreenPair kDockRight{kFrame, {0, 0, 1370, 875}};
const ScreenPair kDockLeft{kFrame, {70, 0, 1370, 875}};
const ScreenPair kDockBottom{kFrame, {0, 60, 1440, 815}};
const ScreenPair kNarrow{{2000, 100, 200, 600}, {2000, 100, 200, 580}};

TEST(PairFrames, Table) {
  struct Case {
    const char* name;
    ScreenPair screen;
    bool left;
    bool clamped;
    PairFrames want;
  };
  const Case cases[] = {
      // Docked left with the dock on the right: the board ends at the visible right edge.
      {"left, dock right", kDockRight, true, false, {{0, 0, 270, 900}, {268, 0, 1102, 900}}},
      // Docked right: the board starts at the visible left edge and ends 2 points into the strip.
      {"right, dock right", kDockRight, false, false, {{1170, 0, 270, 900}, {0, 0, 1172, 900}}},
      {"right, dock left", kDockLeft, false, false, {{1170, 0, 270, 900}, {70, 0, 1102, 900}}},
      // Docked left with the dock on the left: the board starts past the strip.
      {"left, dock left", kDockLeft, true, false, {{0, 0, 270, 900}, {268, 0, 1172, 900}}},
      // Vertically both span the whole frame, dock band included.
      {"left, dock bottom", kDockBottom, true, true, {{0, 0, 270, 900}, {268, 0, 1172, 900}}},
      {"clamped equals unclamped on a wide screen",
       kDockRight,
       false,
       true,
       {{1170, 0, 270, 900}, {0, 0, 1172, 900}}},
      // Narrower than the strip: unclamped overhangs, clamped takes the screen width.
      {"narrow, left, unclamped",
       kNarrow,
       true,
       false,
       {{2000, 100, 270, 600}, {2268, 100, 1, 600}}},
      {"narrow, right, unclamped",
       kNarrow,
       false,
       false,
       {{1930, 100, 270, 600}, {2000, 100, 1, 600}}},
      {"narrow, left, clamped", kNarrow, true, true, {{2000, 100, 200, 600}, {2199, 100, 1, 600}}},
      {"narrow, right, clamped",
       kNarrow,
       false,
       true,
       {{2000, 100, 200, 600}, {2000, 100, 1, 600}}},
  };
  for (const Case& c : cases) {
    PairFrames got =
        c.clamped ? pair_frames_clamped(c.screen, c.left) : pair_frames_unclamped(c.screen, c.left);
    EXPECT_EQ(debug_text(got.sticky), debug_text(c.want.sticky)) << c.name;
    EXPECT_EQ(debug_text(got.workspace), debug_text(c.want.workspace)) << c.name;
  }
}

TEST(InsideAnyPhys, ToleranceAndDegenerateRects) {
  const std::vector<PhysRect> mons{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* name;
    PhysRect r;
    int32_t tol;
    bool want;
  };
  const Case cases[] = {
      {"inside", {10, 10, 100, 100}, 4, true},
      {"overhang left 4", {-4, 10, 270, 100}, 4, true},
      {"overhang left 5", {-5, 10, 270, 100}, 4, false},
      {"overhang top 4", {10, -4, 270, 100}, 4, true},
      {"overhang top 5", {10, -5, 270, 100}, 4, false},
      {"overhang right 4", {1920 - 266, 0, 270, 1080}, 4, true},
      {"overhang right 5", {1920 - 265, 0, 270, 1080}, 4, false},
      {"second monitor bottom 4", {1920, 1024 - 96, 270, 100}, 4, true},
      {"second monitor bottom 5", {1920, 1024 - 95, 270, 100}, 4, false},
      {"spanning two monitors", {1800, 0, 270, 100}, 4, false},
      {"zero width", {10, 10, 0, 100}, 4, false},
      {"zero height", {10, 10, 100, 0}, 4, false},
      {"negative tolerance counts as 0", {-1, 10, 100, 100}, -10, false},
      {"width past the signed range reads negative", {0, 0, 0x80000000u, 10}, 4, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(geom::is_rect_fully_inside_any_phys_tol(c.r, mons, c.tol), c.want) << c.name;
  }
  EXPECT_FALSE(geom::is_rect_fully_inside_any_phys_tol({0, 0, 10, 10}, {}, 4));
}

TEST(InsideAnyPhys, SumsSaturateInsteadOfWrapping) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // A monitor at the far end of the range: x + w would wrap to a negative number.
  const std::vector<PhysRect> far{{kMax - 100, 0, 1000, 1000}};
  EXPECT_TRUE(geom::is_rect_fully_inside_any_phys_tol({kMax - 50, 0, 40, 40}, far, 4));
  // A window whose right edge wraps must not look inside a monitor near the origin.
  const std::vector<PhysRect> big{{kMin, kMin, 0x7fffffffu, 0x7fffffffu}};
  EXPECT_FALSE(geom::is_rect_fully_inside_any_phys_tol({kMax - 10, 0, 100, 10}, big, 4));
  // c.x - tol at the bottom of the range saturates rather than wrapping to a large value.
  const std::vector<PhysRect> low{{kMin, 0, 100, 100}};
  EXPECT_TRUE(geom::is_rect_fully_inside_any_phys_tol({kMin, 0, 10, 10}, low, 4));
}

MonitorInfo monitor_at(int32_t x, int32_t y, double scale) {
  MonitorInfo m;
  m.x = x;
  m.y = y;
  m.w = 1000;
  m.h = 1000;
  m.scale_factor = scale;
  return m;
}

TEST(MatchScreen, ToleranceNearestAndTies) {
  // Primary 1000 tall; a second screen to its right whose top is level with the primary's.
  const std::vector<ScreenPair> screens{
      {{0, 0, 1000, 1000}, {0, 0, 1000, 975}},
      {{1000, 200, 800, 800}, {1000, 200, 800, 780}},
  };
  // 1.5 points off: matched with tolerance 2, not with tolerance 1.
  MonitorInfo off = monitor_at(2003, 0, 2.0);  // 1001.5 points
  ASSERT_TRUE(match_screen_for_monitor(screens, off));
  EXPECT_EQ(match_screen_for_monitor(screens, off)->frame, screens[1].frame);
  EXPECT_FALSE(visible_frame_phys_for_monitor(screens, off));

  // Nothing within 2 points: the nearest wins.
  ASSERT_TRUE(match_screen_for_monitor(screens, monitor_at(1500, 40, 1.0)));
  EXPECT_EQ(match_screen_for_monitor(screens, monitor_at(1500, 40, 1.0))->frame, screens[1].frame);

  // Equal distance from both origins: the first screen wins.
  const std::vector<ScreenPair> twins{
      {{0, 0, 1000, 1000}, {0, 0, 1000, 1000}},
      {{1000, 0, 1000, 1000}, {1000, 0, 1000, 1000}},
  };
  EXPECT_EQ(match_screen_for_monitor(twins, monitor_at(500, 0, 1.0))->frame, twins[0].frame);
  EXPECT_FALSE(match_screen_for_monitor({}, monitor_at(0, 0, 1.0)));
}

TEST(MatchScreen, VisibleFrameInPixelsTruncates) {
  const std::vector<ScreenPair> screens{
      {{0, 0, 1000.3, 800}, {10.7, 50.5, 900.9, 724.6}},
  };
  auto r = visible_frame_phys_for_monitor(screens, monitor_at(0, 0, 1.5));
  ASSERT_TRUE(r);
  // x = 16.05, y = 1.5 * (800 - 50.5 - 724.6) = 37.35, w = 1351.35, h = 1086.9
  EXPECT_EQ(*r, (PhysRect{16, 37, 1351, 1086}));
}

TEST(ScreenIndexAt, HalfOpenOnFarEdges) {
  const std::vector<ScreenPair> screens{
      {{0, 0, 1000, 800}, {0, 0, 1000, 800}},
      {{1000, 0, 1000, 800}, {1000, 0, 1000, 800}},
      {{0, 800, 1000, 600}, {0, 800, 1000, 600}},
  };
  struct Case {
    PointPts p;
    std::optional<size_t> want;
  };
  const Case cases[] = {
      {{0, 0}, 0},
      {{999.9, 799.9}, 0},
      {{1000, 10}, 1},  // right edge belongs to the next
      {{10, 800}, 2},   // top edge belongs to the one above
      {{2000, 10}, std::nullopt},
      {{-0.1, 10}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screen_index_at(screens, c.p), c.want) << c.p.x << "," << c.p.y;
  }
}

TEST(MonitorAtPhys, HalfOpen) {
  const std::vector<MonitorInfo> mons{monitor_at(0, 0, 1), monitor_at(1000, 0, 1)};
  EXPECT_EQ(monitor_at_phys(mons, 999.5, 10)->x, 0);
  EXPECT_EQ(monitor_at_phys(mons, 1000, 10)->x, 1000);
  EXPECT_FALSE(monitor_at_phys(mons, 500, 1000));
}

TEST(PersistedText, StyleAndSide) {
  const std::pair<const char*, const char*> styles[] = {
      {"glass", "glass"}, {"  glass\n", "glass"}, {"\twhite ", "white"}, {"Glass", "black"},
      {"", "black"},      {"black", "black"},     {"glassy", "black"},   {"gla ss", "black"},
  };
  for (auto [in, want] : styles) EXPECT_EQ(canonical_tevra_style(in), want) << '"' << in << '"';
  EXPECT_TRUE(dock_left_from_text("left"));
  EXPECT_TRUE(dock_left_from_text(" left\n"));
  EXPECT_FALSE(dock_left_from_text("Left"));
  EXPECT_FALSE(dock_left_from_text("right"));
  EXPECT_FALSE(dock_left_from_text(""));
}

}  // namespace
}  // namespace kova
