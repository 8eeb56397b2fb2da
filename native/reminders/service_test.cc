// The reminder service against a mocked notification server on a private session bus: a note
// due in two seconds raises one notification with its text and actions, "Snooze" raises it
// again, "Done" saves the task done, "Open" reaches the app; missed moments after a late start
// come as one group, an edit into the past reminds of nothing; without a server there is one
// line on standard error and nothing else breaks.
#include "native/reminders/service.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "native/store/store.h"
#include "native/store/test_home.h"

namespace kova {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

bool have_tools() {
  if (access("/usr/bin/dbus-daemon", X_OK) != 0 || access(kPython, X_OK) != 0) return false;
  return std::system("/usr/bin/python3 -c 'import dbusmock' >/dev/null 2>&1") == 0;
}

struct Child {
  GPid pid = 0;
  ~Child() {
    if (pid) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

std::string start_bus(Child& child) {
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

bool pump_until(const std::function<bool()>& cond, int seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void pump_for(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  pump_until([&] { return std::chrono::steady_clock::now() > end; });
}

GVariant* call(GDBusConnection* c, const char* method, GVariant* args, const char* iface) {
  GError* err = nullptr;
  GVariant* r = g_dbus_connection_call_sync(c, "org.freedesktop.Notifications",
                                            "/org/freedesktop/Notifications", iface, method, args,
                                            nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
  if (!r) {
    ADD_FAILURE() << method << ": " << (err ? err->message : "?");
    if (err) g_error_free(err);
  }
  return r;
}

// One recorded Notify call of the mock.
struct Shown {
  std::string summary, body;
  std::vector<std::string> actions;
  std::string frcolor;
};

std::vector<Shown> notify_calls(GDBusConnection* c) {
  std::vector<Shown> out;
  GVariant* r =
      call(c, "GetMethodCalls", g_variant_new("(s)", "Notify"), "org.freedesktop.DBus.Mock");
  if (!r) return out;
  GVariant* calls = g_variant_get_child_value(r, 0);
  for (gsize i = 0; i < g_variant_n_children(calls); ++i) {
    GVariant* entry = g_variant_get_child_value(calls, i);
    GVariant* args = g_variant_get_child_value(entry, 1);
    auto arg = [&](gsize k) {
      GVariant* boxed = g_variant_get_child_value(args, k);
      GVariant* v = g_variant_get_variant(boxed);
      g_variant_unref(boxed);
      return v;
    };
    Shown s;
    GVariant* v = arg(3);
    s.summary = g_variant_get_string(v, nullptr);
    g_variant_unref(v);
    v = arg(4);
    s.body = g_variant_get_string(v, nullptr);
    g_variant_unref(v);
    v = arg(5);
    for (gsize k = 0; k < g_variant_n_children(v); ++k) {
      const char* a = nullptr;
      g_variant_get_child(v, k, "&s", &a);
      s.actions.emplace_back(a);
    }
    g_variant_unref(v);
    v = arg(6);
    const char* color = nullptr;
    if (g_variant_lookup(v, "frcolor", "&s", &color)) s.frcolor = color;
    g_variant_unref(v);
    g_variant_unref(args);
    g_variant_unref(entry);
    out.push_back(std::move(s));
  }
  g_variant_unref(calls);
  g_variant_unref(r);
  return out;
}

// Makes the mock say that the user took `action` on notification `id`.
void invoke_action(GDBusConnection* c, uint32_t id, const char* action) {
  GVariant* items[] = {g_variant_new_variant(g_variant_new_uint32(id)),
                       g_variant_new_variant(g_variant_new_string(action))};
  GVariant* r = call(c, "EmitSignal",
                     g_variant_new("(sss@av)", "org.freedesktop.Notifications", "ActionInvoked",
                                   "us", g_variant_new_array(G_VARIANT_TYPE_VARIANT, items, 2)),
                     "org.freedesktop.DBus.Mock");
  if (r) g_variant_unref(r);
}

Note task(std::string id, std::string text, std::string due, std::string start) {
  Note n;
  n.id = std::move(id);
  n.text = std::move(text);
  n.color = "post-red";
  n.has_checkbox = true;
  n.due = due;
  n.due_start = due;
  n.start_time = std::move(start);
  return n;
}

class ReminderService_ : public testing_support::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    if (!have_tools()) GTEST_SKIP() << "dbus-daemon or python3-dbusmock not installed";
    ::setenv("TZ", "UTC", 1);
    ASSERT_TRUE(ensure_dirs());
  }
  // A clock that reads `fake_now` at the real instant the test starts and runs on from there.
  std::function<int64_t()> clock_at(int64_t fake_now) {
    int64_t offset = fake_now - std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
    return [offset] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count() +
             offset;
    };
  }
  static int64_t ten_o_clock() { return *LocalZone::local().to_unix(2030, 1, 10, 10, 0); }
};

TEST_F(ReminderService_, NotifiesOnceThenSnoozesAndMarksDone) {
  Child bus, server;
  std::string addr = start_bus(bus);
  ASSERT_FALSE(addr.empty());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", addr.c_str(), 1);
  const char* argv[] = {kPython,
                        "-m",
                        "dbusmock",
                        "--template",
                        "notification_daemon",
                        "--parameters",
                        R"({"capabilities": "body body-markup actions"})",
                        nullptr};
  ASSERT_TRUE(g_spawn_async(
      nullptr, const_cast<char**>(argv), nullptr,
      static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
      nullptr, &server.pid, nullptr));
  GDBusConnection* c = g_dbus_connection_new_for_address_sync(
      addr.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_TRUE(c);
  ASSERT_TRUE(pump_until([&] {
    GVariant* r = g_dbus_connection_call_sync(
        c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.Notifications"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (r) g_variant_get(r, "(b)", &owned), g_variant_unref(r);
    return owned == TRUE;
  }));

  // Due at 10:00; the clock reads 09:59:58. The archived copy never reminds.
  ASSERT_TRUE(note_save(
      "sticky", task("n_call", "Call Anna\nabout the <keys> & locks", "2030-01-10", "10:00")));
  ASSERT_TRUE(note_save("archive", task("n_old", "Archived", "2030-01-10", "10:00")));
  std::vector<Moment> opened, done;
  std::vector<std::string> log;
  {
    ReminderServiceOptions o;
    o.state_file = home_ / "reminders.json";
    o.now_sec = clock_at(ten_o_clock() - 2);
    o.snooze_sec = 1;
    o.open = [&](const Moment& m) { opened.push_back(m); };
    o.marked_done = [&](const Moment& m) { done.push_back(m); };
    o.log = [&](std::string_view l) { log.emplace_back(l); };
    ReminderService service(std::move(o));
    service.start();
    pump_for(500);
    EXPECT_TRUE(notify_calls(c).empty()) << "nothing is due before 10:00";

    ASSERT_TRUE(pump_until([&] { return notify_calls(c).size() == 1; }));
    pump_for(500);
    auto calls = notify_calls(c);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, "Call Anna");
    EXPECT_EQ(calls[0].body, "about the &lt;keys&gt; &amp; locks");
    EXPECT_EQ(calls[0].actions, (std::vector<std::string>{"default", "Open", "open", "Open", "done",
                                                          "Done", "snooze", "Snooze 10 min"}));
    EXPECT_EQ(calls[0].frcolor, "#FF6F61");

    // The mock numbers its notifications 1, 2, ...
    invoke_action(c, 1, "snooze");
    ASSERT_TRUE(pump_until([&] { return notify_calls(c).size() == 2; }));
    EXPECT_EQ(notify_calls(c)[1].summary, "Call Anna");

    invoke_action(c, 2, "open");
    ASSERT_TRUE(pump_until([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0], (Moment{ten_o_clock(), "sticky", "n_call"}));

    invoke_action(c, 99, "done");  // not one of ours
    invoke_action(c, 2, "done");
    ASSERT_TRUE(pump_until([&] { return !done.empty(); }));
    auto notes = notes_list("sticky");
    ASSERT_TRUE(notes);
    ASSERT_EQ(notes->size(), 1u);
    EXPECT_TRUE((*notes)[0].done);
    EXPECT_EQ((*notes)[0].text, "Call Anna\nabout the <keys> & locks");
    EXPECT_EQ(done.size(), 1u);
    EXPECT_EQ(notify_calls(c).size(), 2u);
  }
  EXPECT_TRUE(log.empty()) << log[0];
  g_object_unref(c);
  pump_for(50);
}

TEST_F(ReminderService_, FourMissedNotesMakeOneGroupedNotification) {
  Child bus, server;
  std::string addr = start_bus(bus);
  ASSERT_FALSE(addr.empty());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", addr.c_str(), 1);
  const char* argv[] = {kPython, "-m", "dbusmock", "--template", "notification_daemon", nullptr};
  ASSERT_TRUE(g_spawn_async(
      nullptr, const_cast<char**>(argv), nullptr,
      static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
      nullptr, &server.pid, nullptr));
  GDBusConnection* c = g_dbus_connection_new_for_address_sync(
      addr.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_TRUE(c);
  pump_for(1500);  // the mock takes its name

  // A start at 10:00 after being away since 08:00: four fell due meanwhile, one long before.
  for (const char* start : {"08:30", "09:00", "09:15", "09:59"}) {
    ASSERT_TRUE(note_save(
        "sticky", task(std::string("n_") + start[1] + start[4], start, "2030-01-10", start)));
  }
  ASSERT_TRUE(note_save("sticky", task("n_old", "old", "2030-01-09", "08:30")));
  ReminderState kept;
  kept.handled = ten_o_clock() - 2 * 3600;
  ASSERT_TRUE(save_reminder_state(home_ / "reminders.json", kept));
  {
    ReminderServiceOptions o;
    o.state_file = home_ / "reminders.json";
    int64_t later = 0;  // moves the clock on
    o.now_sec = [clock = clock_at(ten_o_clock()), &later] { return clock() + later; };
    ReminderService service(std::move(o));
    service.start();
    ASSERT_TRUE(pump_until([&] { return notify_calls(c).size() == 1; }));
    pump_for(500);
    auto calls = notify_calls(c);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, "4 notes are due");
    EXPECT_EQ(calls[0].body, "• 08:30\n• 09:00\n• 09:15\n• 09:59");
    EXPECT_EQ(calls[0].actions, (std::vector<std::string>{"default", "Open", "open", "Open"}));

    // Half an hour later a note is written for a minute that has passed meanwhile: it is not
    // reminded of.
    later = 30 * 60;
    ASSERT_TRUE(note_save("sticky", task("n_now", "just written", "2030-01-10", "10:15")));
    service.notes_changed();
    pump_for(800);
    EXPECT_EQ(notify_calls(c).size(), 1u);
  }
  // The next start does not remind of them again.
  EXPECT_GE(load_reminder_state(home_ / "reminders.json").handled.value_or(0), ten_o_clock());
  g_object_unref(c);
  pump_for(50);
}

TEST_F(ReminderService_, NoServerIsOneLineAndTheRestGoesOn) {
  struct Case {
    const char* label;
    bool bus;
  };
  // No bus first: the process's shared bus connection must not outlive a bus it was made for.
  for (const Case& k :
       {Case{"no session bus at all", false}, Case{"a bus without a notification server", true}}) {
    Child bus;
    std::string addr = k.bus ? start_bus(bus) : "unix:path=" + (home_ / "no-bus").string();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", addr.c_str(), 1);
    std::filesystem::remove(home_ / "reminders.json");
    for (const char* start : {"09:00", "09:30"}) {
      ASSERT_TRUE(note_save(
          "sticky", task(std::string("n_") + start[1] + start[3], start, "2030-01-10", start)));
    }
    ASSERT_TRUE(note_save("sticky", task("n_later", "later", "2030-01-10", "10:01")));
    std::vector<std::string> log;
    {
      ReminderServiceOptions o;
      o.state_file = home_ / "reminders.json";
      o.now_sec = clock_at(ten_o_clock() + 58);
      o.log = [&](std::string_view l) { log.emplace_back(l); };
      ReminderService service(std::move(o));
      service.start();  // two missed ones: both fail
      pump_until([&] { return service.state().handled.has_value(); });
      ASSERT_TRUE(pump_until([&] { return service.state().handled >= ten_o_clock() + 60; }))
          << k.label << ": the timer still runs";  // 10:01 fell due and failed too
      pump_for(300);
      EXPECT_TRUE(service.set_prefs(Json{{"enabled", true}, {"morning", "08:00"}, {"leadMin", 5}}))
          << k.label;
      pump_for(200);
    }
    pump_for(100);
    ASSERT_EQ(log.size(), 1u) << k.label;
    EXPECT_TRUE(log[0].starts_with("[kova-reminders] no desktop notifications")) << log[0];
    EXPECT_NE(log[0].find("reminders are not shown"), std::string::npos) << log[0];
  }
}

}  // namespace
}  // namespace kova
