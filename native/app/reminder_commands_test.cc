// `set_reminder_prefs` as the browser-hosted mode has it (no service): what the page sends is
// kept in reminders.json, a malformed argument changes nothing, and the kept file reads back
// (an unreadable one as the defaults).
#include "native/app/reminder_commands.h"

#include <gtest/gtest.h>

#include "native/reminders/prefs.h"
#include "native/store/test_home.h"

namespace kova {
namespace {

using ReminderCommands = testing_support::TempHome;

TEST_F(ReminderCommands, KeepsWhatThePageSendsAndRefusesWhatIsMalformed) {
  Registry reg;
  // With no service the command takes the state-file path, so each result can be checked by
  // loading reminder_state_path().
  register_reminder_commands(reg, nullptr);
  EXPECT_EQ(reg.run_on("set_reminder_prefs"), RunOn::Main);

  // The texts object mixes strings with a number, to show that a non-string entry does not replace
  // a stored text.
  Json good = {{"enabled", false},
               {"morning", "07:30"},
               {"leadMin", 15u},
               {"texts", {{"open", "開く"}, {"group", "{n} 件の付箋が期日です"}, {"done", 3}}}};
  auto r = reg.call("set_reminder_prefs", good);
  ASSERT_TRUE(r) << r.error();
  ReminderState want;
  // Morning is kept as minutes after midnight: "07:30" becomes 7 × 60 + 30 = 450.
  want.prefs = {false, 7 * 60 + 30, 15};
  want.texts.open = "開く";
  want.texts.group = "{n} 件の付箋が期日です";  // "done" was no text: kept as it was
  EXPECT_EQ(load_reminder_state(reminder_state_path()), want);

  struct Case {
    const char* label;
    Json args;
    const char* error;
  };
  // The cases fail at different layers. A missing enabled and a negative leadMin fail at argument
  // decoding, while 25:00 and 1441 fail at the preference checks, whose messages carry no "invalid
  // args" prefix; so errors are matched by substring.
  const Case cases[] = {
      {"no enabled",
       {{"morning", "07:30"}, {"leadMin", 0u}},
       "invalid args `enabled` for command `set_reminder_prefs`"},
      {"morning not a time",
       {{"enabled", true}, {"morning", "25:00"}, {"leadMin", 0u}},
       "`morning`: a time HH:MM"},
      {"lead time too long",
       {{"enabled", true}, {"morning", "07:30"}, {"leadMin", 1441u}},
       "`leadMin`: whole minutes from 0 to 1440"},
      {"lead time negative",
       {{"enabled", true}, {"morning", "07:30"}, {"leadMin", -5}},
       "invalid args `leadMin` for command `set_reminder_prefs`"},
  };
  for (const Case& c : cases) {
    auto bad = reg.call("set_reminder_prefs", c.args);
    ASSERT_FALSE(bad) << c.label;
    EXPECT_NE(bad.error().find(c.error), std::string::npos) << c.label << ": " << bad.error();
    // After each refused call the file still holds the first good preferences.
    EXPECT_EQ(load_reminder_state(reminder_state_path()), want) << c.label;
  }
}

TEST_F(ReminderCommands, KeptStateReadsBackAndBrokenFilesReadAsDefaults) {
  auto path = home_ / "reminders.json";
  ReminderState s;
  s.prefs = {true, 6 * 60 + 5, 30};
  s.texts.snooze = "Dans 10 min";
  s.handled = 1893456000;
  s.snoozes = {{1893456600, {1893456000, "sticky", "n_a"}},
               {1893457000, {1893456300, "workspace", "n_b"}}};
  // A full round trip: preferences, one text, the handled time and two snoozes read back equal.
  ASSERT_TRUE(save_reminder_state(path, s));
  EXPECT_EQ(load_reminder_state(path), s);

  // A malformed snooze is dropped alone.
  write(path, R"({"enabled": true, "morning": "09:00", "leadMin": 0, "snoozes": [
    {"until": 20, "at": 10, "scope": "sticky", "id": "n_a"}, {"until": "soon", "at": 10,
    "scope": "sticky", "id": "n_b"}, 7, {"until": 30, "at": 10, "scope": "sticky"}]})");
  // Of four snoozes only the first survives: the second has a string until, the third is no
  // object, and the fourth lacks id.
  EXPECT_EQ(load_reminder_state(path).snoozes, (std::vector<Snooze>{{20, {10, "sticky", "n_a"}}}));

  // Each broken file yields default preferences and texts. The cases cover an empty file, text
  // that is not JSON, JSON that is not an object, a wrongly typed field, and a one-digit hour.
  for (const char* text : {"", "not json", "[1]", R"({"enabled": "yes", "handled": 5})",
                           R"({"enabled": true, "morning": "9:00", "leadMin": 0})"}) {
    write(path, text);
    ReminderState got = load_reminder_state(path);
    EXPECT_EQ(got.prefs, ReminderPrefs{}) << text;
    EXPECT_EQ(got.texts, NoticeTexts{}) << text;
  }
  // A missing file reads as the whole default state.
  EXPECT_EQ(load_reminder_state(home_ / "missing.json"), ReminderState{});
}

}  // namespace
}  // namespace kova
