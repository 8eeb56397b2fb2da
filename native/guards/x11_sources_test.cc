// The guards' X11 sources against a private Xvfb: root property changes made by another client
// extend the desktop-switch guard.
#include "native/guards/x11_sources.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "native/base/test_xserver.h"
#include "native/guards/mc_guard.h"

namespace kova {
namespace {

using testing_support::pump_gdk_until;
using testing_support::set_cardinal;
using testing_support::settle;
using testing_support::XServer;

// Fixture: each test gets a second X connection, `other_`, that plays the other client changing
// root properties. Each test also starts with the guard's deadline at 0 and KOVA_DISABLE_MC_GUARD
// unset, so one test's state cannot leak into the next.
class X11Sources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips when the global XServer environment could not start its server, giving its reason.
    if (!XServer::ready) GTEST_SKIP() << XServer::skip_reason;
    other_ = XOpenDisplay(nullptr);
    ASSERT_NE(other_, nullptr);
    unsetenv("KOVA_DISABLE_MC_GUARD");
    mc_guard::MC_GUARD_UNTIL = 0;
  }
  void TearDown() override {
    if (other_) XCloseDisplay(other_);
    // KOVA_MC_GUARD_MS is set by a test, so it is cleared here for the tests after it.
    unsetenv("KOVA_MC_GUARD_MS");
  }
  Display* other_ = nullptr;
};

TEST_F(X11Sources, DesktopSwitchAndActiveWindowChangesExtendTheGuard) {
  setenv("KOVA_MC_GUARD_MS", "1500", 1);
  std::vector<std::string> lines;
  auto h = install_mc_observers([&](std::string_view l) { lines.emplace_back(l); });
  ASSERT_NE(h, nullptr);
  // The window in the log line comes from the KOVA_MC_GUARD_MS value set just above.
  EXPECT_EQ(lines, std::vector<std::string>{"[kova-mc] observers installed (window=1500ms)"});
  const Window root = DefaultRootWindow(other_);

  // Unrelated root properties do nothing.
  set_cardinal(other_, root, "KOVA_TEST_UNRELATED", 1);
  settle(other_);
  EXPECT_FALSE(mc_guard::mc_guard_active());

  for (const char* prop : {"_NET_CURRENT_DESKTOP", "_NET_ACTIVE_WINDOW"}) {
    SCOPED_TRACE(prop);
    // Reset on each pass, so the second property must extend the guard itself and cannot pass on
    // what the first left behind.
    mc_guard::MC_GUARD_UNTIL = 0;
    const int64_t before = system_epoch_ms();
    set_cardinal(other_, root, prop, 1);
    XFlush(other_);
    ASSERT_TRUE(pump_gdk_until([] { return mc_guard::mc_guard_active(); }));
    // The deadline is at least the time read before the change plus the window: before = 10000
    // gives MC_GUARD_UNTIL >= 11500.
    EXPECT_GE(mc_guard::MC_GUARD_UNTIL.load(), before + 1500);
  }

  // Removed with its handle.
  h.reset();
  // Cleared after the handle is gone, so an active guard below could only come from an observer
  // that outlived its handle.
  mc_guard::MC_GUARD_UNTIL = 0;
  set_cardinal(other_, root, "_NET_CURRENT_DESKTOP", 2);
  settle(other_);
  EXPECT_FALSE(mc_guard::mc_guard_active());
}

TEST_F(X11Sources, DisabledGuardInstallsNothing) {
  setenv("KOVA_DISABLE_MC_GUARD", "1", 1);
  std::vector<std::string> lines;
  auto h = install_mc_observers([&](std::string_view l) { lines.emplace_back(l); });
  // When disabled, the handle is null, not an object that owns nothing.
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"[kova-mc] disabled by KOVA_DISABLE_MC_GUARD=1"});
}

}  // namespace
}  // namespace kova

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new kova::testing_support::XServer);
  return RUN_ALL_TESTS();
}
