// The reminder service against a mocked notification server on a private session bus: a note
// due in two seconds raises one notification with its text and actions, "Snooze" raises it
// again, "Done" saves the task done, "Open" reaches the app; missed moments after a late start
// come as one group, an edit into the past reminds of nothing; without a server there is one
// line on standard error and nothing else breaks.
#include "native/reminders/service.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "native/base/json.h"
#include "native/base/test_bus.h"
#include "native/store/store.h"
#include "native/store/test_home.h"

namespace kova {
namespace {

using testing_support::Child;
using testing_support::start_bus;

bool pump_until(const std::function<bool()>& cond) {
  return testing_support::pump_until(nullptr, cond);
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
    if (!testing_support::have_dbus_mocks()) {
      GTEST_SKIP() << "dbus-daemon or python3-dbusmock not installed";
    }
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

  // Starts a private session bus with a mocked notification server (extra `--parameters` for its
  // template when given) and returns a connection to it once the server owns its name.
  GDBusConnection* start_server(const char* parameters = nullptr) {
    std::string addr = start_bus(bus_);
    if (addr.empty()) return nullptr;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", addr.c_str(), 1);
    std::vector<const char*> argv = {testing_support::kPython, "-m", "dbusmock", "--template",
                                     "notification_daemon"};
    if (parameters) argv.insert(argv.end(), {"--parameters", parameters});
    if (!testing_support::spawn_quiet(server_, argv)) return nullptr;
    GDBusConnection* c = testing_support::connect_bus(addr);
    if (c && !pump_until(
                 [&] { return testing_support::name_owned(c, "org.freedesktop.Notifications"); })) {
      g_object_unref(c);
      return nullptr;
    }
    return c;
  }

  // The Notify calls once there are `n` of them and no more arrive for half a second.
  static std::vector<Shown> settled_calls(GDBusConnection* c, size_t n) {
    EXPECT_TRUE(pump_until([&] { return notify_calls(c).size() >= n; }));
    pump_for(500);
    return notify_calls(c);
  }

  Child bus_, server_;
};

TEST_F(ReminderService_, NotifiesOnceThenSnoozesAndMarksDone) {
  GDBusConnection* c = start_server(R"({"capabilities": "body body-markup actions"})");
  ASSERT_TRUE(c);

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

    auto calls = settled_calls(c, 1);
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

TEST_F(ReminderService_, ASnoozeOutlivesARestart) {
  GDBusConnection* c = start_server();
  ASSERT_TRUE(c);
  ASSERT_TRUE(note_save("sticky", task("n_call", "Call Anna", "2030-01-10", "10:00")));
  const auto file = home_ / "reminders.json";
  {
    ReminderServiceOptions o;
    o.state_file = file;
    o.now_sec = clock_at(ten_o_clock() + 1);
    o.snooze_sec = 3600;
    ReminderService service(std::move(o));
    service.start();
    ASSERT_EQ(settled_calls(c, 1).size(), 1u);
    invoke_action(c, 1, "snooze");
    ASSERT_TRUE(pump_until([&] { return load_reminder_state(file).snoozes.size() == 1; }))
        << "the snooze is kept on disk at once";
  }
  // KOVA was closed for an hour and came back a minute after the snooze ran out.
  {
    ReminderServiceOptions o;
    o.state_file = file;
    o.now_sec = clock_at(ten_o_clock() + 3660);
    ReminderService service(std::move(o));
    service.start();
    auto calls = settled_calls(c, 2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].summary, "Call Anna");
  }
  EXPECT_TRUE(load_reminder_state(file).snoozes.empty()) << "shown once, then forgotten";
  g_object_unref(c);
  pump_for(50);
}

TEST_F(ReminderService_, FourMissedNotesMakeOneGroupedNotification) {
  GDBusConnection* c = start_server();
  ASSERT_TRUE(c);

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
    auto calls = settled_calls(c, 1);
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
