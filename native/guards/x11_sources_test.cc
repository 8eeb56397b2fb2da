// The X11 sources against a private Xvfb: root property changes made by another client extend
// the desktop-switch guard, and the stacking list reads as "another application's window".
// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) clash with it
#include "native/guards/x11_sources.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on
#include <gdk/gdk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "native/guards/mc_guard.h"

namespace kova {
namespace {

// One Xvfb and one GDK connection for the whole binary; GDK cannot be re-initialised.
class XServer : public ::testing::Environment {
 public:
  static inline bool ready = false;
  static inline std::string skip_reason;

  void SetUp() override {
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
      skip_reason = "Xvfb not installed";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string num;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') num.push_back(c);
    close(fds[0]);
    if (num.empty()) {
      skip_reason = "Xvfb did not start";
      return;
    }
    setenv("DISPLAY", (":" + num).c_str(), 1);
    gdk_set_allowed_backends("x11");
    ready = gdk_init_check(nullptr, nullptr);
    if (!ready) skip_reason = "GDK could not open the display";
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

bool pump_until(const std::function<bool()>& cond) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Makes sure everything another client sent so far has reached us and been dispatched.
void settle(Display* other) {
  XSync(other, False);
  gdk_display_sync(gdk_display_get_default());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

void set_cardinal(Display* dpy, Window w, const char* prop, long value) {
  XChangeProperty(dpy, w, XInternAtom(dpy, prop, False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&value), 1);
}

class X11Sources : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::ready) GTEST_SKIP() << XServer::skip_reason;
    other_ = XOpenDisplay(nullptr);
    ASSERT_NE(other_, nullptr);
    unsetenv("KOVA_DISABLE_MC_GUARD");
    mc_guard::MC_GUARD_UNTIL = 0;
  }
  void TearDown() override {
    if (other_) XCloseDisplay(other_);
    unsetenv("KOVA_MC_GUARD_MS");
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

TEST_F(X11Sources, DesktopSwitchAndActiveWindowChangesExtendTheGuard) {
  setenv("KOVA_MC_GUARD_MS", "1500", 1);
  std::vector<std::string> lines;
  auto h = install_mc_observers([&](std::string_view l) { lines.emplace_back(l); });
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"[kova-mc] observers installed (window=1500ms)"});
  const Window root = DefaultRootWindow(other_);

  // Unrelated root properties do nothing.
  set_cardinal(other_, root, "KOVA_TEST_UNRELATED", 1);
  settle(other_);
  EXPECT_FALSE(mc_guard::mc_guard_active());

  for (const char* prop : {"_NET_CURRENT_DESKTOP", "_NET_ACTIVE_WINDOW"}) {
    SCOPED_TRACE(prop);
    mc_guard::MC_GUARD_UNTIL = 0;
    const int64_t before = system_epoch_ms();
    set_cardinal(other_, root, prop, 1);
    XFlush(other_);
    ASSERT_TRUE(pump_until([] { return mc_guard::mc_guard_active(); }));
    EXPECT_GE(mc_guard::MC_GUARD_UNTIL.load(), before + 1500);
  }

  // Removed with its handle.
  h.reset();
  mc_guard::MC_GUARD_UNTIL = 0;
  set_cardinal(other_, root, "_NET_CURRENT_DESKTOP", 2);
  settle(other_);
  EXPECT_FALSE(mc_guard::mc_guard_active());
}

TEST_F(X11Sources, DisabledGuardInstallsNothing) {
  setenv("KOVA_DISABLE_MC_GUARD", "1", 1);
  std::vector<std::string> lines;
  auto h = install_mc_observers([&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"[kova-mc] disabled by KOVA_DISABLE_MC_GUARD=1"});
}

TEST_F(X11Sources, StackingListGivesOtherApplicationsWindowsFrontToBack) {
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

TEST_F(X11Sources, SwipeMonitorInstallsOnAnXInputServer) {
  SwipeRecognizer rec(system_epoch_ms, [](const std::string&) {});
  auto windows = x11_window_list_source();
  auto h = install_swipe_monitor(rec, *windows);
  EXPECT_NE(h, nullptr);
  h.reset();
}

}  // namespace
}  // namespace kova

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new kova::XServer);
  return RUN_ALL_TESTS();
}
