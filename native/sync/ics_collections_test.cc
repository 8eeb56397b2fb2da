#include "native/sync/ics_collections.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "native/base/file_ops.h"
#include "native/store/test_home.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

// A gtest fixture is built anew for each test, so every test gets its own store_ and an unwatched
// start.
class IcsCollectionsTest : public testing_support::TempHome {
 protected:
  // The default root under this home; TheRootIsASettingWithADefault checks that calendars_root()
  // returns it while no preference is stored.
  fs::path root() const { return home_ / "data" / "KOVA" / "calendars"; }
  fs::path tasks_dir() const { return root() / "kova-tasks"; }
  fs::path events_dir() const { return root() / "kova-events"; }

  // Lists only the ".ics" entries of a folder, so displayname, color and the collection mark are
  // not counted as items.
  std::vector<fs::path> ics_files(const fs::path& dir) {
    std::vector<fs::path> out;
    // With an error_code, a missing folder gives an empty list instead of throwing.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
    std::erase_if(out, [](const fs::path& p) { return p.extension() != ".ics"; });
    return out;
  }

  // Runs a Python program over the argument; its standard output.
  static std::string python(const std::string& program, const std::string& arg) {
    // One fixed script path, overwritten on each call; the argument reaches the script as a single
    // shell word in single quotes.
    const std::string script = (fs::temp_directory_path() / "kova-ics-interop.py").string();
    write(script, program);
    std::string out;
    if (FILE* p = ::popen(("/usr/bin/python3 " + script + " '" + arg + "'").c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      // A nonzero exit of the script fails the test and prints the program that was run.
      EXPECT_EQ(::pclose(p), 0) << program;
    }
    return out;
  }

  // Pumps the main context until `done` holds or a second passed.
  static bool pump_until(const std::function<bool()>& done, int ms = 1500) {
    // g_get_monotonic_time counts microseconds, so the default 1500 ms becomes a deadline
    // 1,500,000 µs ahead.
    const gint64 end = g_get_monotonic_time() + ms * 1000;
    while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
    // done() is checked once more, so a condition that turned true during the last iteration still
    // counts as met.
    return done();
  }
  // Runs the context for the whole time, so late monitor events for KOVA's own writes have a
  // chance to arrive and be shown not to be relayed.
  static void pump_for(int ms) {
    pump_until([] { return false; }, ms);
  }

  IcsCollections store_;
};

// Calling each ensure twice shows that an existing collection is found rather than made again; the
// count of two folders in the root proves there is no duplicate.
TEST_F(IcsCollectionsTest, ContainersAreCollectionFoldersTitledKova) {
  auto granted = store_.request_access(EntityType::Reminder);
  ASSERT_TRUE(granted && *granted);
  ASSERT_TRUE(store_.ensure_reminder_list());
  ASSERT_TRUE(store_.ensure_event_calendar());
  ASSERT_TRUE(store_.ensure_reminder_list());  // found, not made twice
  ASSERT_TRUE(store_.ensure_event_calendar());
  EXPECT_EQ(read(tasks_dir() / "displayname"), "KOVA");
  EXPECT_EQ(read(events_dir() / "displayname"), "KOVA");
  EXPECT_EQ(read(events_dir() / "color"), "#FFEC7F");
  // Only the event calendar gets a color file.
  EXPECT_FALSE(fs::exists(tasks_dir() / "color"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 2);
}

// Before the collections exist, each upsert fails with an error that names the missing title
// "KOVA".
TEST_F(IcsCollectionsTest, TasksAndEventsRoundTrip) {
  EXPECT_EQ(store_.upsert_reminder("", "t", "", "", false).error(),
            "reminder list \"KOVA\" not found");
  EXPECT_EQ(store_.upsert_event("", "t", "", "2025-03-07").error(), "calendar \"KOVA\" not found");
  ASSERT_TRUE(store_.ensure_reminder_list());
  ASSERT_TRUE(store_.ensure_event_calendar());

  // An empty id makes a new item, and the returned id names its file "<id>.ics".
  auto rid = store_.upsert_reminder("", "Buy milk", "two\nlines", "2025-03-07", false);
  ASSERT_TRUE(rid) << rid.error();
  EXPECT_TRUE(fs::exists(tasks_dir() / (*rid + ".ics")));
  auto listed = store_.list_reminders();
  ASSERT_TRUE(listed.complete());
  ASSERT_EQ(listed.items.size(), 1u);
  EXPECT_EQ(listed.items[0], (ReminderDto{*rid, "Buy milk", "two\nlines", "2025-03-07", false}));

  // Update: the same item; a due that is no date leaves the due; completed.
  ASSERT_EQ(store_.upsert_reminder(*rid, "Buy oat milk", "", "2025-3-7", true).value(), *rid);
  listed = store_.list_reminders();
  ASSERT_EQ(listed.items.size(), 1u);
  EXPECT_EQ(listed.items[0], (ReminderDto{*rid, "Buy oat milk", "", "2025-03-07", true}));
  // An empty due clears it; a due with a time keeps the day.
  ASSERT_TRUE(store_.upsert_reminder(*rid, "x", "", "", false));
  EXPECT_EQ(store_.list_reminders().items[0].due, "");
  // A reminder due with a time keeps only its day; events refuse a time (see below).
  ASSERT_TRUE(store_.upsert_reminder(*rid, "x", "", "2025-03-09T14:30", false));
  EXPECT_EQ(store_.list_reminders().items[0].due, "2025-03-09");

  auto uid = store_.upsert_event("", "Dentist", "", "2025-03-07");
  ASSERT_TRUE(uid) << uid.error();
  // Event days must be plain YYYY-MM-DD dates; "2025-02-30" is refused as a day that does not
  // exist.
  EXPECT_EQ(store_.upsert_event(*uid, "Dentist", "", "2025-03-07T14:30").error(), "invalid due");
  EXPECT_EQ(store_.upsert_event(*uid, "Dentist", "", "2025-02-30").error(), "invalid due");
  ASSERT_EQ(store_.upsert_event(*uid, "Dentist 10:00", "bring card", "2025-03-08").value(), *uid);
  auto events = store_.list_events_in_calendars({"KOVA"}, "2025-01-01", "2025-12-31");
  ASSERT_TRUE(events);
  ASSERT_EQ(events->items.size(), 1u);
  EXPECT_EQ(events->items[0],
            (EventDto{*uid, "Dentist 10:00", "bring card", "2025-03-08", "KOVA"}));
  // The range starts after the event's day (03-09 against 03-08), so nothing is listed.
  EXPECT_TRUE(store_.list_events_in_calendars({"KOVA"}, "2025-03-09", "2025-12-31")->items.empty());
  // Range bounds must be zero-padded dates; "2025-3-9" is refused as "invalid start".
  EXPECT_EQ(store_.list_events_in_calendars({"KOVA"}, "2025-3-9", "2025-12-31").error(),
            "invalid start");
  // An unknown uid makes a new event.
  auto fresh = store_.upsert_event("gone", "New", "", "2025-03-07");
  ASSERT_TRUE(fresh);
  EXPECT_NE(*fresh, "gone");

  ASSERT_TRUE(store_.delete_reminder_by_id(*rid));
  ASSERT_TRUE(store_.delete_event_by_uid(*uid));
  // Deleting with an empty or unknown uid is not an error.
  ASSERT_TRUE(store_.delete_event_by_uid(""));
  ASSERT_TRUE(store_.delete_event_by_uid("unknown"));
  EXPECT_TRUE(store_.list_reminders().items.empty());
  // The event made from "gone" is the one left.
  EXPECT_EQ(store_.list_events_in_calendars({"KOVA"}, "2025-01-01", "2025-12-31")->items.size(),
            1u);

  ASSERT_TRUE(store_.delete_reminder_list());
  ASSERT_TRUE(store_.delete_event_calendar("KOVA"));
  EXPECT_FALSE(fs::exists(tasks_dir()));
  EXPECT_FALSE(fs::exists(events_dir()));
  // Deleting the task list again once it is gone still succeeds.
  ASSERT_TRUE(store_.delete_reminder_list());  // nothing left: still fine
}

// Each id carries path parts; the store must neither delete through them nor name a file after
// them.
TEST_F(IcsCollectionsTest, IdsFromPagesAreNeverPaths) {
  ASSERT_TRUE(store_.ensure_event_calendar());
  write(root() / "victim.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  write(home_ / "victim.ics", "x");
  for (const char* id : {"../victim", "../../../../victim", "/etc/passwd", ".."}) {
    EXPECT_TRUE(store_.delete_event_by_uid(id)) << id;
    auto made = store_.upsert_event(id, "t", "", "2025-03-07");
    ASSERT_TRUE(made) << id;
    EXPECT_NE(*made, id);
  }
  // The decoy files in the root and in the home are untouched, and the four upserts made exactly
  // four items.
  EXPECT_TRUE(fs::exists(root() / "victim.ics"));
  EXPECT_TRUE(fs::exists(home_ / "victim.ics"));
  EXPECT_EQ(ics_files(events_dir()).size(), 4u);
}

// Items that fail to parse are reported by file name in unreadable rather than dropped, and they
// make the listing incomplete.
TEST_F(IcsCollectionsTest, AnUnreadableItemMakesTheListingPartial) {
  ASSERT_TRUE(store_.ensure_reminder_list());
  ASSERT_TRUE(store_.upsert_reminder("", "fine", "", "", false));
  // Half a file, as a sync tool writing in place would leave it for a moment.
  write(tasks_dir() / "half.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:half\r\nSUMM");
  write(tasks_dir() / "noise.ics", "not a calendar at all");
  auto listed = store_.list_reminders();
  EXPECT_EQ(listed.items.size(), 1u);
  // The test expects half.ics to be reported before noise.ics.
  ASSERT_EQ(listed.unreadable.size(), 2u);
  EXPECT_NE(listed.unreadable[0].find("half.ics"), std::string::npos) << listed.unreadable[0];
  EXPECT_NE(listed.unreadable[1].find("noise.ics"), std::string::npos) << listed.unreadable[1];
  EXPECT_FALSE(listed.complete());
}

// The fault, active only inside the block, makes the rename of the temporary ".ics.tmp" file fail
// with ENOSPC, so the upsert must fail.
TEST_F(IcsCollectionsTest, AFailedWriteLeavesTheItemAsItWas) {
  ASSERT_TRUE(store_.ensure_reminder_list());
  auto rid = store_.upsert_reminder("", "before", "", "", false);
  ASSERT_TRUE(rid);
  const std::string before = read(tasks_dir() / (*rid + ".ics"));
  {
    file_ops::InjectFaults faults({{file_ops::Op::Rename, ".ics.tmp", ENOSPC}});
    EXPECT_FALSE(store_.upsert_reminder(*rid, "after", "", "", false));
  }
  // The item keeps its old bytes, and no temporary file is left next to it.
  EXPECT_EQ(read(tasks_dir() / (*rid + ".ics")), before);
  EXPECT_EQ(ics_files(tasks_dir()).size(), 1u);
  for (const auto& e : fs::directory_iterator(tasks_dir()))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

// The file name "from-phone.ics" differs from the UID "phone-1", so the update must find the item
// by its UID and rewrite that same file.
TEST_F(IcsCollectionsTest, AnotherProgramsItemIsUpdatedInPlace) {
  ASSERT_TRUE(store_.ensure_reminder_list());
  write(tasks_dir() / "from-phone.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\n"
        "UID:phone-1\r\nSUMMARY:Call mum\r\nPRIORITY:1\r\nCATEGORIES:family\r\n"
        "DUE;VALUE=DATE:20250310\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  auto listed = store_.list_reminders();
  ASSERT_EQ(listed.items.size(), 1u);
  EXPECT_EQ(listed.items[0], (ReminderDto{"phone-1", "Call mum", "", "2025-03-10", false}));
  ASSERT_EQ(store_.upsert_reminder("phone-1", "Call mum today", "", "2025-03-10", true).value(),
            "phone-1");
  const std::string text = read(tasks_dir() / "from-phone.ics");
  // Properties KOVA does not own, PRIORITY and CATEGORIES, survive the rewrite; SUMMARY and STATUS
  // change.
  EXPECT_NE(text.find("PRIORITY:1"), std::string::npos) << text;
  EXPECT_NE(text.find("CATEGORIES:family"), std::string::npos) << text;
  EXPECT_NE(text.find("SUMMARY:Call mum today"), std::string::npos) << text;
  EXPECT_NE(text.find("STATUS:COMPLETED"), std::string::npos) << text;
  // Still one item: the update did not add a "<uid>.ics" beside the other program's file.
  EXPECT_EQ(ics_files(tasks_dir()).size(), 1u);
}

TEST_F(IcsCollectionsTest, ItemsInteroperateWithPythonsIcalendar) {
  ASSERT_TRUE(store_.ensure_reminder_list());
  ASSERT_TRUE(store_.ensure_event_calendar());
  // Non-ASCII text, a comma and a semicolon must be escaped correctly in iCalendar text for Python
  // to read back the same title.
  auto rid = store_.upsert_reminder("", "Täsk, with; marks", "line 2", "2025-03-07", true);
  auto uid = store_.upsert_event("", "Dentist", "", "2025-03-07");
  ASSERT_TRUE(rid && uid);
  // Prints, as JSON, the fields of the last VTODO or VEVENT in the file; the day comes from DUE,
  // or from DTSTART when there is no DUE.
  const std::string reader =
      "import sys, json, icalendar\n"
      "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
      "out = {}\n"
      "for c in cal.walk():\n"
      "  if c.name in ('VTODO', 'VEVENT'):\n"
      "    d = c.get('DUE') or c.get('DTSTART')\n"
      "    out = {'kind': c.name, 'uid': str(c['UID']), 'summary': str(c['SUMMARY']),\n"
      "           'day': d.dt.strftime('%Y-%m-%d'), 'status': str(c.get('STATUS', '')),\n"
      "           'end': c['DTEND'].dt.isoformat() if 'DTEND' in c else ''}\n"
      "print(json.dumps(out))\n";
  auto task = nlohmann::json::parse(python(reader, (tasks_dir() / (*rid + ".ics")).string()));
  EXPECT_EQ(task["kind"], "VTODO");
  EXPECT_EQ(task["uid"], *rid);
  EXPECT_EQ(task["summary"], "Täsk, with; marks");
  EXPECT_EQ(task["day"], "2025-03-07");
  EXPECT_EQ(task["status"], "COMPLETED");
  auto event = nlohmann::json::parse(python(reader, (events_dir() / (*uid + ".ics")).string()));
  EXPECT_EQ(event["kind"], "VEVENT");
  EXPECT_EQ(event["day"], "2025-03-07");
  // An all-day event on 03-07 ends on 03-08, because DTEND is the day after.
  EXPECT_EQ(event["end"], "2025-03-08");

  // And what Python writes, KOVA reads.
  const std::string writer =
      "import sys, datetime, icalendar\n"
      "cal = icalendar.Calendar(); cal.add('prodid', '-//py//EN'); cal.add('version', '2.0')\n"
      "e = icalendar.Event(); e.add('uid', 'py-1'); e.add('summary', 'Lunch; with Ann')\n"
      "e.add('description', 'at noon\\nbring cake')\n"
      "e.add('dtstart', datetime.date(2025, 4, 1)); e.add('dtend', datetime.date(2025, 4, 2))\n"
      "cal.add_component(e)\n"
      "open(sys.argv[1], 'wb').write(cal.to_ical())\n";
  python(writer, (events_dir() / "py-1.ics").string());
  auto events = store_.list_events_in_calendars({"KOVA"}, "2025-01-01", "2025-12-31");
  ASSERT_TRUE(events && events->complete());
  bool found = false;
  for (const EventDto& e : events->items) {
    if (e.uid != "py-1") continue;
    found = true;
    EXPECT_EQ(e,
              (EventDto{"py-1", "Lunch; with Ann", "at noon\nbring cake", "2025-04-01", "KOVA"}));
  }
  EXPECT_TRUE(found);
}

// Runs a shell command line; its standard output, or nullopt when it failed.
std::optional<std::string> run(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return std::nullopt;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (::pclose(p) != 0) return std::nullopt;
  return out;
}

// Skipped unless both tools are installed in /usr/bin.
TEST_F(IcsCollectionsTest, CommandLineCalendarAndTaskToolsShareTheCollections) {
  if (!fs::exists("/usr/bin/khal") || !fs::exists("/usr/bin/todoman"))
    GTEST_SKIP() << "khal or todoman is not installed";
  ASSERT_TRUE(store_.ensure_reminder_list());
  ASSERT_TRUE(store_.ensure_event_calendar());
  ASSERT_TRUE(store_.upsert_event("", "Dentist", "", "2026-03-08"));
  ASSERT_TRUE(store_.upsert_reminder("", "Buy milk", "", "2026-03-07", false));
  const fs::path khal_conf = home_ / "khal.conf";
  // ISO date formats make the tool's output contain "2026-03-08" literally.
  write(khal_conf, "[calendars]\n[[kova]]\npath = " + events_dir().string() +
                       "\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                       "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                       "longdatetimeformat = %Y-%m-%d %H:%M\n");
  // The task tool takes every folder of its path as a list: it is pointed at the task list.
  const fs::path todo_conf = home_ / "todoman.py";
  write(todo_conf, "path = \"" + tasks_dir().string() +
                       "\"\ndate_format = \"%Y-%m-%d\"\n"
                       "time_format = \"%H:%M\"\ncache_path = \"" +
                       (home_ / "todoman.sqlite").string() + "\"\n");
  const std::string khal = "khal -c " + khal_conf.string() + " ";
  const std::string todo = "todoman --config " + todo_conf.string() + " ";

  // Both tools must read what KOVA wrote; the task tool names the list "KOVA" after its
  // displayname file.
  auto listed = run(khal + "list 2026-03-01 30d");
  ASSERT_TRUE(listed);
  EXPECT_NE(listed->find("2026-03-08"), std::string::npos) << *listed;
  EXPECT_NE(listed->find("Dentist"), std::string::npos) << *listed;
  auto tasks = run(todo + "--porcelain list");
  ASSERT_TRUE(tasks);
  // Parsed without exceptions, so malformed output fails the assertion and is printed instead of
  // aborting the test.
  auto j = nlohmann::json::parse(*tasks, nullptr, false);
  ASSERT_TRUE(j.is_array() && j.size() == 1) << *tasks;
  EXPECT_EQ(j[0]["summary"], "Buy milk");
  EXPECT_EQ(j[0]["list"], "KOVA");

  // What they write, KOVA reads.
  ASSERT_TRUE(run(khal + "new -a kova 2026-04-01 Lunch with Ann"));
  ASSERT_TRUE(run(todo + "new -l KOVA --due 2026-04-02 Call the bank"));
  auto events = store_.list_events_in_calendars({"KOVA"}, "2026-01-01", "2026-12-31");
  ASSERT_TRUE(events && events->complete());
  ASSERT_EQ(events->items.size(), 2u);
  // The listing order is not fixed, so the test picks the lunch by its summary.
  EXPECT_EQ(
      events->items[0].summary == "Lunch with Ann" ? events->items[0].due : events->items[1].due,
      "2026-04-01");
  auto reminders = store_.list_reminders();
  ASSERT_TRUE(reminders.complete());
  ASSERT_EQ(reminders.items.size(), 2u);
  bool found = false;
  for (const ReminderDto& r : reminders.items) {
    if (r.name != "Call the bank") continue;
    found = true;
    EXPECT_EQ(r.due, "2026-04-02");
    EXPECT_FALSE(r.completed);
  }
  EXPECT_TRUE(found);
}

// Only changes made by another program may reach the callback; KOVA's own creations, edits and
// deletions must not.
TEST_F(IcsCollectionsTest, OnlyAnotherProgramsChangesAreRelayed) {
  int changes = 0;
  // Watching before the root exists must not create it.
  store_.watch([&changes] { ++changes; });
  // The root did not exist: watching made nothing.
  EXPECT_FALSE(fs::exists(root()));
  ASSERT_TRUE(store_.ensure_reminder_list());
  ASSERT_TRUE(store_.ensure_event_calendar());
  auto rid = store_.upsert_reminder("", "mine", "", "", false);
  ASSERT_TRUE(rid);
  ASSERT_TRUE(store_.upsert_reminder(*rid, "mine, edited", "", "", false));
  ASSERT_TRUE(store_.delete_reminder_by_id(*rid));
  pump_for(400);
  EXPECT_EQ(changes, 0);

  auto uid = store_.upsert_event("", "Dentist", "", "2025-03-07");
  ASSERT_TRUE(uid);
  // Lets the monitor events from KOVA's own upsert drain before the outside edit.
  pump_for(300);
  // Another program rewrites the item's summary (in place, as an editor would).
  const fs::path item = events_dir() / (*uid + ".ics");
  std::string text = read(item);
  // 15 is the length of "SUMMARY:Dentist", so exactly that property is replaced.
  text.replace(text.find("SUMMARY:Dentist"), 15, "SUMMARY:Doctor");
  write(item, text);
  ASSERT_TRUE(pump_until([&] { return changes > 0; }));
  // The write is reported exactly once.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(store_.list_events_in_calendars({"KOVA"}, "2025-01-01", "2025-12-31")->items[0].summary,
            "Doctor");

  // A deletion by another program too.
  fs::remove(item);
  // A removal by another program is reported as a further change.
  ASSERT_TRUE(pump_until([&] { return changes > 1; }));
  store_.stop_watch();
}

// The root is a stored setting: a relative path is refused, another absolute path is used for new
// collections, and an empty path returns to the default.
TEST_F(IcsCollectionsTest, TheRootIsASettingWithADefault) {
  EXPECT_EQ(calendars_root(), root());
  EXPECT_EQ(set_calendars_root("relative/path").error(), "the folder path must be absolute");
  ASSERT_TRUE(set_calendars_root((home_ / "synced" / "cals").string()));
  EXPECT_EQ(calendars_root(), home_ / "synced" / "cals");
  ASSERT_TRUE(store_.ensure_reminder_list());
  EXPECT_TRUE(fs::exists(home_ / "synced" / "cals" / "kova-tasks" / "displayname"));
  ASSERT_TRUE(set_calendars_root(""));
  EXPECT_EQ(calendars_root(), root());
}

// What the notes folder looks like to the mirror when the calendars root is pointed above it.
TEST_F(IcsCollectionsTest, OnlyFoldersKovaMadeAreItsContainersAndRemovingOneTakesOnlyItsItems) {
  const fs::path cals = home_ / "cals";
  ASSERT_TRUE(set_calendars_root(cals.string()));
  // A folder without a title, named "KOVA", that is not a collection of KOVA's.
  write(cals / "KOVA" / "note.md", "# a note\n");
  // One titled "KOVA" by another program, that holds more than calendar items.
  write(cals / "Work" / "displayname", "KOVA");
  write(cals / "Work" / "plans" / "2025.md", "plans");
  write(cals / "Work" / "a.ics",
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:w1\r\nDTSTART;VALUE=DATE:20250307\r\n"
        "SUMMARY:work\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  // Both deletions succeed, but neither folder is KOVA's, so every foreign file stays.
  ASSERT_TRUE(store_.delete_event_calendar("KOVA"));
  ASSERT_TRUE(store_.delete_reminder_list());
  EXPECT_TRUE(fs::exists(cals / "KOVA" / "note.md"));
  EXPECT_TRUE(fs::exists(cals / "Work" / "plans" / "2025.md"));
  EXPECT_TRUE(fs::exists(cals / "Work" / "a.ics"));
  // Neither folder is listed as a KOVA calendar.
  EXPECT_TRUE(store_.list_events_in_calendars({"KOVA"}, "2025-01-01", "2025-12-31")->items.empty());

  // KOVA makes its own calendar beside them; another program leaves a file and a folder in it.
  ASSERT_TRUE(store_.ensure_event_calendar());
  ASSERT_TRUE(fs::exists(cals / "kova-events" / "displayname"));
  auto uid = store_.upsert_event("", "Dentist", "", "2025-03-07");
  ASSERT_TRUE(uid);
  // Files another program left inside KOVA's calendar stay, while its items and displayname go.
  write(cals / "kova-events" / "keep.txt", "mine");
  write(cals / "kova-events" / "keep" / "x", "mine too");
  ASSERT_TRUE(store_.delete_event_calendar("KOVA"));
  EXPECT_FALSE(fs::exists(cals / "kova-events" / (*uid + ".ics")));
  EXPECT_FALSE(fs::exists(cals / "kova-events" / "displayname"));
  EXPECT_TRUE(fs::exists(cals / "kova-events" / "keep.txt"));
  EXPECT_TRUE(fs::exists(cals / "kova-events" / "keep" / "x"));
  EXPECT_TRUE(fs::exists(cals / "KOVA" / "note.md"));
  EXPECT_TRUE(fs::exists(cals / "Work" / "a.ics"));
  // What is left there is no longer taken for KOVA's.
  EXPECT_TRUE(store_.list_events_in_calendars({"KOVA"}, "2025-01-01", "2025-12-31")->items.empty());
}

TEST_F(IcsCollectionsTest, ARootOverlappingTheNotesOrTheAppDataFolderIsRefused) {
  // Each case is an absolute root; refused_for is a word the error must contain.
  const fs::path data = home_ / "data" / "KOVA";
  struct Case {
    fs::path root;
    const char* refused_for;  // nullptr: accepted
  } cases[] = {
      {home_ / "Documents", "notes folder"},
      {notes(), "notes folder"},
      {notes() / "cals", "notes folder"},
      {home_, "notes folder"},
      {"/", "notes folder"},
      {data, "app data folder"},
      {data / "elsewhere", "app data folder"},
      {home_ / "data", "app data folder"},
      {home_ / "cals", nullptr},
      {root(), nullptr},
  };
  for (const Case& c : cases) {
    auto st = set_calendars_root(c.root.string());
    if (!c.refused_for) {
      EXPECT_TRUE(st) << c.root << ": " << st.error();
      continue;
    }
    ASSERT_FALSE(st) << c.root;
    EXPECT_NE(st.error().find(c.refused_for), std::string::npos) << c.root << ": " << st.error();
  }
  // Back to the default before the next part.
  ASSERT_TRUE(set_calendars_root(""));

  // A root stored by an older version is not used either.
  write(notes() / "n1.md", "# n1\n");
  // The preference file is written directly, bypassing set_calendars_root's checks, so each call
  // must check the root again.
  write(data / "calendars_root", (home_ / "Documents").string() + "\n");
  // Every call fails, and the notes folder's file remains its only entry: nothing was created or
  // removed there.
  EXPECT_FALSE(store_.request_access(EntityType::Event));
  EXPECT_FALSE(store_.ensure_event_calendar());
  EXPECT_FALSE(store_.delete_event_calendar("KOVA"));
  EXPECT_FALSE(store_.delete_reminder_list());
  EXPECT_FALSE(store_.list_reminders().complete());
  EXPECT_TRUE(fs::exists(notes() / "n1.md"));
  EXPECT_EQ(std::distance(fs::directory_iterator(home_ / "Documents"), fs::directory_iterator()),
            1);
}

// KOVA's collections stay KOVA's after a sync tool rewrites their titles.
TEST_F(IcsCollectionsTest, KovaKnowsItsCollectionsWhateverTheirTitles) {
  ASSERT_TRUE(store_.ensure_reminder_list());
  ASSERT_TRUE(store_.ensure_event_calendar());
  auto rid = store_.upsert_reminder("", "Buy milk", "", "2025-03-07", false);
  auto uid = store_.upsert_event("", "Dentist", "", "2025-03-07");
  ASSERT_TRUE(rid && uid);
  // A sync tool brings the server's titles down.
  write(tasks_dir() / "displayname", "alice/kova-tasks");
  write(events_dir() / "displayname", "alice/kova-events");
  auto listed = store_.list_reminders();
  ASSERT_TRUE(listed.complete());
  ASSERT_EQ(listed.items.size(), 1u);
  EXPECT_EQ(listed.items[0].id, *rid);
  auto events = store_.list_events_in_calendars({"KOVA"}, "2025-01-01", "2025-12-31");
  ASSERT_TRUE(events && events->complete());
  ASSERT_EQ(events->items.size(), 1u);
  // The calendar is reported as "KOVA" although its displayname now says otherwise.
  EXPECT_EQ(events->items[0].calendar_name, "KOVA");
  // Neither ensure makes a third folder nor rewrites the synced title.
  ASSERT_TRUE(store_.ensure_reminder_list());
  ASSERT_TRUE(store_.ensure_event_calendar());
  ASSERT_TRUE(store_.upsert_reminder(*rid, "Buy oat milk", "", "2025-03-07", true));
  EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 2);
  EXPECT_EQ(read(tasks_dir() / "displayname"), "alice/kova-tasks");

  // On a second machine the sync tool makes the collections from the server's copy.
  ASSERT_TRUE(set_calendars_root((home_ / "second").string()));
  const fs::path copy = home_ / "second" / "kova-tasks";
  write(copy / "displayname", "alice/kova-tasks");
  fs::copy_file(tasks_dir() / (*rid + ".ics"), copy / (*rid + ".ics"));
  listed = store_.list_reminders();
  ASSERT_TRUE(listed.complete());
  ASSERT_EQ(listed.items.size(), 1u);
  EXPECT_TRUE(listed.items[0].completed);
  ASSERT_TRUE(store_.ensure_reminder_list());
  // Ensuring afterwards adds no second task list.
  EXPECT_EQ(std::distance(fs::directory_iterator(home_ / "second"), fs::directory_iterator()), 1);
}

// A collection KOVA made that is gone must make the listing incomplete, not look like an empty
// list.
TEST_F(IcsCollectionsTest, ACollectionThatVanishedIsAFailureNotAnEmptyList) {
  // Nothing made yet: nothing there, and that is the truth.
  EXPECT_TRUE(store_.list_reminders().complete());
  EXPECT_TRUE(store_.list_events_in_calendars({"KOVA"}, "2025-01-01", "2025-12-31")->complete());
  ASSERT_TRUE(store_.ensure_reminder_list());
  ASSERT_TRUE(store_.ensure_event_calendar());
  ASSERT_TRUE(store_.upsert_reminder("", "Buy milk", "", "2025-03-07", false));
  ASSERT_TRUE(store_.upsert_event("", "Dentist", "", "2025-03-07"));
  // Another program takes both folders away.
  fs::remove_all(tasks_dir());
  fs::remove_all(events_dir());
  auto listed = store_.list_reminders();
  EXPECT_TRUE(listed.items.empty());
  ASSERT_FALSE(listed.complete());
  // The unreadable entry names the missing collection folder.
  EXPECT_NE(listed.unreadable[0].find("kova-tasks"), std::string::npos) << listed.unreadable[0];
  auto events = store_.list_events_in_calendars({"KOVA"}, "2025-01-01", "2025-12-31");
  ASSERT_TRUE(events);
  EXPECT_FALSE(events->complete());
  // Made afresh, or removed by KOVA itself: known again.
  ASSERT_TRUE(store_.ensure_reminder_list());
  EXPECT_TRUE(store_.list_reminders().complete());
  ASSERT_TRUE(store_.delete_event_calendar("KOVA"));
  EXPECT_TRUE(store_.list_events_in_calendars({"KOVA"}, "2025-01-01", "2025-12-31")->complete());
}

}  // namespace
}  // namespace kova
