/*
 * Turns notes into reminder instants and notification texts. LocalZone wraps a shared GLib time
 * zone and converts a local date and clock time to seconds since 1970. note_moment parses a note's
 * date and times, picks the clock time and lead, and asks the zone for the instant.
 * reminder_moments collects and sorts these, and plan_reminders splits them into what is due now
 * and the next future one. notice_for_note and group_notice turn due notes into titles and bodies
 * without Markdown marks, cut at code points.
 */
#include "native/reminders/schedule.h"

#include <glib.h>

#include <algorithm>
#include <charconv>

namespace kova {

// ---- time zone ----------------------------------------------------------------------------

struct LocalZone::Impl {
  // The constructor takes over one reference from the GLib creator and the destructor drops it, so
  // copying is deleted and sharing goes through the shared_ptr in LocalZone.
  GTimeZone* tz;
  explicit Impl(GTimeZone* t) : tz(t) {}
  ~Impl() { g_time_zone_unref(tz); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Seconds east of UTC in force at the UTC instant `utc`; an instant the zone data has no
  // interval for counts as offset 0.
  int64_t offset_at(int64_t utc) const {
    int interval = g_time_zone_find_interval(tz, G_TIME_TYPE_UNIVERSAL, utc);
    return interval < 0 ? 0 : g_time_zone_get_offset(tz, interval);
  }
};

LocalZone::LocalZone(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
LocalZone::~LocalZone() = default;
LocalZone::LocalZone(const LocalZone&) = default;
LocalZone& LocalZone::operator=(const LocalZone&) = default;

LocalZone LocalZone::local() { return LocalZone(std::make_shared<Impl>(g_time_zone_new_local())); }

// g_time_zone_new_identifier returns null for an identifier it cannot load, which becomes nullopt
// here.
std::optional<LocalZone> LocalZone::named(const std::string& id) {
  GTimeZone* tz = g_time_zone_new_identifier(id.c_str());
  if (!tz) return std::nullopt;
  return LocalZone(std::make_shared<Impl>(tz));
}

namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Callers check 1 <= m <= 12 first; kDays is indexed from January.
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Counting years from March moves the leap day to the end of the year, so January and February
  // belong to the previous year. Traced for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306,
  // doe 135080, and 4*146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Floor division for negative years, so each 400-year era starts on a multiple of 400.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

std::optional<int64_t> LocalZone::to_unix(int year, int month, int day, int hour,
                                          int minute) const {
  // Checked before any arithmetic, so days_in_month indexes within range and 2026-02-30 gives
  // nullopt.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  // The clock time read as if it were UTC; the zone's offset on either side of it gives at
  // most two candidates (a daylight-saving change lies between them at most once a day).
  const int64_t naive = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60;
  // Traced in Berlin on 2026-03-29 at 02:30: before is 01:30Z with the winter offset and after is
  // 00:30Z with the summer one; neither maps back to 02:30, so 01:30Z (03:30 summer time) is
  // returned. On 2026-10-25 both 00:30Z and 01:30Z map back to 02:30 and the smaller, 00:30Z,
  // wins.
  const int64_t before = naive - impl_->offset_at(naive - 86400);
  const int64_t after = naive - impl_->offset_at(naive + 86400);
  const bool before_ok = before + impl_->offset_at(before) == naive;
  const bool after_ok = after + impl_->offset_at(after) == naive;
  if (before_ok && after_ok) return std::min(before, after);  // twice: the first one
  if (before_ok) return before;
  if (after_ok) return after;
  return before;  // skipped: the same clock time on the far side of the change
}

// ---- moments ------------------------------------------------------------------------------

namespace {

// The whole of `s` must be a base-10 int; trailing characters, such as the x in "01x", give
// nullopt.
std::optional<int> parse_int(std::string_view s) {
  int v = 0;
  if (s.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

struct Date {
  int y, m, d;
};

// "YYYY-MM-DD", optionally followed by "THH:MM" (returned in `clock`).
std::optional<Date> parse_due(std::string_view s, std::optional<int>& clock) {
  // Reset first so that a failed parse never leaves a clock from an earlier call.
  clock.reset();
  // Only the separators are checked here; parse_int checks the digits, and whether the date exists
  // is left to to_unix.
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  auto y = parse_int(s.substr(0, 4)), m = parse_int(s.substr(5, 2)), d = parse_int(s.substr(8, 2));
  if (!y || !m || !d) return std::nullopt;
  if (s.size() > 10) {
    if (s[10] != 'T') return std::nullopt;
    clock = parse_clock(s.substr(11, 5));
    // Accepted lengths are 16, for "YYYY-MM-DDTHH:MM", and 19 with a colon after the minutes; a
    // shorter tail makes the substring shorter than five, so parse_clock fails.
    if (!clock || (s.size() != 16 && !(s.size() == 19 && s[16] == ':'))) return std::nullopt;
  }
  return Date{*y, *m, *d};
}

}  // namespace

std::optional<int> parse_clock(std::string_view s) {
  if (s.size() != 5 || s[2] != ':') return std::nullopt;
  auto h = parse_int(s.substr(0, 2)), m = parse_int(s.substr(3, 2));
  if (!h || !m || *h < 0 || *h > 23 || *m < 0 || *m > 59) return std::nullopt;
  // Example: "09:30" gives 9*60 + 30 = 570.
  return *h * 60 + *m;
}

std::optional<Moment> note_moment(const ScopedNote& sn, const ReminderPrefs& prefs,
                                  const LocalZone& zone) {
  const Note& n = sn.note;
  // Archive, trash and any other scope are never reminded of.
  if (sn.scope != "sticky" && sn.scope != "workspace") return std::nullopt;
  if (n.done) return std::nullopt;
  std::optional<int> due_clock;
  // dueStart, when set, is the first day of a period; notes without it only have `due`.
  auto date = parse_due(n.due_start.empty() ? n.due : n.due_start, due_clock);
  if (!date) return std::nullopt;
  std::optional<int> start = n.start_time.empty() ? due_clock : parse_clock(n.start_time);
  // A malformed start time falls back to the time in `due` (or to none) instead of dropping the
  // note.
  if (!n.start_time.empty() && !start) start = due_clock;  // a malformed start time: as if none
  // A note with a date but no time uses the morning preference, clamped into 00:00..23:59, and
  // gets no lead.
  const int minute = start ? *start : std::clamp(prefs.morning_min, 0, 24 * 60 - 1);
  auto at = zone.to_unix(date->y, date->m, date->d, minute / 60, minute % 60);
  if (!at) return std::nullopt;
  // Only timed notes get the lead, clamped to 0..kMaxLeadMin minutes. Example: 10:00 in Berlin
  // summer is 08:00Z, and a 15-minute lead subtracts 900 s, giving 07:45Z.
  if (start) *at -= int64_t{std::clamp(prefs.lead_min, 0, kMaxLeadMin)} * 60;
  return Moment{*at, sn.scope, n.id};
}

std::vector<Moment> reminder_moments(const std::vector<ScopedNote>& notes,
                                     const ReminderPrefs& prefs, const LocalZone& zone) {
  std::vector<Moment> out;
  if (!prefs.enabled) return out;
  for (const ScopedNote& n : notes) {
    if (auto m = note_moment(n, prefs, zone)) out.push_back(std::move(*m));
  }
  // Equal instants are ordered by id.
  std::sort(out.begin(), out.end(), [](const Moment& a, const Moment& b) {
    return a.at != b.at ? a.at < b.at : a.id < b.id;
  });
  return out;
}

ReminderPlan plan_reminders(const std::vector<Moment>& moments, int64_t now, int64_t handled) {
  ReminderPlan plan;
  // A moment is due when from < at <= now, so the `handled` instant itself is excluded, and so is
  // anything older than 12 hours. Example: now 12:00 and handled 0 give from 00:00, so 01:00,
  // 09:00 and 12:00 are due but 20:00 the day before is not.
  const int64_t from = std::max(handled, now - kMissedWindowSec);
  for (const Moment& m : moments) {
    if (m.at > now) {
      // The minimum is taken here, so the result does not depend on the input being sorted.
      if (!plan.next || m.at < *plan.next) plan.next = m.at;
    } else if (m.at > from) {
      plan.due.push_back(m);
    }
  }
  return plan;
}

// ---- notices ------------------------------------------------------------------------------

namespace {

std::string_view trim(std::string_view s) {
  // Only spaces, tabs and carriage returns are trimmed; other whitespace is kept.
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// One line without its Markdown marks: headings, list bullets, check boxes, quotes and the
// ==highlight== notation.
std::string plain_line(std::string_view line) {
  line = trim(line);
  while (!line.empty() && (line.front() == '#' || line.front() == '>')) line = trim(line.substr(1));
  // The check-box forms come before "- " and "* " so that their box is stripped too; only the
  // first match is removed.
  for (std::string_view bullet : {"- [ ] ", "- [x] ", "- [X] ", "* [ ] ", "- ", "* ", "+ "}) {
    if (line.starts_with(bullet)) {
      line = trim(line.substr(bullet.size()));
      break;
    }
  }
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    // Every "==" pair is dropped wherever it appears, matched or not; "==Call== Anna" becomes
    // "Call Anna".
    if (line.compare(i, 2, "==") == 0) {
      ++i;
      continue;
    }
    out.push_back(line[i]);
  }
  return out;
}

// At most `max` characters (code points), cut at a code point and marked with "…".
std::string shorten(const std::string& s, size_t max) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 code point and are not counted.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // This is reached at the lead byte of code point max+1, so the cut never splits a code point;
    // a string of exactly `max` code points is returned whole.
    if (count == max) return s.substr(0, i) + "…";
    ++count;
  }
  return s;
}

}  // namespace

Notice notice_for_note(const Note& note, const Moment& at, const NoticeTexts& texts,
                       size_t max_body) {
  Notice out;
  out.note = at;
  out.color = note.color;
  // The board keeps its own copy of its notes and does not yet take a file changed behind it,
  // so only strip tasks (the strip is told) can be marked done from a notification.
  out.can_mark_done = note.has_checkbox && !note.done && at.scope == "sticky";
  // Lines that are blank, or empty once their marks are gone, are skipped; the first remaining
  // line is the title and the others form the body, one per line.
  std::string_view rest = note.text;
  std::string body;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string line = plain_line(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (line.empty()) continue;
    if (out.title.empty()) {
      out.title = shorten(line, 80);
    } else {
      if (!body.empty()) body += "\n";
      body += line;
    }
  }
  // Used when every line was empty.
  if (out.title.empty()) out.title = texts.empty;
  out.body = shorten(body, max_body);
  return out;
}

Notice group_notice(const std::vector<const Note*>& notes, const NoticeTexts& texts) {
  Notice out;
  out.group_size = notes.size();
  out.title = texts.group;
  // Only the first "{n}" is replaced.
  if (size_t at = out.title.find("{n}"); at != std::string::npos) {
    out.title.replace(at, 3, std::to_string(notes.size()));
  }
  std::string body;
  for (const Note* n : notes) {
    // Only the title of each note is used, so an empty Moment is enough.
    Notice one = notice_for_note(*n, Moment{}, texts);
    if (!body.empty()) body += "\n";
    body += "• " + one.title;
  }
  // The group body has its own limit of 400 code points.
  out.body = shorten(body, 400);
  return out;
}

}  // namespace kova
