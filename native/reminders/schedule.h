// When to remind of which note: a pure function of the notes, the clock and the reminder
// preferences, with the local time zone handed in so that tests can name any zone.
//
//   note with a start time    -> its date at that time, minus the lead time
//   note with a dated time    -> ("due" is "YYYY-MM-DDTHH:MM") the same, at that time
//   note with a date only     -> its first day at the morning time (no lead)
//   done, undated, archive, trash, malformed dates -> never
//
// Reminding works on wall-clock seconds since 1970. The service remembers up to which instant
// it has reminded (`handled`); everything after it and at most 12 hours old is due now, so a
// late start or a wake from sleep reminds once of what was missed and never of older things.
// More than three due at once are grouped into one notice.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/store/note.h"

namespace kova {

struct ReminderPrefs {
  bool enabled = true;
  int morning_min = 9 * 60;  // minutes after midnight for notes with a date only
  int lead_min = 0;          // minutes before a start time
  bool operator==(const ReminderPrefs&) const = default;
};

// The longest lead time offered; longer values are clamped to it.
inline constexpr int kMaxLeadMin = 24 * 60;
// How far back a missed moment is still reminded of.
inline constexpr int64_t kMissedWindowSec = 12 * 60 * 60;
// More than this many due at once make one grouped notice.
inline constexpr size_t kMaxSingleNotices = 3;

// A time zone, for turning a local date and time into an instant. Backed by the system's
// zone data; `local()` follows the TZ variable and /etc/localtime.
class LocalZone {
 public:
  static LocalZone local();
  // An IANA identifier such as "Europe/Berlin"; nullopt when the zone data has no such zone.
  static std::optional<LocalZone> named(const std::string& id);
  ~LocalZone();
  LocalZone(const LocalZone&);
  LocalZone& operator=(const LocalZone&);

  // The instant of a local wall-clock time. A time skipped by a daylight-saving change reads
  // as the same clock time after the change (02:30 becomes 03:30 when 02:00 jumps to 03:00); a
  // time that occurs twice reads as its first occurrence. Nullopt for an impossible date.
  std::optional<int64_t> to_unix(int year, int month, int day, int hour, int minute) const;

 private:
  struct Impl;
  explicit LocalZone(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

struct ScopedNote {
  std::string scope;  // "sticky", "workspace", "archive" or "trash"
  Note note;
};

struct Moment {
  int64_t at = 0;  // seconds since 1970
  std::string scope;
  std::string id;
  bool operator==(const Moment&) const = default;
};

// "HH:MM" -> minutes after midnight, nullopt when malformed.
std::optional<int> parse_clock(std::string_view text);

// The moment of one note, or nullopt when it is not reminded of.
std::optional<Moment> note_moment(const ScopedNote& note, const ReminderPrefs& prefs,
                                  const LocalZone& zone);
// Every moment of the notes (none when reminders are off), sorted by time, then id.
std::vector<Moment> reminder_moments(const std::vector<ScopedNote>& notes,
                                     const ReminderPrefs& prefs, const LocalZone& zone);

struct ReminderPlan {
  std::vector<Moment> due;      // remind now: after `handled`, at most 12 h old, not after now
  std::optional<int64_t> next;  // the first moment after now, for the timer
};

ReminderPlan plan_reminders(const std::vector<Moment>& moments, int64_t now, int64_t handled);

// What one notification says. A group names no note; `note` is empty for it.
struct Notice {
  std::string title;
  std::string body;
  std::string color;  // the note's colour key; empty for a group
  Moment note;
  bool can_mark_done = false;  // a strip task with a check box
  size_t group_size = 0;       // 0 for one note, else how many are due
};

// Texts the user's language gives the native side (the pages hold the dictionaries).
struct NoticeTexts {
  std::string open = "Open";
  std::string done = "Done";
  std::string snooze = "Snooze 10 min";
  std::string group = "{n} notes are due";  // {n} is replaced by the count
  std::string empty = "(empty)";
  bool operator==(const NoticeTexts&) const = default;
};

// The notices for the due moments: one each, or one group when more than three. `find`
// gives the note of a moment (nullptr when it has gone).
template <typename Find>
std::vector<Notice> notices_for(const std::vector<Moment>& due, Find&& find,
                                const NoticeTexts& texts);

// A note's text as a notification: the first non-empty line (without Markdown heading, list
// and highlight marks) as the title, the rest joined and shortened to `max_body` characters.
Notice notice_for_note(const Note& note, const Moment& at, const NoticeTexts& texts,
                       size_t max_body = 180);
Notice group_notice(const std::vector<const Note*>& notes, const NoticeTexts& texts);

template <typename Find>
std::vector<Notice> notices_for(const std::vector<Moment>& due, Find&& find,
                                const NoticeTexts& texts) {
  std::vector<std::pair<const Moment*, const Note*>> found;
  for (const Moment& m : due) {
    if (const Note* n = find(m)) found.emplace_back(&m, n);
  }
  std::vector<Notice> out;
  if (found.size() > kMaxSingleNotices) {
    std::vector<const Note*> notes;
    for (auto& [m, n] : found) notes.push_back(n);
    out.push_back(group_notice(notes, texts));
    return out;
  }
  for (auto& [m, n] : found) out.push_back(notice_for_note(*n, *m, texts));
  return out;
}

}  // namespace kova
