// The note record, its Markdown file form and its JSON form.
//
// A note file is a front matter of "key: value" lines between two "---" lines, followed by
// the note's text. The format has no quoting or escaping, so it stays editable by hand.
// All functions here are pure and thread-safe.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "native/base/json_fwd.h"

namespace kova {

// A note's free position in CSS pixels.
struct NotePos {
  double x = 0;
  double y = 0;
  bool operator==(const NotePos&) const = default;
};

// Field order is the key order of the JSON form.
struct Note {
  std::string id;
  std::string text;
  std::string color;
  std::optional<NotePos> free_pos;
  double tilt = 0;
  std::optional<uint32_t> height;
  bool has_checkbox = false;
  bool done = false;
  std::string due;
  std::string due_start;
  std::string due_end;
  bool due_deadline = false;
  std::string start_time;
  uint32_t duration_min = 0;
  std::string created;
  std::string updated;
  std::string reminder_id;
  std::string calendar_event_id;
  std::string last_synced_at;
  std::string project;
  bool is_project = false;
  bool dormant = false;

  bool operator==(const Note&) const = default;
};

// The note file text of a record. Every line ends in "\n".
std::string render_md(const Note& note);

// A front-matter value cannot hold a line break: the line after it would be read as a key
// of its own ("color: x\nid: other" would rename the note). Fails with the message that
// names the first such field by its key; the text (the body) may hold any line breaks. The
// id has a stricter rule of its own (note_path_for).
std::expected<void, std::string> check_front_matter(const Note& note);

// The record of a note file text, or nullopt when the text is not a note file (no opening
// "---\n", no closing "\n---", or no id). Malformed values fall back to defaults.
std::optional<Note> parse_md(std::string_view text);

// Current UTC time as YYYY-MM-DDTHH:MM:SSZ.
std::string now_iso();
// The same format for a given count of seconds since 1970 (negative counts as 0).
std::string iso_from_unix(int64_t seconds);

// Shortest decimal that reads back to the same double, never with an exponent
// (1e21 -> "1000000000000000000000", 100.0 -> "100"). Non-finite: "inf", "-inf", "NaN".
std::string format_number(double value);

// The JSON form sent to pages: keys in record order, empty/zero/false/absent optional
// members left out.
Json note_to_json(const Note& note);

// The strict JSON form accepted from pages. On failure returns the decoder's reason, e.g.
// "missing field `id`" or "invalid type: null, expected a string". Duplicate keys cannot
// be seen here (the JSON value has merged them); the shell's argument parser reports them.
std::expected<Note, std::string> note_from_json(const Json& json);

}  // namespace kova
