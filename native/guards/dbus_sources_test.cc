// The D-Bus power sources against a mocked logind and screen saver on private buses: real
// signals, sent by the services' name owners, must drive the power-state machine, and a signal
// from any other client must not.
#include "native/guards/dbus_sources.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/base/test_bus.h"

namespace kova {

// Readable failures: state names instead of bytes.
void PrintTo(PowerState s, std::ostream* os) { *os << power_state_name(s); }

namespace {

using testing_support::Child;
using testing_support::connect_bus;
using testing_support::kPython;
using testing_support::name_owned;
using testing_support::pump_until;
using testing_support::spawn_quiet;
using testing_support::start_bus;

// Makes a blocking call with a 5000 ms timeout. A failed call adds a non-fatal test failure naming
// the method and the error, and any reply is discarded.
void call(GDBusConnection* c, const char* dest, const char* path, const char* iface,
          const char* method, GVariant* args) {
  GError* err = nullptr;
  GVariant* r = g_dbus_connection_call_sync(c, dest, path, iface, method, args, nullptr,
                                            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
  if (!r) {
    ADD_FAILURE() << method << ": " << (err ? err->message : "?");
    if (err) g_error_free(err);
    return;
  }
  g_variant_unref(r);
}

// Makes a mock emit a signal as the service's name owner.
void mock_emit(GDBusConnection* c, const char* dest, const char* path, const char* iface,
               const char* name, const char* sig, GVariant* args) {
  // The mock's EmitSignal method takes the interface, the signal name, the signature and an array
  // of variants. The signal therefore leaves from the process that owns the service's name.
  call(c, dest, path, "org.freedesktop.DBus.Mock", "EmitSignal",
       g_variant_new("(sss@av)", iface, name, sig, args));
}

// Wraps one boolean as the single-element array of variants that EmitSignal expects; for example,
// bools(true) builds [<true>].
GVariant* bools(bool b) {
  GVariant* v = g_variant_new_variant(g_variant_new_boolean(b));
  return g_variant_new_array(G_VARIANT_TYPE_VARIANT, &v, 1);
}

class DbusSources : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh context is pushed as the thread default for each test. The test hands it to
    // pump_until to wait for the signals that arrive during the test.
    ctx_ = g_main_context_new();
    g_main_context_push_thread_default(ctx_);
  }
  void TearDown() override {
    // The context is popped before it is released, in the reverse order of SetUp.
    g_main_context_pop_thread_default(ctx_);
    g_main_context_unref(ctx_);
  }
  GMainContext* ctx_ = nullptr;
};

TEST_F(DbusSources, MockedLogindAndScreenSaverDriveTheStateMachine) {
  if (!testing_support::have_dbus_mocks())
    GTEST_SKIP() << "dbus-daemon or python3-dbusmock not installed";
  Child system_bus, session_bus, logind, saver;
  std::string sys_addr = start_bus(system_bus);
  std::string ses_addr = start_bus(session_bus);
  ASSERT_FALSE(sys_addr.empty());
  ASSERT_FALSE(ses_addr.empty());
  // The addresses must be set before the mocks are spawned and before start_dbus_power_source
  // runs, so that both connect to these private buses. The session id c7 matches the session added
  // below and the session path expected in the log.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", sys_addr.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", ses_addr.c_str(), 1);
  setenv("XDG_SESSION_ID", "c7", 1);

  spawn_quiet(logind, {kPython, "-m", "dbusmock", "--template", "logind", "--system"});
  spawn_quiet(saver, {kPython, "-m", "dbusmock", "--session", "org.freedesktop.ScreenSaver",
                      "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"});
  GDBusConnection* sys = connect_bus(sys_addr);
  GDBusConnection* ses = connect_bus(ses_addr);
  ASSERT_TRUE(sys && ses);
  // Calls to the mocks would fail until both names are owned, so the test waits for them first.
  ASSERT_TRUE(pump_until(ctx_, [&] {
    return name_owned(sys, "org.freedesktop.login1") &&
           name_owned(ses, "org.freedesktop.ScreenSaver");
  }));
  // Registers session c7 on seat0 for uid 1000 as active. It must exist before the source starts,
  // because the source installs observers on that session's path.
  call(sys, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Mock",
       "AddSession", g_variant_new("(ssusb)", "c7", "seat0", 1000u, "someone", TRUE));

  auto bus = setup_power_state();
  auto sub = bus->subscribe();
  std::vector<std::string> lines;
  int shutdowns = 0;
  // Events go straight into handle_event, log lines are collected, and the third callback counts
  // shutdown requests.
  auto source = start_dbus_power_source([&](PowerEvent e) { handle_event(*bus, e); },
                                        [&](std::string_view l) { lines.emplace_back(l); },
                                        [&] { ++shutdowns; });
  // Both lines are already present when start_dbus_power_source returns, so they are checked
  // without pumping the context.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"[kova-power] logind observers installed (sleep, session "
                                      "/org/freedesktop/login1/session/c7)",
                                      "[kova-power] screen-saver observers installed"}));

  const char* login1 = "org.freedesktop.login1";
  const char* session = "/org/freedesktop/login1/session/c7";
  // Pumps the context until the bus reaches `want`; on a timeout the message names the state the
  // bus was left in.
  auto expect_state = [&](PowerState want) {
    EXPECT_TRUE(pump_until(ctx_, [&] { return bus->current() == want; }))
        << "still " << power_state_name(bus->current()) << ", wanted " << power_state_name(want);
  };

  mock_emit(sys, login1, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
            "PrepareForSleep", "b", bools(true));
  expect_state(PowerState::Frozen);
  mock_emit(sys, login1, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
            "PrepareForSleep", "b", bools(false));
  expect_state(PowerState::Active);

  // Lock and Unlock are called on the mock session object; the bus must move to Idle and then back
  // to Active.
  call(sys, login1, session, "org.freedesktop.login1.Session", "Lock", nullptr);
  expect_state(PowerState::Idle);
  call(sys, login1, session, "org.freedesktop.login1.Session", "Unlock", nullptr);
  expect_state(PowerState::Active);

  // Changing the session's Active property drives the state through the property change: false
  // gives Idle and true gives Active. The builder is initialised again before its second use
  // because g_variant_new ends the builder it is given.
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&b, "{sv}", "Active", g_variant_new_boolean(FALSE));
  call(sys, login1, session, "org.freedesktop.DBus.Mock", "UpdateProperties",
       g_variant_new("(sa{sv})", "org.freedesktop.login1.Session", &b));
  expect_state(PowerState::Idle);
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&b, "{sv}", "Active", g_variant_new_boolean(TRUE));
  call(sys, login1, session, "org.freedesktop.DBus.Mock", "UpdateProperties",
       g_variant_new("(sa{sv})", "org.freedesktop.login1.Session", &b));
  expect_state(PowerState::Active);

  // Another client of the system bus claiming a sleep is not logind: ignored. The screen
  // saver's signal sent after it shows that it has been routed by then.
  sub->drain();
  // A broadcast from this test connection, which does not own org.freedesktop.login1.
  g_dbus_connection_emit_signal(sys, nullptr, "/org/freedesktop/login1",
                                "org.freedesktop.login1.Manager", "PrepareForSleep",
                                g_variant_new("(b)", TRUE), nullptr);
  g_dbus_connection_flush_sync(sys, nullptr, nullptr);
  mock_emit(ses, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
            "org.freedesktop.ScreenSaver", "ActiveChanged", "b", bools(true));
  expect_state(PowerState::Idle);
  mock_emit(ses, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
            "org.freedesktop.ScreenSaver", "ActiveChanged", "b", bools(false));
  expect_state(PowerState::Active);
  // Had the foreign PrepareForSleep been accepted, a Frozen would have been queued before these
  // two states.
  EXPECT_EQ(sub->drain(), (std::vector<PowerState>{PowerState::Idle, PowerState::Active}));

  // A shutdown announced by logind (the session ends with it) asks to quit; its cancellation,
  // and the same claim from another client, do not.
  g_dbus_connection_emit_signal(sys, nullptr, "/org/freedesktop/login1",
                                "org.freedesktop.login1.Manager", "PrepareForShutdown",
                                g_variant_new("(b)", TRUE), nullptr);
  // A false PrepareForShutdown is a cancellation and must not count.
  mock_emit(sys, login1, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
            "PrepareForShutdown", "b", bools(false));
  mock_emit(sys, login1, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
            "PrepareForShutdown", "b", bools(true));
  EXPECT_TRUE(pump_until(ctx_, [&] { return shutdowns > 0; }));
  // Exactly one shutdown request: the foreign emission and the cancellation added nothing.
  EXPECT_EQ(shutdowns, 1);

  // The source is released before the test's connections and before TearDown releases the context.
  source.reset();
  g_object_unref(sys);
  g_object_unref(ses);
}

TEST_F(DbusSources, MissingBusIsReportedOnceAndTheRestStarts) {
  if (!testing_support::have_dbus_mocks())
    GTEST_SKIP() << "dbus-daemon or python3-dbusmock not installed";
  Child session_bus;
  std::string ses_addr = start_bus(session_bus);
  ASSERT_FALSE(ses_addr.empty());
  // This path does not exist, so connecting to the system bus fails. The session bus runs without
  // any screen saver on it.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kova-test-bus", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", ses_addr.c_str(), 1);

  std::vector<std::string> lines;
  // No shutdown callback is passed here.
  auto source = start_dbus_power_source([](PowerEvent) {},
                                        [&](std::string_view l) { lines.emplace_back(l); });
  ASSERT_EQ(lines.size(), 2u);
  // rfind with position 0 is a starts-with check. The rest of the line holds the connection error
  // text, which is not compared.
  EXPECT_EQ(lines[0].rfind("[kova-power] system bus unavailable (", 0), 0u) << lines[0];
  EXPECT_EQ(
      lines[1],
      "[kova-power] no screen saver on the session bus; ActiveChanged observed once one starts");
}

}  // namespace
}  // namespace kova
