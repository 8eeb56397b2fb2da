// Test support for code that talks to an X server through GDK: one private Xvfb and one GDK
// connection for the whole test binary (GDK cannot be re-initialised), and the pumps that let
// another client's requests reach it. Header-only; for tests.
#pragma once

// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) clash with it
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on
#include <gdk/gdk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace kova::testing_support {

// Register with ::testing::AddGlobalTestEnvironment; cases skip unless `ready`.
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

// Runs the default main context until `cond` holds; false after 10 s.
inline bool pump_gdk_until(const std::function<bool()>& cond) {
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
inline void settle(Display* other) {
  XSync(other, False);
  gdk_display_sync(gdk_display_get_default());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

inline void set_cardinal(Display* dpy, Window w, const char* prop, long value) {
  XChangeProperty(dpy, w, XInternAtom(dpy, prop, False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&value), 1);
}

}  // namespace kova::testing_support
