/*
 * Tests the calendar export from note files to parsed calendar. The fixture writes notes with
 * front matter into a temporary home, runs export_ics, and reads the file back two ways: with
 * libical and with a Python script. Both give a map from uid to date and summary, compared against
 * the expected map. Separate tests pin render_ics byte for byte, the summary and date rules on
 * their own, and that a write failing at any step leaves the earlier KOVA.ics unchanged.
 */
#include "native/sync/ics_export.h"

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "native/base/file_ops.h"
#include "native/store/store.h"
#include "native/store/test_home.h"

namespace kova {
namespace {

using testing_support::TempHome;
namespace fs = std::filesystem;

class IcsExport : public TempHome {
 protected:
  // Writes notes()/scope/id.md, so the exported uid is id + "@kova". An empty due leaves out the
  // due line, so the note is undated.
  void note(const std::string& scope, const std::string& id, const std::string& due,
            const std::string& text) {
    std::string front = "---\nid: " + id + "\ncolor: p-yellow\ntilt: 0\ncheckbox: false\n";
    front += "done: false\n";
    if (!due.empty()) front += "due: " + due + "\n";
    write(notes() / scope / (id + ".md"), front + "---\n" + text + "\n");
  }

  // uid -> {date, summary} as Python's icalendar package reads the file.
  std::map<std::string, std::pair<std::string, std::string>> parse_python(const fs::path& ics) {
    // The script must exit with status 0 and print a JSON object whose values are [date, summary]
    // pairs.
    std::string cmd = "/usr/bin/python3 " + std::string(KOVA_SOURCE_DIR) +
                      "/tests/export/read-ics.py " + ics.string();
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      EXPECT_EQ(::pclose(p), 0) << cmd;
    }
    std::map<std::string, std::pair<std::string, std::string>> events;
    // Parsing without exceptions gives a discarded value on bad output. The is_object check then
    // fails the test and returns an empty map instead of throwing.
    auto j = nlohmann::json::parse(out, nullptr, false);
    EXPECT_TRUE(j.is_object()) << out;
    if (!j.is_object()) return events;
    for (auto& [uid, v] : j.items()) events[uid] = {v[0], v[1]};
    return events;
  }

  // uid -> {date, summary} as libical reads the file.
  std::map<std::string, std::pair<std::string, std::string>> parse(const std::string& ics) {
    std::map<std::string, std::pair<std::string, std::string>> out;
    icalcomponent* cal = icalparser_parse_string(ics.c_str());
    EXPECT_NE(cal, nullptr);
    if (!cal) return out;
    EXPECT_EQ(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
    // A UID seen twice would overwrite its entry, so the count check catches duplicates. is_date
    // confirms that DTSTART carries VALUE=DATE rather than a date-time.
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
      struct icaltimetype start = icalcomponent_get_dtstart(ev);
      EXPECT_TRUE(start.is_date);
      char date[16];
      // The date is written as YYYY-MM-DD so that both readers give the same form.
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", start.year, start.month, start.day);
      std::string uid = icalcomponent_get_uid(ev);
      EXPECT_EQ(out.count(uid), 0u) << uid;
      out[uid] = {date, icalcomponent_get_summary(ev)};
    }
    icalcomponent_free(cal);
    return out;
  }
};

// With no event lines at all, the header and footer alone fix the framing. Lines are never folded.
TEST_F(IcsExport, SmallCaseExactBytes) {
  std::vector<IcsEvent> events = {{"n_1@kova", "20250301", "Buy milk"}};
  // 2025-02-27T08:00:00Z
  EXPECT_EQ(render_ics(events, 1740643200),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//KOVA//sticky notes//EN\r\n"
            "CALSCALE:GREGORIAN\r\nX-WR-CALNAME:KOVA\r\n"
            "BEGIN:VEVENT\r\nUID:n_1@kova\r\nDTSTAMP:20250227T080000Z\r\n"
            "DTSTART;VALUE=DATE:20250301\r\nSUMMARY:Buy milk\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n");
}

// Only n_a, n_b and n_w should survive. The undated note, the nine-character "2025-3-7" and "next
// week" give no date. The archive and trash folders are never scanned. .md.bak and .txt files fail
// the extension test. broken.md does not parse. pipe.md is a FIFO, opened non-blocking and refused
// by the regular-file check.
TEST_F(IcsExport, WritesTheFileForTheDatedNotesOfStripAndBoard) {
  note("sticky", "n_a", "2025-03-01", "Buy milk\nsecond line");
  note("sticky", "n_b", "2025-04-02T09:30", "With time");
  note("sticky", "n_undated", "", "No date");
  note("sticky", "n_short", "2025-3-7", "Too short");
  note("sticky", "n_junk", "next week", "Not a date");
  note("workspace", "n_w", "2025-12-24", "Board note");
  note("archive", "n_arch", "2025-01-01", "Archived");
  note("trash", "n_trash", "2025-01-01", "Trashed");
  write(notes() / "sticky" / "n_a.md.bak", "---\nid: n_bak\ndue: 2025-01-01\n---\nold\n");
  write(notes() / "sticky" / "stray.txt", "---\nid: n_txt\ndue: 2025-01-01\n---\nx\n");
  write(notes() / "sticky" / "broken.md", "not a note\n");
  ::mkfifo((notes() / "sticky" / "pipe.md").c_str(), 0600);  // must not block the export

  auto path = export_ics();
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, (notes() / "KOVA.ics").string());
  std::string ics = read(*path);
  // A successful export leaves no temporary file beside KOVA.ics.
  EXPECT_FALSE(std::filesystem::exists(notes() / "KOVA.ics.tmp"));

  // CR LF everywhere, no bare LF.
  for (size_t i = ics.find('\n'); i != std::string::npos; i = ics.find('\n', i + 1))
    ASSERT_EQ(ics[i - 1], '\r') << "bare LF at " << i;
  // The time part of "2025-04-02T09:30" is dropped, giving the plain date 20250402.
  EXPECT_NE(ics.find("DTSTART;VALUE=DATE:20250402\r\n"), std::string::npos);

  std::map<std::string, std::pair<std::string, std::string>> want = {
      {"n_a@kova", {"2025-03-01", "Buy milk"}},
      {"n_b@kova", {"2025-04-02", "With time"}},
      {"n_w@kova", {"2025-12-24", "Board note"}},
  };
  // Comparing maps ignores event order. n_a's summary is only its first line.
  EXPECT_EQ(parse(ics), want);
  EXPECT_EQ(parse_python(*path), want);
}

TEST_F(IcsExport, NoDatedNotesGivesTheHeaderAndTheEnd) {
  note("sticky", "n_1", "", "undated");
  auto path = export_ics();
  ASSERT_TRUE(path);
  // Five header lines and the closing line; with no event there is no time stamp either.
  EXPECT_EQ(read(*path),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//KOVA//sticky notes//EN\r\n"
            "CALSCALE:GREGORIAN\r\nX-WR-CALNAME:KOVA\r\nEND:VCALENDAR\r\n");
}

TEST_F(IcsExport, SummariesEscapeAndReadBackAsWritten) {
  const std::string hundred(100, 'a');
  // Each case pairs the raw escaped value with the text a reader gets back. The n_ctl literal is
  // split so that "\x01" is not read together with the following "c" as one hex escape.
  static const struct {
    const char* id;
    std::string text;
    std::string summary;  // the escaped value in the file
    std::string parsed;   // the text a calendar application reads
  } kCases[] = {
      {"n_jp", "牛乳を買う、明日", "牛乳を買う、明日", "牛乳を買う、明日"},
      {"n_punct", "a;b,c\\d", "a\\;b\\,c\\\\d", "a;b,c\\d"},
      {"n_crlf", "first\r\nsecond", "first", "first"},
      {"n_long", hundred, std::string(80, 'a'), std::string(80, 'a')},
      // The cut falls inside the escape of the last comma: the pair is left out whole.
      {"n_cut", std::string(79, 'b') + ",tail", std::string(79, 'b'), std::string(79, 'b')},
      {"n_ctl",
       "a\rb\x01"
       "c",
       "abc", "abc"},
  };
  for (const auto& c : kCases) note("sticky", c.id, "2025-06-01", c.text);
  auto path = export_ics();
  ASSERT_TRUE(path);
  std::string ics = read(*path);
  auto events = parse(ics);
  auto py = parse_python(*path);
  // Equal counts in both readers mean no note was lost or doubled.
  EXPECT_EQ(events.size(), std::size(kCases));
  EXPECT_EQ(py.size(), std::size(kCases));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.id);
    // The escaped form is matched between the CR LF pairs, so nothing may follow it on the line.
    EXPECT_NE(ics.find("\r\nSUMMARY:" + c.summary + "\r\n"), std::string::npos);
    EXPECT_EQ(events[std::string(c.id) + "@kova"].second, c.parsed);
    EXPECT_EQ(py[std::string(c.id) + "@kova"], std::make_pair(std::string("2025-06-01"), c.parsed));
  }
}

TEST(IcsSummary, FirstLineRules) {
  EXPECT_EQ(ics_summary(""), "(空)");
  // The first line is empty but the text is not, so the result is "" rather than the placeholder.
  EXPECT_EQ(ics_summary("\nsecond"), "");  // a text that starts with a line feed
  EXPECT_EQ(ics_summary("keep  spaces  \nx"), "keep  spaces  ");
  // Forty x's use 40 of the 80 characters. Each escaped ";" costs 2, so 20 pairs reach 80 exactly;
  // a 21st would need 82 and stops the loop.
  EXPECT_EQ(
      ics_summary(std::string(40, 'x') + std::string(50, ';')), std::string(40, 'x') + [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "\\;";
        return s;
      }());
  // 80 characters, not bytes.
  std::string kana;
  // Each あ is three bytes in UTF-8. The limit counts whole characters, so 90 become 80, that is
  // 240 bytes.
  for (int i = 0; i < 90; ++i) kana += "あ";
  std::string want;
  for (int i = 0; i < 80; ++i) want += "あ";
  EXPECT_EQ(ics_summary(kana), want);
}

// Separators are never checked; only the count of ASCII digits in the first ten characters
// matters. "2025/03/01" gives eight digits. "2025-03-0x" gives seven. The fullwidth year is four
// characters with no ASCII digit, leaving only "0301".
TEST(IcsDate, Forms) {
  static const struct {
    const char* due;
    const char* date;
  } kCases[] = {
      {"2025-03-01", "20250301"}, {"2025-03-01T09:30", "20250301"},
      {"2025-3-7", ""},           {"", ""},
      {"2025/03/01", "20250301"}, {"2025-03-0x", ""},
      {"２０２５-03-01", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(ics_date(c.due), c.date) << c.due;
}

// Each fault makes one step on KOVA.ics.tmp fail with ENOSPC. The export must report it, and the
// earlier file must still read byte for byte the same.
TEST_F(IcsExport, FailedWriteKeepsThePreviousFile) {
  note("sticky", "n_1", "2025-03-01", "one");
  ASSERT_TRUE(export_ics());
  const std::string before = read(notes() / "KOVA.ics");
  note("sticky", "n_2", "2025-03-02", "two");
  static const struct {
    file_ops::Op op;
    const char* suffix;
  } kFaults[] = {
      {file_ops::Op::Open, "KOVA.ics.tmp"},
      {file_ops::Op::Write, "KOVA.ics.tmp"},
      {file_ops::Op::Fsync, "KOVA.ics.tmp"},
      {file_ops::Op::Rename, "KOVA.ics.tmp"},
  };
  for (const auto& f : kFaults) {
    SCOPED_TRACE(f.suffix + std::to_string(static_cast<int>(f.op)));
    file_ops::InjectFaults inject({{f.op, f.suffix, ENOSPC}});
    auto r = export_ics();
    ASSERT_FALSE(r);
    // The error text must carry the injected error's code.
    EXPECT_NE(r.error().find("os error 28"), std::string::npos) << r.error();
    EXPECT_EQ(read(notes() / "KOVA.ics"), before);
  }
  // With no fault in place, the export succeeds again and picks up the note added after the first
  // export.
  auto r = export_ics();
  ASSERT_TRUE(r);
  EXPECT_NE(read(notes() / "KOVA.ics").find("UID:n_2@kova"), std::string::npos);
}

}  // namespace
}  // namespace kova
