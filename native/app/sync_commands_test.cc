/*
 * Drives the sync commands through the registry against a fake calendar store. Each case prepares
 * a command from its name and JSON argument text, runs it, and checks the answer. It also checks
 * the fake's recorded calls, its contents, or its reaction to failures injected by operation name
 * through the fake's fail map. The fixture registers the commands anew for every test with a
 * pinned date of 2025-03-07, so dated output such as the diagnosis report can be matched exactly.
 */
#include "native/app/sync_commands.h"

#include <gtest/gtest.h>

#include "native/store/test_home.h"
#include "native/sync/fake_calendar_store.h"

namespace kova {
namespace {

using testing_support::FakeCalendarStore;

class SyncCommands : public testing_support::TempHome {
 protected:
  // TempHome's setup runs first; root_changed is left empty, so these tests leave the watch hook
  // unset.
  void SetUp() override {
    TempHome::SetUp();
    store_ = std::make_shared<FakeCalendarStore>();
    register_sync_commands(
        registry_, store_,
        SyncHooks{.today = [] { return std::string("2025-03-07"); }, .root_changed = nullptr});
  }
  // Preparation failures, i.e. bad arguments, come back as the result's error without running
  // anything, so argument errors and run errors are checked the same way.
  CommandResult call(std::string_view name, std::string_view args) {
    auto prepared = registry_.prepare(name, args);
    if (!prepared) return std::unexpected(prepared.error());
    return prepared->run();
  }
  // The push of a note with these links, text and due.
  CommandResult push(const std::string& hint, const std::string& rid, const std::string& cid,
                     const std::string& due, const std::string& text = "Title\nbody") {
    Json note = {{"id", "n_1"}, {"text", text},      {"color", "p-yellow"},
                 {"due", due},  {"reminderId", rid}, {"calendarEventId", cid}};
    // An empty hint is sent as JSON null rather than as an empty string; the loop below relies on
    // this for its no-hint case.
    Json args = {{"note", note}, {"targetHint", hint.empty() ? Json() : Json(hint)}};
    return call("sync_push_note", args.dump());
  }
  Registry registry_;
  std::shared_ptr<FakeCalendarStore> store_;
};

// Each case must fail with the exact text the shell expects, naming the offending field and the
// command.
TEST_F(SyncCommands, MalformedArgumentsAnswerTheShellsExactTexts) {
  static const struct {
    const char* command;
    const char* args;
    const char* error;
  } kCases[] = {
      {"sync_push_note", "{}",
       "invalid args `note` for command `sync_push_note`: missing field `note`"},
      {"sync_push_note", R"({"note":{"id":"n_1","text":"x","color":"p-yellow"},"targetHint":5})",
       "invalid args `targetHint` for command `sync_push_note`: invalid type: integer `5`, "
       "expected a string"},
      {"sync_push_note", R"({"note":{"text":"x"}})",
       "invalid args `note` for command `sync_push_note`: missing field `id`"},
      {"sync_remove_external", R"({"calendarEventId":""})",
       "invalid args `reminderId` for command `sync_remove_external`: missing field `reminderId`"},
      {"sync_remove_external", R"({"reminderId":"","calendarEventId":null})",
       "invalid args `calendarEventId` for command `sync_remove_external`: invalid type: null, "
       "expected a string"},
      {"add_to_reminders", R"({"due":"2025-03-07"})",
       "invalid args `title` for command `add_to_reminders`: missing field `title`"},
      {"add_to_reminders", R"({"title":"x","body":true})",
       "invalid args `body` for command `add_to_reminders`: invalid type: boolean `true`, expected "
       "a string"},
      {"sync_set_calendars_root", "{}",
       "invalid args `root` for command `sync_set_calendars_root`: missing field `root`"},
  };
  for (const auto& c : kCases) {
    CommandResult r = call(c.command, c.args);
    ASSERT_FALSE(r) << c.command << " " << c.args;
    EXPECT_EQ(r.error(), c.error) << c.command << " " << c.args;
  }
  // No malformed call may reach the store: argument errors are all caught during preparation.
  EXPECT_TRUE(store_->calls.empty());
}

TEST_F(SyncCommands, PushGoesWhereTheHintSendsIt) {
  // Creating the containers first gives calendars[0], the KOVA calendar, which the event checks
  // below index into.
  ASSERT_TRUE(call("sync_ensure_containers", ""));
  store_->calls.clear();

  // Task with a linked event: the event goes, a task is made.
  store_->calendars[0].events.push_back({"e9", "old", "", "2025-03-01", "KOVA"});
  // The task push deletes the linked event e9 and creates the fake's first task, so the links come
  // back as r1 and an empty event id.
  CommandResult r = push("task", "", "e9", "2025-03-07");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->dump(), R"(["r1",""])");
  EXPECT_TRUE(store_->calendars[0].events.empty());
  EXPECT_EQ(store_->tasks.at(0).name, "Title");
  EXPECT_EQ(store_->tasks.at(0).body, "body");
  EXPECT_EQ(store_->tasks.at(0).due, "2025-03-07");

  // Calendar without a date: every link is removed.
  r = push("calendar", "r1", "", "");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dump(), R"(["",""])");
  EXPECT_TRUE(store_->tasks.empty());

  // Memo (or no hint) for a note linked to both: both go.
  ASSERT_TRUE(push("task", "", "", "2025-03-07"));
  ASSERT_TRUE(push("calendar", "", "", "2025-03-07"));
  // The memo round removes both linked items; the no-hint round then sees empty stores, pushes
  // with empty links, and must still answer empty links.
  for (const char* hint : {"memo", ""}) {
    r = push(hint, store_->tasks.empty() ? "" : store_->tasks[0].id,
             store_->calendars[0].events.empty() ? "" : store_->calendars[0].events[0].uid,
             "2025-03-07");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dump(), R"(["",""])") << hint;
  }
  EXPECT_TRUE(store_->tasks.empty());
  EXPECT_TRUE(store_->calendars[0].events.empty());
}

TEST_F(SyncCommands, CalendarPushRecreatesAVanishedEventAndFailsOnATimedDue) {
  ASSERT_TRUE(call("sync_ensure_containers", ""));
  // The linked event was deleted elsewhere: the update fails, a fresh event is made.
  CommandResult r = push("calendar", "", "gone", "2025-03-07");
  ASSERT_TRUE(r) << r.error();
  EXPECT_NE((*r)[1].get<std::string>(), "gone");
  EXPECT_EQ(store_->calendars[0].events.size(), 1u);

  // A due with a time is no day for an all-day event: both attempts fail.
  const std::string cid = (*r)[1];
  store_->calls.clear();
  r = push("calendar", "", cid, "2025-03-07T10:00");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid due");
  // The recorded calls trace the order: an update of the linked event, its deletion, then a create
  // with an empty id, both attempts rejected for the timed due.
  EXPECT_EQ(store_->calls, (std::vector<std::string>{"upsert_event " + cid, "delete_event " + cid,
                                                     "upsert_event "}));
}

TEST_F(SyncCommands, TitleAndBodyOfANoteText) {
  static const struct {
    const char* text;
    const char* title;
    const char* body;
  } kCases[] = {
      {"  \nsecond\r\nthird\n", "(無題)", "second\nthird"},
      {"", "(無題)", ""},
      {"  Buy milk \u3000\n", "Buy milk", ""},
      {"a\n\nc", "a", "\nc"},
  };
  for (const auto& c : kCases) {
    auto [title, body] = split_title_body(c.text);
    EXPECT_EQ(title, c.title) << c.text;
    EXPECT_EQ(body, c.body) << c.text;
  }
}

TEST_F(SyncCommands, PullSnapshotHasTheExactShape) {
  CommandResult r = call("sync_pull_external", "");
  ASSERT_TRUE(r);
  // With no list and no calendars, both arrays are empty and neither "incomplete" nor "unreadable"
  // appears.
  EXPECT_EQ(r->get<std::string>(), R"({"reminders":[],"events":[]})");

  store_->has_list = true;
  store_->tasks.push_back({"r1", "say \"hi\"\tnow", "b\x01", "", true});
  store_->calendars.push_back({"KOVA", {{"e1", "Dentist", "", "2025-03-07", "KOVA"}}});
  r = call("sync_pull_external", "");
  ASSERT_TRUE(r);
  EXPECT_EQ(
      r->get<std::string>(),
      R"({"reminders":[{"id":"r1","name":"say \"hi\"\tnow","body":"b\u0001","due":"","completed":true,"modified":""}],)"
      R"("events":[{"uid":"e1","summary":"Dentist","description":"","due":"2025-03-07","calendar_name":"KOVA"}]})");
}

TEST_F(SyncCommands, PartialOrRefusedReadsAreMarkedIncomplete) {
  store_->has_list = true;
  // One unreadable file marks only the reminders as incomplete and lists the file's message; the
  // empty events listing still counts as fully read.
  store_->unreadable_tasks = {"/x/a.ics: malformed iCalendar data"};
  CommandResult r = call("sync_pull_external", "");
  ASSERT_TRUE(r);
  EXPECT_EQ(
      r->get<std::string>(),
      R"({"reminders":[],"events":[],"incomplete":["reminders"],"unreadable":["/x/a.ics: malformed iCalendar data"]})");

  store_->unreadable_tasks.clear();
  // Refused access marks both lists incomplete.
  store_->granted = false;
  r = call("sync_pull_external", "");
  ASSERT_TRUE(r);
  EXPECT_NE(r->get<std::string>().find(R"("incomplete":["reminders","events"])"),
            std::string::npos);

  store_->granted = true;
  // A failing events listing names only events and passes the store's message through as the
  // unreadable entry.
  store_->fail["list_events"] = "root gone";
  r = call("sync_pull_external", "");
  ASSERT_TRUE(r);
  EXPECT_NE(r->get<std::string>().find(R"("incomplete":["events"],"unreadable":["root gone"])"),
            std::string::npos);
}

TEST_F(SyncCommands, ContainerCommandsReportFailures) {
  store_->fail["request_access"] = "denied";
  EXPECT_EQ(call("sync_ensure_containers", "").error(), "denied");
  store_->fail.clear();
  store_->fail["ensure_reminder_list"] = "no room";
  // Container failures are prefixed by what failed ("Reminders: ", "Calendar KOVA: "), while the
  // access failure passes through unchanged.
  EXPECT_EQ(call("sync_ensure_containers", "").error(), "Reminders: no room");
  store_->fail.clear();
  store_->fail["ensure_event_calendar"] = "no room";
  EXPECT_EQ(call("sync_ensure_containers", "").error(), "Calendar KOVA: no room");
  store_->fail.clear();
  ASSERT_TRUE(call("sync_ensure_containers", ""));

  // Removing a collection that cannot go is a failure the page must see.
  store_->fail["delete_event_calendar"] = "busy";
  // Deletion failures pass through with no prefix.
  EXPECT_EQ(call("sync_delete_calendar_containers", "").error(), "busy");
  store_->fail["delete_reminder_list"] = "busy";
  EXPECT_EQ(call("sync_delete_reminders_container", "").error(), "busy");
  store_->fail.clear();
  EXPECT_TRUE(call("sync_delete_calendar_containers", ""));
  // Successful removal empties the calendars and clears the reminder list flag.
  EXPECT_TRUE(store_->calendars.empty());
  EXPECT_TRUE(call("sync_delete_reminders_container", ""));
  EXPECT_FALSE(store_->has_list);
}

TEST_F(SyncCommands, WipeReportsWhatItCouldNotDelete) {
  ASSERT_TRUE(call("sync_ensure_containers", ""));
  ASSERT_TRUE(push("task", "", "", "2025-03-07"));
  ASSERT_TRUE(push("calendar", "", "", "2025-03-07"));
  // Only event deletion fails: the message counts the one event and gives the store's reason,
  // while the task is still deleted.
  store_->fail["delete_event"] = "read-only";
  CommandResult r = call("sync_wipe_external", "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "1 item(s) could not be deleted: read-only");
  EXPECT_TRUE(store_->tasks.empty());
  store_->fail.clear();
  // With deletion working again, the wipe succeeds and removes the event left behind by the failed
  // first wipe.
  EXPECT_TRUE(call("sync_wipe_external", ""));
  EXPECT_TRUE(store_->calendars[0].events.empty());
  EXPECT_TRUE(store_->has_list);  // the containers stay
}

TEST_F(SyncCommands, RemoveExternalIgnoresFailures) {
  store_->fail["delete_reminder"] = "x";
  // The injected failure is swallowed; the recorded calls show that an empty calendarEventId leads
  // to no event deletion at all.
  CommandResult r = call("sync_remove_external", R"({"reminderId":"r1","calendarEventId":""})");
  ASSERT_TRUE(r);
  EXPECT_EQ(store_->calls, std::vector<std::string>{"delete_reminder r1"});
}

TEST_F(SyncCommands, LegacyCalendarsMergeIntoKova) {
  store_->calendars.push_back({"KOVA - Red", {{"l1", "Red one", "d", "2025-03-07", "KOVA - Red"}}});
  store_->calendars.push_back(
      {"KOVA - Blue", {{"l2", "Blue one", "", "2025-03-08", "KOVA - Blue"}}});
  // Two legacy calendars holding one event each: both events move into a newly made KOVA calendar,
  // and the legacy calendars are gone afterwards.
  CommandResult r = call("sync_merge_legacy_calendars", "");
  ASSERT_TRUE(r) << r.error();
  // A title with no calendar left counts as removed, as the store answers it.
  EXPECT_EQ(r->dump(), "[2,5,0]");
  ASSERT_EQ(store_->calendars.size(), 1u);
  EXPECT_EQ(store_->calendars[0].title, "KOVA");
  EXPECT_EQ(store_->calendars[0].events.size(), 2u);
}

TEST_F(SyncCommands, DiagnoseReportsEachStepAndCleansUp) {
  CommandResult r = call("sync_diagnose_reminders", "");
  ASSERT_TRUE(r);
  const std::string report = r->get<std::string>();
  // rfind at position 0 is a prefix test: the report must begin with step 1.
  EXPECT_EQ(report.rfind("✅ 1. フォルダのアクセス権: Reminders=true Calendar=true\n", 0), 0u)
      << report;
  // Step 5 reads back the test item with the multi-line body and the pinned date as its due.
  EXPECT_NE(report.find("✅ 5. リストから取得: name=「[KOVA] 接続テスト」 "
                        "body=「本文の2行目\n本文の3行目」 due=2025-03-07\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("✅ 9. テスト Calendar イベント削除: OK\n"), std::string::npos);
  EXPECT_NE(report.find("🎉 全項目 OK"), std::string::npos);
  // Diagnosis removes its test task and test event afterwards.
  EXPECT_TRUE(store_->tasks.empty());
  EXPECT_TRUE(store_->calendars[0].events.empty());

  // With event creation failing, step 7 shows the store's message, step 8 is absent, and the
  // closing hint replaces the all-OK line.
  store_->fail["upsert_event"] = "disk full";
  const std::string failed = call("sync_diagnose_reminders", "")->get<std::string>();
  EXPECT_NE(failed.find("❌ 7. テスト Calendar イベント作成: disk full\n"), std::string::npos);
  EXPECT_EQ(failed.find("8. Calendar"), std::string::npos);
  EXPECT_NE(failed.find("⚠️  ❌ がある項目が真の原因です。多くの場合:"),
            std::string::npos);
}

}  // namespace
}  // namespace kova
