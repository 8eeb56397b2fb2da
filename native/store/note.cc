/*
 * Converts notes between a Markdown file form and JSON objects. The file form has a front-matter
 * block of key: value lines followed by the body. render_md and parse_md are the file pair, and
 * check_front_matter guards the single-line fields before writing; note_to_json and note_from_json
 * are the JSON pair. Numbers go out through format_number and come back through parse_float and
 * parse_u32, so a written tilt or position reads back as the same double. iso_from_unix and
 * now_iso produce UTC stamps of the form YYYY-MM-DDTHH:MM:SSZ.
 */
#include "native/store/note.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "native/base/clock.h"
#include "native/base/json.h"
#include "native/base/text.h"

namespace kova {

namespace {

// Lowers the ASCII letters of `a` only and compares with `b` as given; every call here passes a
// lower-case literal as `b`.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal floating point: optional sign, digits with an optional fraction, an optional
// exponent; or inf / infinity / nan in any case. No hex, no surrounding space.
std::optional<double> parse_float(std::string_view s) {
  // Example: "-1.5e3" passes the shape check and gives -1500, while "0x10", " 1", "1e" and "." are
  // all rejected.
  if (s.empty()) return std::nullopt;
  bool negative = false;
  size_t i = 0;
  // The sign is taken off here so that "+inf" and "-infinity" reach the word checks; the numeric
  // path reads '-' again itself.
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  std::string_view r = s.substr(i);
  if (iequals(r, "inf") || iequals(r, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (iequals(r, "nan")) return std::numeric_limits<double>::quiet_NaN();

  // Validate the shape first so that from_chars' extensions (hex, nan(...)) stay out.
  size_t k = 0, int_digits = 0, frac_digits = 0;
  while (k < r.size() && is_digit(r[k])) ++k, ++int_digits;
  // Digits are needed on only one side of the point, so "5." and ".5" both pass.
  if (k < r.size() && r[k] == '.') {
    ++k;
    while (k < r.size() && is_digit(r[k])) ++k, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  size_t mantissa_end = k;
  long long exponent = 0;
  if (k < r.size() && (r[k] == 'e' || r[k] == 'E')) {
    ++k;
    bool exp_neg = false;
    if (k < r.size() && (r[k] == '+' || r[k] == '-')) exp_neg = r[k++] == '-';
    size_t exp_digits = 0;
    while (k < r.size() && is_digit(r[k])) {
      // Once the exponent reaches 100000, further digits stop adding to it, so a long exponent
      // cannot overflow; a value that large already saturates below.
      if (exponent < 100000) exponent = exponent * 10 + (r[k] - '0');
      ++k, ++exp_digits;
    }
    if (exp_digits == 0) return std::nullopt;
    if (exp_neg) exponent = -exponent;
  }
  if (k != r.size()) return std::nullopt;

  const char* begin = negative ? s.data() : r.data();  // from_chars takes '-' but not '+'
  double value = 0;
  auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), value);
  // Success needs the whole text consumed. Any failure other than out of range rejects the text.
  if (ec == std::errc() && ptr == s.data() + s.size()) return value;
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  // Too large or too small for a double: saturate to infinity or zero.
  long long magnitude = exponent;
  std::string_view mantissa = r.substr(0, mantissa_end);
  size_t first = mantissa.find_first_not_of("0.");
  size_t dot = mantissa.find('.');
  if (dot == std::string_view::npos) dot = mantissa.size();
  if (first != std::string_view::npos) {
    magnitude += first < dot ? static_cast<long long>(dot - first)
                             : -static_cast<long long>(first - dot - 1);
  }
  // A magnitude of zero or less means the value underflowed, giving a zero that keeps the sign.
  double out = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -out : out;
}

// Unsigned 32-bit decimal, optional leading '+'.
std::optional<uint32_t> parse_u32(std::string_view s) {
  // Example: "+42" gives 42; "4294967296" is rejected as soon as the running value passes
  // UINT32_MAX; "-1" and "" fail.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (!is_digit(c)) return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Accumulating in 64 bits and checking after each digit keeps the check itself from
    // overflowing.
    if (v > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

void add_line(std::string& out, std::string_view key, std::string_view value) {
  out.append(key);
  out.append(": ");
  out.append(value);
  out.push_back('\n');
}

}  // namespace

// NaN and the infinities are written as words that parse_float reads back; finite values are
// written in full decimals.
std::string format_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Fixed notation without a precision is the shortest round-trip digits, never an exponent.
  char buf[400];
  // Example: 0.5 gives "0.5", 3.0 gives "3", and 1e21 gives a 1 followed by 21 zeros.
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";  // cannot happen: 400 bytes hold any fixed double
  return std::string(buf, ptr);
}

std::string render_md(const Note& n) {
  std::string out;
  out.reserve(192 + n.text.size() + n.id.size());
  // The due line takes due_start when it is set, and due otherwise.
  const std::string& due = n.due_start.empty() ? n.due : n.due_start;
  out.append("---\n");
  add_line(out, "id", n.id);
  add_line(out, "color", n.color);
  // x and y are written together or not at all, matching parse_md, which needs both.
  if (n.free_pos) {
    add_line(out, "x", format_number(n.free_pos->x));
    add_line(out, "y", format_number(n.free_pos->y));
  }
  add_line(out, "tilt", format_number(n.tilt));
  if (n.height) add_line(out, "height", std::to_string(*n.height));
  add_line(out, "checkbox", n.has_checkbox ? "true" : "false");
  add_line(out, "done", n.done ? "true" : "false");
  // Empty optional fields are left out entirely, and parse_md then gives them empty strings.
  if (!due.empty()) add_line(out, "due", due);
  if (!n.due_start.empty()) add_line(out, "dueStart", n.due_start);
  if (!n.due_end.empty()) add_line(out, "dueEnd", n.due_end);
  // Flags that default to false are written only when they are true.
  if (n.due_deadline) out.append("dueDeadline: true\n");
  if (!n.start_time.empty()) add_line(out, "startTime", n.start_time);
  if (n.duration_min != 0) add_line(out, "durationMin", std::to_string(n.duration_min));
  if (!n.created.empty()) add_line(out, "created", n.created);
  if (!n.updated.empty()) add_line(out, "updated", n.updated);
  if (!n.reminder_id.empty()) add_line(out, "reminderId", n.reminder_id);
  if (!n.calendar_event_id.empty()) add_line(out, "calendarEventId", n.calendar_event_id);
  if (!n.last_synced_at.empty()) add_line(out, "lastSyncedAt", n.last_synced_at);
  if (!n.project.empty()) add_line(out, "project", n.project);
  if (n.is_project) out.append("isProject: true\n");
  if (n.dormant) out.append("dormant: true\n");
  out.append("---\n");
  out.append(n.text);
  // The body always ends with a newline; parse_md trims trailing newlines, so text that ended with
  // one reads back without it.
  if (n.text.empty() || n.text.back() != '\n') out.push_back('\n');
  return out;
}

// render_md writes each listed field as a single key: value line, so a CR or LF inside one would
// end that line early, and the rest would be read back as a separate line. The first offending
// field in list order is the one named.
std::expected<void, std::string> check_front_matter(const Note& n) {
  const std::pair<std::string_view, const std::string*> fields[] = {
      {"color", &n.color},
      {"due", &n.due},
      {"dueStart", &n.due_start},
      {"dueEnd", &n.due_end},
      {"startTime", &n.start_time},
      {"created", &n.created},
      {"updated", &n.updated},
      {"reminderId", &n.reminder_id},
      {"calendarEventId", &n.calendar_event_id},
      {"lastSyncedAt", &n.last_synced_at},
      {"project", &n.project},
  };
  for (const auto& [key, value] : fields) {
    if (value->find_first_of("\r\n") != std::string::npos) {
      return std::unexpected("note." + std::string(key) + " holds a line break");
    }
  }
  return {};
}

std::optional<Note> parse_md(std::string_view s) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  while (s.starts_with(kBom)) s.remove_prefix(kBom.size());
  // The text must open with ---\n once all leading kBom sequences, repeated ones included, have
  // been removed.
  if (s.size() <= 3 || !s.starts_with("---\n")) return std::nullopt;
  std::string_view rest = s.substr(4);
  // The closing --- is looked for together with its newline first; a file that ends right after
  // --- is matched by the second search.
  size_t end = rest.find("\n---\n");
  if (end == std::string_view::npos) end = rest.find("\n---");
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view front = rest.substr(0, end);
  // Example: "---\nid: a\n---\nhello\n" gives front "id: a" and body "\nhello\n", which is trimmed
  // below to "hello".
  std::string_view body = end + 4 < rest.size() ? rest.substr(end + 4) : std::string_view();
  // Only the newlines at the start and end of the body are dropped; inner ones are kept.
  size_t b = body.find_first_not_of('\n');
  body = b == std::string_view::npos ? std::string_view() : body.substr(b);
  size_t e = body.find_last_not_of('\n');
  body = e == std::string_view::npos ? std::string_view() : body.substr(0, e + 1);

  // Later lines win; remember the raw values, then convert.
  std::optional<std::string_view> id, color, x, y, tilt, height, checkbox, done, due, due_start,
      due_end, due_deadline, start_time, duration_min, created, updated, reminder_id,
      calendar_event_id, last_synced_at, project, is_project, dormant;
  struct Key {
    std::string_view name;
    std::optional<std::string_view>* slot;
  };
  const Key keys[] = {
      {"id", &id},
      {"color", &color},
      {"x", &x},
      {"y", &y},
      {"tilt", &tilt},
      {"height", &height},
      {"checkbox", &checkbox},
      {"done", &done},
      {"due", &due},
      {"dueStart", &due_start},
      {"dueEnd", &due_end},
      {"dueDeadline", &due_deadline},
      {"startTime", &start_time},
      {"durationMin", &duration_min},
      {"created", &created},
      {"updated", &updated},
      {"reminderId", &reminder_id},
      {"calendarEventId", &calendar_event_id},
      {"lastSyncedAt", &last_synced_at},
      {"project", &project},
      {"isProject", &is_project},
      {"dormant", &dormant},
  };
  size_t pos = 0;
  // `<=` lets the last line, which has no newline after it, be read too.
  while (pos <= front.size()) {
    size_t nl = front.find('\n', pos);
    if (nl == std::string_view::npos) nl = front.size();
    std::string_view line = front.substr(pos, nl - pos);
    pos = nl + 1;
    // CRLF files are accepted by dropping the CR at the end of each line.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Only the first colon splits the line, so values such as times keep their own colons.
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = text::trim(line.substr(0, colon));
    for (const Key& k : keys) {
      // A repeated key overwrites the earlier value, and unknown keys are ignored.
      if (k.name == key) {
        *k.slot = text::trim(line.substr(colon + 1));
        break;
      }
    }
  }
  // A block without an id, or with an empty one, gives no note.
  if (!id || id->empty()) return std::nullopt;

  auto str = [](const std::optional<std::string_view>& v) {
    return v ? std::string(*v) : std::string();
  };
  // A flag is true only for the exact text "true", so "True" or "yes" read as false; a missing
  // string field becomes empty.
  auto flag = [](const std::optional<std::string_view>& v) { return v && *v == "true"; };
  Note n;
  n.id = std::string(*id);
  n.text = std::string(body);
  // A missing color defaults to p-yellow, and one specific value is renamed to post-blue; any
  // other value is kept as written.
  if (!color) {
    n.color = "p-yellow";
  } else if (*color == "claude") {
    n.color = "post-blue";
  } else {
    n.color = std::string(*color);
  }
  // A position needs both coordinates, and both must parse; otherwise free_pos stays empty.
  if (x && y) {
    auto fx = parse_float(*x), fy = parse_float(*y);
    if (fx && fy) n.free_pos = NotePos{*fx, *fy};
  }
  // An unreadable tilt becomes 0, whereas an unreadable height leaves height empty.
  if (tilt) n.tilt = parse_float(*tilt).value_or(0.0);
  if (height) n.height = parse_u32(*height);
  n.has_checkbox = flag(checkbox);
  n.done = flag(done);
  n.due = str(due);
  // dueStart falls back to due, matching render_md, which writes the due line from dueStart.
  n.due_start = due_start && !due_start->empty() ? std::string(*due_start) : n.due;
  n.due_end = str(due_end);
  n.due_deadline = flag(due_deadline);
  n.start_time = str(start_time);
  // An unreadable duration becomes 0, which render_md then leaves out.
  if (duration_min) n.duration_min = parse_u32(*duration_min).value_or(0);
  n.created = str(created);
  n.updated = str(updated);
  n.reminder_id = str(reminder_id);
  n.calendar_event_id = str(calendar_event_id);
  n.last_synced_at = str(last_synced_at);
  n.project = str(project);
  n.is_project = flag(is_project);
  n.dormant = flag(dormant);
  return n;
}

std::string iso_from_unix(int64_t secs) {
  // Times before 1970 are clamped to the epoch.
  if (secs < 0) secs = 0;
  // Example: 90061 s is 1 day and 3661 s, giving 1970-01-02T01:01:01Z.
  int64_t days = secs / 86400;
  int64_t rem = secs % 86400;
  int hour = static_cast<int>(rem / 3600), minute = static_cast<int>(rem % 3600 / 60),
      second = static_cast<int>(rem % 60);
  auto leap = [](int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  int64_t year = 1970;
  // Whole years are subtracted one at a time from 1970, so this loop runs once per year since the
  // epoch.
  while (true) {
    int64_t len = leap(year) ? 366 : 365;
    if (days < len) break;
    days -= len;
    ++year;
  }
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (true) {
    // February gets a 29th day in leap years. What is left after the year loop is shorter than
    // that year, so the month loop stops by December.
    int len = kMonthDays[month] + (month == 1 && leap(year) ? 1 : 0);
    if (days < len) break;
    days -= len;
    ++month;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(year),
                month + 1, static_cast<int>(days) + 1, hour, minute, second);
  return buf;
}

// system_epoch_ms counts milliseconds; the integer division drops the fraction of the second.
std::string now_iso() { return iso_from_unix(system_epoch_ms() / 1000); }

// id, text, color, tilt, hasCheckbox, done, due, dueDeadline, created and updated are always
// present; every other member appears only when it is set.
Json note_to_json(const Note& n) {
  Json j = Json::object();
  j["id"] = n.id;
  j["text"] = n.text;
  j["color"] = n.color;
  if (n.free_pos) {
    Json p = Json::object();
    p["x"] = n.free_pos->x;
    p["y"] = n.free_pos->y;
    j["freePos"] = std::move(p);
  }
  j["tilt"] = n.tilt;
  if (n.height) j["height"] = *n.height;
  j["hasCheckbox"] = n.has_checkbox;
  j["done"] = n.done;
  j["due"] = n.due;
  if (!n.due_start.empty()) j["dueStart"] = n.due_start;
  if (!n.due_end.empty()) j["dueEnd"] = n.due_end;
  j["dueDeadline"] = n.due_deadline;
  if (!n.start_time.empty()) j["startTime"] = n.start_time;
  if (n.duration_min != 0) j["durationMin"] = n.duration_min;
  j["created"] = n.created;
  j["updated"] = n.updated;
  if (!n.reminder_id.empty()) j["reminderId"] = n.reminder_id;
  if (!n.calendar_event_id.empty()) j["calendarEventId"] = n.calendar_event_id;
  if (!n.last_synced_at.empty()) j["lastSyncedAt"] = n.last_synced_at;
  if (!n.project.empty()) j["project"] = n.project;
  if (n.is_project) j["isProject"] = true;
  if (n.dormant) j["dormant"] = true;
  return j;
}

namespace {

using Reason = std::unexpected<std::string>;

// Builds the message from the value's type phrase and the kind that was wanted.
Reason invalid_type(const Json& j, std::string_view expected) {
  return Reason("invalid type: " + json_type_phrase(j) + ", expected " + std::string(expected));
}

// Non-negative integers up to UINT32_MAX pass. A larger or a negative integer is an invalid value,
// and floats, strings and the rest are an invalid type. Example: 5 passes, -1 and 4294967296 are
// invalid values, and 5.0 is an invalid type.
std::expected<uint32_t, std::string> json_u32(const Json& j) {
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() <= std::numeric_limits<uint32_t>::max())
      return static_cast<uint32_t>(j.get<uint64_t>());
    return Reason("invalid value: " + json_type_phrase(j) + ", expected u32");
  }
  if (j.is_number_integer())
    return Reason("invalid value: " + json_type_phrase(j) + ", expected u32");
  return invalid_type(j, "u32");
}

std::expected<double, std::string> json_f64(const Json& j) {
  // Any JSON number, integer or float, is accepted and read as a double.
  if (!j.is_number()) return invalid_type(j, "f64");
  return j.get<double>();
}

std::expected<std::optional<NotePos>, std::string> json_pos(const Json& j) {
  // null means no position.
  if (j.is_null()) return std::optional<NotePos>();
  if (j.is_array()) {
    // The array form is [x, y] and must hold exactly two numbers.
    if (j.size() != 2) {
      return Reason("invalid length " + std::to_string(j.size()) +
                    ", expected struct NotePos with 2 elements");
    }
    auto x = json_f64(j[0]);
    if (!x) return Reason(x.error());
    auto y = json_f64(j[1]);
    if (!y) return Reason(y.error());
    return NotePos{*x, *y};
  }
  if (!j.is_object()) return invalid_type(j, "struct NotePos");
  std::optional<double> x, y;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Other members of the object are ignored, and x is reported missing before y.
    if (it.key() != "x" && it.key() != "y") continue;
    auto v = json_f64(it.value());
    if (!v) return Reason(v.error());
    (it.key() == "x" ? x : y) = *v;
  }
  if (!x) return Reason("missing field `x`");
  if (!y) return Reason("missing field `y`");
  return NotePos{*x, *y};
}

}  // namespace

std::expected<Note, std::string> note_from_json(const Json& j) {
  if (!j.is_object()) return invalid_type(j, "struct Note");
  Note n;
  // This only tracks whether id appeared; an empty id text is still accepted.
  bool have_id = false;
  // Members are checked in document order, so the first bad one is the one reported.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    std::string* text_slot = nullptr;
    bool* bool_slot = nullptr;
    // Each known text or flag key selects the member to fill; the remaining keys are handled by
    // name below.
    if (key == "id")
      text_slot = &n.id, have_id = true;
    else if (key == "text")
      text_slot = &n.text;
    else if (key == "color")
      text_slot = &n.color;
    else if (key == "due")
      text_slot = &n.due;
    else if (key == "dueStart")
      text_slot = &n.due_start;
    else if (key == "dueEnd")
      text_slot = &n.due_end;
    else if (key == "startTime")
      text_slot = &n.start_time;
    else if (key == "created")
      text_slot = &n.created;
    else if (key == "updated")
      text_slot = &n.updated;
    else if (key == "reminderId")
      text_slot = &n.reminder_id;
    else if (key == "calendarEventId")
      text_slot = &n.calendar_event_id;
    else if (key == "lastSyncedAt")
      text_slot = &n.last_synced_at;
    else if (key == "project")
      text_slot = &n.project;
    else if (key == "hasCheckbox")
      bool_slot = &n.has_checkbox;
    else if (key == "done")
      bool_slot = &n.done;
    else if (key == "dueDeadline")
      bool_slot = &n.due_deadline;
    else if (key == "isProject")
      bool_slot = &n.is_project;
    else if (key == "dormant")
      bool_slot = &n.dormant;

    if (text_slot) {
      // The error names the kind that was wanted next to the type the value has.
      if (!v.is_string()) return invalid_type(v, "a string");
      *text_slot = v.get<std::string>();
    } else if (bool_slot) {
      if (!v.is_boolean()) return invalid_type(v, "a boolean");
      *bool_slot = v.get<bool>();
    } else if (key == "tilt") {
      auto t = json_f64(v);
      if (!t) return Reason(t.error());
      n.tilt = *t;
    } else if (key == "durationMin") {
      auto d = json_u32(v);
      if (!d) return Reason(d.error());
      n.duration_min = *d;
    } else if (key == "height") {
      // null clears height; any other value must be a u32.
      if (v.is_null()) {
        n.height.reset();
      } else {
        auto h = json_u32(v);
        if (!h) return Reason(h.error());
        n.height = *h;
      }
    } else if (key == "freePos") {
      auto p = json_pos(v);
      if (!p) return Reason(p.error());
      // A null freePos clears the position, and an array or object sets it.
      n.free_pos = *p;
    }
    // Unknown keys are ignored.
  }
  // Members that were not given keep the values of a default-constructed Note.
  if (!have_id) return Reason("missing field `id`");
  return n;
}

}  // namespace kova
