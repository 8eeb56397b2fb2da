// The swipe's X11 sources against a private Xvfb: raw scroll reports reach the recogniser, and
// the stacking list reads as "another application's window".
#include "native/swipe/x11_scroll_source.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "native/base/test_xserver.h"

namespace kova {
namespace {

using testing_support::set_cardinal;
using testing_support::XServer;

class X11ScrollSource : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::ready) GTEST_SKIP() << XServer::skip_reason;
    other_ = XOpenDisplay(nullptr);
    ASSERT_NE(other_, nullptr);
  }
  void TearDown() override {
    if (other_) XCloseDisplay(other_);
  }
  Display* other_ = nullptr;
};

// Raw events pack one value per set valuator bit; a touchpad's scroll valuators sit after the
// motion axes (2 and 3 here, as libinput reports them), and may lie past the first mask byte.
TEST(RawScrollAmounts, ValuesAreMatchedToValuatorsByTheirSetBits) {
  static const struct {
    const char* name;
    std::vector<unsigned char> mask;
    std::vector<double> values;
    int h, v;
    std::optional<std::pair<double, double>> want;
  } kCases[] = {
      {"motion only", {0b0011}, {4, -2}, 2, 3, std::nullopt},
      {"motion and both scroll axes", {0b1111}, {4, -2, 7.5, -1.25}, 2, 3, {{7.5, -1.25}}},
      {"vertical scroll alone", {0b1000}, {-3}, 2, 3, {{0, -3}}},
      {"horizontal after a gap", {0b0101}, {9, 6}, 2, 3, {{6, 0}}},
      {"scroll valuator in the second byte", {0b0001, 0b0010}, {1, 12}, 9, -1, {{12, 0}}},
      {"a device without scroll valuators", {0b1111}, {1, 2, 3, 4}, -1, -1, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto got = raw_scroll_amounts(c.mask.data(), static_cast<int>(c.mask.size()),
                                        c.values.data(), c.h, c.v);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->dx, c.want->first);
      EXPECT_EQ(got->dy, c.want->second);
    }
  }
}

// The path of a touchpad's raw events through the phaser to the recogniser: twelve 10-point
// horizontal reports 10 ms apart, fingers over the desktop, summon once to the right.
TEST(RawScrollAmounts, ATouchpadSwipeReachesTheRecogniser) {
  int64_t now = 1'700'000'000'000;
  std::vector<std::string> fired;
  SwipeRecognizer rec([&] { return now; }, [&](const std::string& d) { fired.push_back(d); },
                      [](std::string_view) {});
  ScrollPhaser phaser;
  const ScrollDevice touchpad{true, false};
  const unsigned char mask[] = {0b1100};
  for (int i = 0; i < 12; ++i) {
    now += 10;
    const double values[] = {10, 0.5};
    const auto a = raw_scroll_amounts(mask, 1, values, 2, 3);
    ASSERT_TRUE(a);
    rec.handle_global_event(phaser.to_event(touchpad, a->dx, a->dy, static_cast<uint64_t>(now)),
                            [] { return false; });
  }
  EXPECT_EQ(fired, std::vector<std::string>{"right"});
}

TEST_F(X11ScrollSource, StackingListGivesOtherApplicationsWindowsFrontToBack) {
  const Window root = DefaultRootWindow(other_);
  auto make = [&](int x, int y, unsigned w, unsigned h, long pid, const char* type) {
    Window win = XCreateSimpleWindow(other_, root, x, y, w, h, 0, 0, 0);
    set_cardinal(other_, win, "_NET_WM_PID", pid);
    if (type) {
      Atom t = XInternAtom(other_, type, False);
      XChangeProperty(other_, win, XInternAtom(other_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                      PropModeReplace, reinterpret_cast<unsigned char*>(&t), 1);
    }
    XMapWindow(other_, win);
    return win;
  };
  const Window editor = make(100, 50, 300, 200, 4242, nullptr);
  const Window panel = make(0, 0, 1280, 30, 4343, "_NET_WM_WINDOW_TYPE_DOCK");
  const Window mine = make(500, 50, 200, 200, getpid(), "_NET_WM_WINDOW_TYPE_NORMAL");
  const Window unmapped = XCreateSimpleWindow(other_, root, 0, 0, 1280, 800, 0, 0, 0);
  long stack[] = {static_cast<long>(unmapped), static_cast<long>(editor), static_cast<long>(mine),
                  static_cast<long>(panel)};  // bottom to top
  XChangeProperty(other_, root, XInternAtom(other_, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW,
                  32, PropModeReplace, reinterpret_cast<unsigned char*>(stack), 4);
  XSync(other_, False);

  auto source = x11_window_list_source();
  auto list = source->on_screen_windows();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 3u);  // the unmapped window is not on screen
  EXPECT_EQ((*list)[0].layer, 1);
  EXPECT_EQ((*list)[1].pid, getpid());
  EXPECT_EQ((*list)[2].pid, 4242);
  EXPECT_EQ((*list)[2].layer, 0);
  EXPECT_EQ((*list)[2].x, 100);
  EXPECT_EQ((*list)[2].y, 50);
  EXPECT_EQ((*list)[2].w, 300);
  EXPECT_EQ((*list)[2].h, 200);

  // Primary height 800: AppKit-style y 700 is 100 points below the top.
  EXPECT_TRUE(cursor_over_other_app(150, 700, 800, *list, getpid()));
  EXPECT_FALSE(cursor_over_other_app(600, 700, 800, *list, getpid()));  // our own window
  EXPECT_FALSE(cursor_over_other_app(50, 700, 800, *list, getpid()));   // desktop

  XDeleteProperty(other_, root, XInternAtom(other_, "_NET_CLIENT_LIST_STACKING", False));
  XSync(other_, False);
  EXPECT_FALSE(source->on_screen_windows().has_value());  // no window manager list
}

TEST_F(X11ScrollSource, SwipeMonitorInstallsOnAnXInputServer) {
  SwipeRecognizer rec(system_epoch_ms, [](const std::string&) {});
  auto windows = x11_window_list_source();
  auto h = install_swipe_monitor(rec, *windows, [] { return 800.0; });
  EXPECT_NE(h, nullptr);
  h.reset();
}

}  // namespace
}  // namespace kova

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new kova::testing_support::XServer);
  return RUN_ALL_TESTS();
}
