#include "native/windowing/layer_shell_layout.h"

#include <gtest/gtest.h>

#include "native/placement/geometry.h"
#include "native/placement/polling.h"

namespace kova {
namespace {

TEST(WindowBackend, ChoiceTable) {
  struct Case {
    const char* name;
    BackendInputs in;
    bool probe;
    WindowBackend want;
  };
  const Case cases[] = {
      {"X11 session", {false, std::nullopt, std::nullopt, std::nullopt}, false, WindowBackend::X11},
      {"X11 session, variable set",
       {false, std::nullopt, "layer-shell", std::nullopt},
       false,
       WindowBackend::X11},
      {"offered", {true, std::nullopt, std::nullopt, true}, true, WindowBackend::LayerShell},
      {"not offered (GNOME)",
       {true, std::nullopt, std::nullopt, false},
       true,
       WindowBackend::XWayland},
      {"compositor unreachable",
       {true, std::nullopt, std::nullopt, std::nullopt},
       true,
       WindowBackend::XWayland},
      {"forced XWayland",
       {true, std::nullopt, "xwayland", std::nullopt},
       false,
       WindowBackend::XWayland},
      {"user's GDK_BACKEND=x11",
       {true, "x11", std::nullopt, std::nullopt},
       false,
       WindowBackend::XWayland},
      // A user's GDK_BACKEND=wayland is no reason to run without the protocol: the windows
      // could be neither placed nor kept above.
      {"user's GDK_BACKEND=wayland, not offered",
       {true, "wayland", std::nullopt, false},
       true,
       WindowBackend::XWayland},
      {"user's GDK_BACKEND=wayland, offered",
       {true, "wayland", std::nullopt, true},
       true,
       WindowBackend::LayerShell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wants_layer_shell_probe(c.in), c.probe);
    const BackendChoice got = choose_window_backend(c.in);
    EXPECT_EQ(got.backend, c.want);
    EXPECT_FALSE(got.reason.empty());
  }
}

// Two outputs side by side, 1600x900 and a 1280x1024 one to its right, top edges aligned (in
// bottom-left points the second starts 124 points lower).
const ScreenPts kOut1{0, 0, 1600, 900};
const ScreenPts kOut2{1600, -124, 1280, 1024};

TEST(LayerPlacement, FramesOfThePair) {
  struct Case {
    const char* name;
    ScreenPts output;
    ScreenPts frame;
    LayerPlacement want;
  };
  const PairFrames right = pair_frames_clamped({kOut1, kOut1}, false);
  const PairFrames left = pair_frames_clamped({kOut2, kOut2}, true);
  const Case cases[] = {
      // The strip at its edge follows the output's height.
      {"strip right", kOut1, right.sticky, {false, true, true, true, 0, 0, 0, 0, 270, 0}},
      {"strip left, second output",
       kOut2,
       left.sticky,
       {true, false, true, true, 0, 0, 0, 0, 270, 0}},
      // The board from the far edge to 2 points into the strip.
      {"board, strip right",
       kOut1,
       right.workspace,
       {true, false, true, true, 0, 0, 0, 0, 1332, 0}},
      {"board, strip left", kOut2, left.workspace, {false, true, true, true, 0, 0, 0, 0, 1012, 0}},
      // The summon zone: on a side edge, vertically centred (neither top nor bottom).
      {"zone at the right edge",
       kOut2,
       {2880 - 16, -124 + 307, 16, 410},
       {false, true, true, false, 0, 0, 307, 0, 16, 410}},
      {"zone at the left edge",
       kOut2,
       {1600, -124 + 307, 16, 410},
       {true, false, true, false, 0, 0, 307, 0, 16, 410}},
      {"floating in the middle",
       kOut1,
       {100, 200, 300, 400},
       {true, false, true, false, 100, 0, 300, 0, 300, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layer_placement(c.output, c.frame), c.want);
  }
}

TEST(SurfacePoint, PlacedByTheFrame) {
  // The strip at the right edge of the second output: its top-left is 2880-270, 900 (top of
  // that output in bottom-left points).
  const ScreenPts strip{2880 - 270, -124, 270, 1024};
  const PointPts p = surface_point_to_pts(strip, 10, 20);
  EXPECT_DOUBLE_EQ(p.x, 2620);
  EXPECT_DOUBLE_EQ(p.y, 880);
}

// The cursor plan on the first output, docked right, with the pointer at a point of a surface.
CursorPlan plan_at(const ScreenPts& surface, double lx, double ly, bool collapsed,
                   uint32_t ws_width, bool dock_left) {
  MonitorInfo m;
  m.w = 1600;
  m.h = 900;
  m.work_area = {0, 0, 1600, 900};
  CursorInputs in;
  in.cursor = surface_point_to_pts(surface, lx, ly);
  in.monitor = m;
  in.primary = m;
  in.ws_visible = true;
  in.dock_left = dock_left;
  in.collapsed = collapsed;
  in.ws_visible_width = ws_width;
  return plan_cursor(in).plan;
}

bool contains(const LocalRect& r, double x, double y) {
  return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h;
}

// Wherever the plan makes a surface take clicks, its input region while ignoring must reach:
// otherwise the pointer never arrives there again. And outside that region the plan must keep
// ignoring, or the pointer would leave, be reported outside, and the region would flip back
// and forth.
TEST(InputRegion, AgreesWithTheCursorPlan) {
  for (bool dock_left : {false, true}) {
    const PairFrames f = pair_frames_clamped({kOut1, kOut1}, dock_left);
    struct Case {
      const char* name;
      WindowLabel w;
      ScreenPts surface;
      bool collapsed;
      uint32_t ws_width;
    };
    const Case cases[] = {
        {"collapsed strip", WindowLabel::Sticky, f.sticky, true, 14},
        {"expanded strip", WindowLabel::Sticky, f.sticky, false, 14},
        {"board, narrow panel", WindowLabel::Workspace, f.workspace, false, 14},
        {"board, wide panel", WindowLabel::Workspace, f.workspace, false, 700},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dock_left ? ", docked left" : ", docked right"));
      InputRegionInputs in{c.w, true, c.surface.w, c.surface.h, dock_left, c.collapsed, c.ws_width};
      const std::optional<LocalRect> region = input_region(in);
      in.ignore = false;
      EXPECT_FALSE(input_region(in)) << "a window that takes clicks takes them everywhere";
      for (double ly : {0.5, 20.0, 450.0, 899.0}) {
        for (double lx = 0.5; lx < c.surface.w; lx += 1.0) {
          const CursorPlan p = plan_at(c.surface, lx, ly, c.collapsed, c.ws_width, dock_left);
          const bool ignores = c.w == WindowLabel::Sticky ? p.sticky_ignore : p.ws_ignore;
          const bool reaches = !region || contains(*region, lx, ly);
          if (!ignores) {
            ASSERT_TRUE(reaches) << "takes clicks at " << lx << "," << ly << " out of reach";
          }
          if (!reaches) {
            ASSERT_TRUE(ignores) << "outside the region at " << lx << "," << ly;
          }
        }
      }
    }
  }
}

// The bands cover exactly where the summon zone would appear: inside each, the zone is planned
// (for the pointer seen on a band surface); just outside, it is not.
TEST(EdgeBands, CoverWhereTheZoneAppears) {
  const std::vector<ScreenPts> screens{kOut1, kOut2, {-1024, 0, 1024, 768}};
  EXPECT_TRUE(edge_bands({kOut1}, 0).empty());
  const std::vector<ScreenPts> bands = edge_bands(screens, 0);
  ASSERT_EQ(bands.size(), 4u);
  for (const ScreenPts& b : bands) {
    SCOPED_TRACE(debug_text(b));
    for (double fx : {0.01, 0.5, 0.99}) {
      for (double fy : {0.01, 0.5, 0.99}) {
        EXPECT_TRUE(plan_edge_zone_pts(screens, 0, b.x + fx * b.w, b.y + fy * b.h));
      }
    }
    EXPECT_FALSE(plan_edge_zone_pts(screens, 0, b.x + b.w / 2, b.y - 1));
    EXPECT_FALSE(plan_edge_zone_pts(screens, 0, b.x + b.w / 2, b.y + b.h + 1));
  }
  // None on the strip's screen.
  for (const ScreenPts& b : bands) EXPECT_FALSE(b.x >= 0 && b.x < 1600);
}

TEST(InputRegion, CollapsedStripKeepsItsTab) {
  const auto r = input_region({WindowLabel::Sticky, true, 270, 900, false, true, 14});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (LocalRect{244, 0, 26, 900}));
}

}  // namespace
}  // namespace kova
