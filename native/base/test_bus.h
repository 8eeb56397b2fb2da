// Test support for code that talks D-Bus: private dbus-daemon instances, mocked services started
// with python3-dbusmock, and a bounded main-loop pump. Header-only; for tests.
#pragma once

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kova::testing_support {

inline constexpr const char* kPython = "/usr/bin/python3";

// True when a private bus and python3-dbusmock can be started here.
inline bool have_dbus_mocks() {
  if (access("/usr/bin/dbus-daemon", X_OK) != 0 || access(kPython, X_OK) != 0) return false;
  return std::system("/usr/bin/python3 -c 'import dbusmock' >/dev/null 2>&1") == 0;
}

// A child process, stopped and reaped when this goes out of scope.
struct Child {
  GPid pid = 0;
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Starts a private dbus-daemon; returns its address, or "" when it could not start.
inline std::string start_bus(Child& child) {
  const char* argv[] = {"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1",
                        nullptr};
  gint out = -1;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &child.pid, nullptr,
                                &out, nullptr, nullptr)) {
    return "";
  }
  std::string addr;
  char c;
  while (read(out, &c, 1) == 1 && c != '\n') addr.push_back(c);
  close(out);
  return addr;
}

// Starts a program with its standard output dropped (the mocks log every call there).
inline bool spawn_quiet(Child& child, std::vector<const char*> argv) {
  argv.push_back(nullptr);
  auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL);
  return g_spawn_async(nullptr, const_cast<char**>(argv.data()), nullptr, flags, nullptr, nullptr,
                       &child.pid, nullptr);
}

// A new client connection to the bus at `addr`, or null.
inline GDBusConnection* connect_bus(const std::string& addr) {
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  return g_dbus_connection_new_for_address_sync(addr.c_str(), flags, nullptr, nullptr, nullptr);
}

// Whether `name` has an owner on the bus of `c`.
inline bool name_owned(GDBusConnection* c, const char* name) {
  GVariant* r = g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner",
                                            g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
                                            G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (!r) return false;
  gboolean b = FALSE;
  g_variant_get(r, "(b)", &b);
  g_variant_unref(r);
  return b;
}

// Iterates `ctx` (null: the default context) until `cond` holds; the bound only keeps a broken
// run from hanging.
inline bool pump_until(GMainContext* ctx, const std::function<bool()>& cond, int seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (g_main_context_iteration(ctx, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace kova::testing_support
