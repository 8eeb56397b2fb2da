// The calendar file export: every dated note of the strip and the board as one all-day
// event in "KOVA.ics" in the notes folder, for import into any calendar application.
//
// The export reads the note files on disk (what is saved, not what a page holds) and never
// changes them. The file is replaced as a whole and atomically, so a reader sees either the
// previous export or the new one, never a part.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

// One exported note: its id and the two values its event is made of.
struct IcsEvent {
  std::string uid;      // "<id>@kova"
  std::string date;     // YYYYMMDD
  std::string summary;  // escaped, at most 80 characters
};

// The eight digits YYYYMMDD of a note's due ("YYYY-MM-DD" or "YYYY-MM-DDTHH:MM"), or empty
// when the note has no exportable date.
std::string ics_date(std::string_view due);
// The escaped SUMMARY value for a note's text: its first line, backslash, ";" and ","
// escaped, at most 80 characters; "(空)" for an empty text.
std::string ics_summary(std::string_view text);
// The whole file for these events and export time (seconds since 1970, UTC). Lines end in
// CR LF and are never folded.
std::string render_ics(const std::vector<IcsEvent>& events, int64_t stamp_unix);
// The events of the dated notes in the `sticky` and `workspace` folders, in that order
// (each folder by file name). Unreadable folders and files, and files that are not notes,
// are skipped.
std::vector<IcsEvent> collect_ics_events();

// Writes KOVA.ics and returns its path (invalid UTF-8 replaced by U+FFFD), or the system's
// error text when the notes folder cannot be set up or the file cannot be written. A failed
// write leaves the previous file as it was.
std::expected<std::string, std::string> export_ics();

}  // namespace kova
