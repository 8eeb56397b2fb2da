// The reminder schedule as a pure function: which notes remind when, in several zones and
// across daylight-saving changes, and what is due after a late start or a wake from sleep.
#include "native/reminders/schedule.h"

#include <gtest/gtest.h>

#include <map>

namespace kova {
namespace {

// Falls back to the local zone so the remaining cases still run, while EXPECT_TRUE marks the test
// failed when the zone data lacks `id`.
LocalZone zone(const char* id) {
  auto z = LocalZone::named(id);
  EXPECT_TRUE(z) << "no zone data for " << id;
  return z ? *z : LocalZone::local();
}

// Sets `due` and `dueStart` to the same text; cases clear `due_start` to model a note that has
// only `due`.
Note dated(std::string id, std::string due, std::string start = "") {
  Note n;
  n.id = std::move(id);
  n.text = "note";
  n.due = due;
  n.due_start = due;
  n.start_time = std::move(start);
  return n;
}

// 2026-07-01T12:00:00Z and its neighbours, in seconds.
int64_t at(const char* iso) {
  // Reads the numbers of "YYYY-MM-DDTHH:MM" and turns them into an instant through the UTC zone,
  // so "1970-01-01T00:00" gives 0.
  int y, mo, d, h, mi;
  std::sscanf(iso, "%d-%d-%dT%d:%d", &y, &mo, &d, &h, &mi);
  return *zone("UTC").to_unix(y, mo, d, h, mi);
}

TEST(ReminderSchedule, MomentOfOneNote) {
  struct Case {
    const char* label;
    const char* zone;
    std::string scope;
    Note note;
    ReminderPrefs prefs;
    const char* want;  // UTC instant, "" for none
  };
  // A done task is never reminded of, even with a check box and a start time.
  Note done = dated("d", "2026-07-01", "10:00");
  done.done = true;
  done.has_checkbox = true;
  Note task = dated("t", "2026-07-01", "10:00");
  task.has_checkbox = true;
  // A period reminds on its first day; due_end plays no part in the moment.
  Note period = dated("p", "2026-07-01");
  period.due_end = "2026-07-05";
  Note legacy = dated("l", "2026-07-02");
  legacy.due_start = "";  // a file written before periods: only `due`
  // parse_clock rejects 25:00, and with no time in `due` the note falls back to the 09:00 morning
  // default.
  Note bad_start = dated("b", "2026-07-01", "25:00");
  const ReminderPrefs dflt;
  // lead15 keeps the 09:00 morning but adds a 15-minute lead; early moves the morning to 07:30 and
  // shows that notes with only a date ignore the lead.
  const ReminderPrefs lead15{true, 9 * 60, 15};
  const ReminderPrefs early{true, 7 * 60 + 30, 15};
  // Worked examples: Berlin is UTC+2 in summer and UTC+1 in winter, so 10:00 gives 08:00Z and
  // 09:00Z. Tokyo at UTC+9 gives 01:00Z, and 00:10 there minus 15 minutes is 23:55 the day before,
  // 14:55Z. The 07:30 morning in a Berlin summer is 05:30Z. New York at UTC-4 turns 09:00 into
  // 13:00Z, and on 2026-03-07, at UTC-5, into 14:00Z.
  const Case cases[] = {
      {"start time, summer Berlin", "Europe/Berlin", "sticky", dated("a", "2026-07-01", "10:00"),
       dflt, "2026-07-01T08:00:00Z"},
      {"start time, winter Berlin", "Europe/Berlin", "sticky", dated("a", "2026-01-15", "10:00"),
       dflt, "2026-01-15T09:00:00Z"},
      {"start time, Tokyo", "Asia/Tokyo", "workspace", dated("a", "2026-07-01", "10:00"), dflt,
       "2026-07-01T01:00:00Z"},
      {"lead time before the start", "Europe/Berlin", "sticky", dated("a", "2026-07-01", "10:00"),
       lead15, "2026-07-01T07:45:00Z"},
      {"lead before midnight reaches the day before", "Asia/Tokyo", "sticky",
       dated("a", "2026-07-01", "00:10"), lead15, "2026-06-30T14:55:00Z"},
      {"date only: the morning time, no lead", "Europe/Berlin", "sticky", dated("a", "2026-07-01"),
       early, "2026-07-01T05:30:00Z"},
      {"date only: default 09:00", "America/New_York", "sticky", dated("a", "2026-07-01"), dflt,
       "2026-07-01T13:00:00Z"},
      {"date with time in due", "Europe/Berlin", "sticky", dated("a", "2026-07-01T18:30"), dflt,
       "2026-07-01T16:30:00Z"},
      {"start time wins over the time in due", "Europe/Berlin", "sticky",
       dated("a", "2026-07-01T18:30", "08:00"), dflt, "2026-07-01T06:00:00Z"},
      {"period: its first day", "Europe/Berlin", "sticky", period, dflt, "2026-07-01T07:00:00Z"},
      {"due without dueStart", "Europe/Berlin", "sticky", legacy, dflt, "2026-07-02T07:00:00Z"},
      {"malformed start time: as if none", "Europe/Berlin", "sticky", bad_start, dflt,
       "2026-07-01T07:00:00Z"},
      {"task not done", "Europe/Berlin", "sticky", task, dflt, "2026-07-01T08:00:00Z"},
      // Daylight saving in Berlin: 2026-03-29 02:00 -> 03:00, 2026-10-25 03:00 -> 02:00.
      {"morning after spring forward", "Europe/Berlin", "sticky", dated("a", "2026-03-29"), dflt,
       "2026-03-29T07:00:00Z"},
      {"skipped 02:30 reads as 03:30", "Europe/Berlin", "sticky", dated("a", "2026-03-29", "02:30"),
       dflt, "2026-03-29T01:30:00Z"},
      {"twice-occurring 02:30: the first", "Europe/Berlin", "sticky",
       dated("a", "2026-10-25", "02:30"), dflt, "2026-10-25T00:30:00Z"},
      {"morning after fall back", "Europe/Berlin", "sticky", dated("a", "2026-10-25"), dflt,
       "2026-10-25T08:00:00Z"},
      {"New York, day of spring forward", "America/New_York", "sticky",
       dated("a", "2026-03-08", "09:00"), dflt, "2026-03-08T13:00:00Z"},
      {"New York, day before", "America/New_York", "sticky", dated("a", "2026-03-07", "09:00"),
       dflt, "2026-03-07T14:00:00Z"},
      {"done task", "Europe/Berlin", "sticky", done, dflt, ""},
      {"archive", "Europe/Berlin", "archive", dated("a", "2026-07-01", "10:00"), dflt, ""},
      {"trash", "Europe/Berlin", "trash", dated("a", "2026-07-01", "10:00"), dflt, ""},
      {"no date", "Europe/Berlin", "sticky", dated("a", ""), dflt, ""},
      {"time without a date", "Europe/Berlin", "sticky", dated("a", "", "10:00"), dflt, ""},
      {"impossible date", "Europe/Berlin", "sticky", dated("a", "2026-02-30"), dflt, ""},
      {"garbage date", "Europe/Berlin", "sticky", dated("a", "tomorrow"), dflt, ""},
      {"date with trailing junk", "Europe/Berlin", "sticky", dated("a", "2026-07-01x"), dflt, ""},
  };
  // Each case builds a ScopedNote from its scope and note and compares the formatted instant, or
  // "" when note_moment declines; the label names the failing case.
  for (const Case& c : cases) {
    auto m = note_moment({c.scope, c.note}, c.prefs, zone(c.zone));
    std::string got = m ? iso_from_unix(m->at) : "";
    EXPECT_EQ(got, c.want) << c.label;
  }
}

TEST(ReminderSchedule, SwitchedOffGivesNothingAndMomentsAreSorted) {
  std::vector<ScopedNote> notes = {
      {"sticky", dated("late", "2026-07-01", "18:00")},
      {"workspace", dated("early", "2026-07-01", "07:00")},
      {"archive", dated("gone", "2026-07-01", "08:00")},
  };
  auto utc = zone("UTC");
  // Default prefs have reminders on; the archived note is dropped and the other two come out by
  // time, not in input order.
  auto moments = reminder_moments(notes, {}, utc);
  ASSERT_EQ(moments.size(), 2u);
  EXPECT_EQ(moments[0], (Moment{at("2026-07-01T07:00"), "workspace", "early"}));
  EXPECT_EQ(moments[1], (Moment{at("2026-07-01T18:00"), "sticky", "late"}));
  // The same notes with `enabled` false give no moments at all.
  EXPECT_TRUE(reminder_moments(notes, {false, 9 * 60, 0}, utc).empty());
}

TEST(ReminderSchedule, DueNowAndNext) {
  std::vector<Moment> ms;
  // Six moments around noon of 2026-07-01; each id is its own time text, so the expected due lists
  // can name them directly.
  for (const char* t : {"2026-06-30T20:00", "2026-07-01T01:00", "2026-07-01T09:00",
                        "2026-07-01T12:00", "2026-07-01T12:01", "2026-07-02T08:00"}) {
    ms.push_back({at(t), "sticky", t});
  }
  struct Case {
    const char* label;
    const char* now;
    const char* handled;
    std::vector<std::string> due;
    const char* next;
  };
  // For the first case, handled 0 and now 12:00 give from 00:00, so 20:00 the evening before (16
  // hours old) is dropped. Waking at 23:00 with handled 10:00 gives from max(10:00, 11:00) =
  // 11:00, which keeps 12:00 and 12:01. After the long sleep, from is 07:00 on 2026-07-02, leaving
  // only 08:00, and nothing later means no `next`. A clock set back before `handled` makes nothing
  // due, while `next` is still the first moment after now.
  const Case cases[] = {
      {"nothing handled: the last 12 h only",
       "2026-07-01T12:00",
       "1970-01-01T00:00",
       {"2026-07-01T01:00", "2026-07-01T09:00", "2026-07-01T12:00"},
       "2026-07-01T12:01"},
      {"handled up to 09:00: the one at now",
       "2026-07-01T12:00",
       "2026-07-01T09:00",
       {"2026-07-01T12:00"},
       "2026-07-01T12:01"},
      {"all handled", "2026-07-01T12:00", "2026-07-01T12:00", {}, "2026-07-01T12:01"},
      {"wake in the evening: what fell due while asleep",
       "2026-07-01T23:00",
       "2026-07-01T10:00",
       {"2026-07-01T12:00", "2026-07-01T12:01"},
       "2026-07-02T08:00"},
      {"long sleep: older than 12 h is dropped",
       "2026-07-02T19:00",
       "2026-07-01T09:00",
       {"2026-07-02T08:00"},
       ""},
      {"a clock set back: nothing again, the next ahead",
       "2026-06-30T19:00",
       "2026-07-01T12:00",
       {},
       "2026-06-30T20:00"},
  };
  for (const Case& c : cases) {
    auto plan = plan_reminders(ms, at(c.now), at(c.handled));
    std::vector<std::string> due;
    for (const Moment& m : plan.due) due.push_back(m.id);
    EXPECT_EQ(due, c.due) << c.label;
    // An empty `next` text means no next moment; otherwise seconds and the UTC mark are appended
    // to match the formatted instant.
    EXPECT_EQ(plan.next ? iso_from_unix(*plan.next) : "",
              *c.next ? std::string(c.next) + ":00Z" : "")
        << c.label;
  }
}

TEST(ReminderSchedule, NoticesOnePerNoteOrOneGroupAboveThree) {
  std::map<std::string, Note> notes;
  std::vector<Moment> due;
  // Four notes all due at 09:00, one more than kMaxSingleNotices.
  for (int i = 1; i <= 4; ++i) {
    std::string id = "n" + std::to_string(i);
    notes[id] = dated(id, "2026-07-01");
    notes[id].text = "Note " + std::to_string(i);
    due.push_back({at("2026-07-01T09:00"), "sticky", id});
  }
  // Looks a moment up by id in the map; a note erased from it yields nullptr, and notices_for
  // leaves that moment out.
  auto find = [&](const Moment& m) -> const Note* {
    auto it = notes.find(m.id);
    return it == notes.end() ? nullptr : &it->second;
  };
  NoticeTexts texts;
  auto four = notices_for(due, find, texts);
  ASSERT_EQ(four.size(), 1u);
  EXPECT_EQ(four[0].title, "4 notes are due");
  EXPECT_EQ(four[0].body, "• Note 1\n• Note 2\n• Note 3\n• Note 4");
  EXPECT_EQ(four[0].group_size, 4u);

  // One of the four has gone meanwhile: three single notices.
  notes.erase("n2");
  auto three = notices_for(due, find, texts);
  ASSERT_EQ(three.size(), 3u);
  // With n2 gone the order of `due` is kept, so the second notice belongs to n3 and is a single
  // one, with group_size 0.
  EXPECT_EQ(three[1].title, "Note 3");
  EXPECT_EQ(three[1].note.id, "n3");
  EXPECT_EQ(three[1].group_size, 0u);

  // A group text in another language; only the {n} placeholder is replaced.
  texts.group = "{n} 件の付箋が期日です";
  // Restoring a fourth note brings the count back to four, which again makes one group notice.
  notes["n2"] = notes["n1"];
  EXPECT_EQ(notices_for(due, find, texts)[0].title, "4 件の付箋が期日です");
}

TEST(ReminderSchedule, NoticeText) {
  struct Case {
    const char* label;
    std::string text;
    bool checkbox;
    std::string title, body;
  };
  // One line of 300 characters, longer than the default body limit of 180.
  const std::string long_line(300, 'x');
  // The last case puts a three-byte code point at character 180 and another after it: the first
  // fits, and the cut falls before the second.
  const Case cases[] = {
      {"first line title, rest body", "Buy milk\n\nat the corner shop\nbefore 6", true, "Buy milk",
       "at the corner shop\nbefore 6"},
      {"markdown marks dropped", "## ==Call== Anna\n- [ ] bring the keys", false, "Call Anna",
       "bring the keys"},
      {"leading blank lines", "\n\n  Dentist  \n", false, "Dentist", ""},
      {"empty note", "", false, "(empty)", ""},
      {"long body shortened", "t\n" + long_line, false, "t", std::string(180, 'x') + "…"},
      {"cut between code points", "t\n" + std::string(179, 'a') + "日本", false, "t",
       std::string(179, 'a') + "日…"},
  };
  for (const Case& c : cases) {
    Note n = dated("a", "2026-07-01");
    n.text = c.text;
    n.has_checkbox = c.checkbox;
    n.color = "post-red";
    // Empty braces give the default NoticeTexts, so an empty note reads "(empty)"; with scope
    // sticky and an unfinished note, can_mark_done follows the check box.
    Notice out = notice_for_note(n, {1, "sticky", "a"}, {});
    EXPECT_EQ(out.title, c.title) << c.label;
    EXPECT_EQ(out.body, c.body) << c.label;
    EXPECT_EQ(out.can_mark_done, c.checkbox) << c.label;
    EXPECT_EQ(out.color, "post-red") << c.label;
  }
  // The same task on the board (workspace) cannot be marked done from a notice, only on the strip.
  Note board_task = dated("b", "2026-07-01");
  board_task.has_checkbox = true;
  EXPECT_FALSE(notice_for_note(board_task, {1, "workspace", "b"}, {}).can_mark_done);
  EXPECT_TRUE(notice_for_note(board_task, {1, "sticky", "b"}, {}).can_mark_done);
}

}  // namespace
}  // namespace kova
