/*
 * Pins the exact outputs of the note functions. This covers the bytes render_md writes and the
 * per-field reading rules of parse_md, with the fallbacks it applies to malformed values. It also
 * covers shortest exponent-free number text, date arithmetic in iso_from_unix, and the key set and
 * error messages of both JSON directions. The cases are example tables run in loops, so adding a
 * row extends a test without new code.
 */
#include "native/store/note.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "native/base/json.h"

namespace kova {
namespace {

// Shared base record. It leaves free_pos, height, due_start and the sync fields unset, so the
// expected texts show which lines are left out.
Note task_note() {
  Note n;
  n.id = "n_1";
  n.text = "Buy milk";
  n.color = "p-yellow";
  n.tilt = 1.25;
  n.has_checkbox = true;
  n.due = "2025-03-01";
  n.created = "2025-02-27T08:00:00Z";
  n.updated = "2025-02-27T08:00:00Z";
  return n;
}

TEST(RenderMd, WritesFrontMatterInFileOrder) {
  Note bare;
  bare.id = "a";
  // Even on a bare note, color, tilt, checkbox and done are always written. Empty text still
  // leaves a line feed after the closing "---\n".
  EXPECT_EQ(render_md(bare), "---\nid: a\ncolor: \ntilt: 0\ncheckbox: false\ndone: false\n---\n\n");

  // Written order: id, color, tilt, checkbox, done, due, created, updated. Unset members add no
  // line.
  EXPECT_EQ(
      render_md(task_note()),
      "---\nid: n_1\ncolor: p-yellow\ntilt: 1.25\ncheckbox: true\ndone: false\ndue: 2025-03-01\n"
      "created: 2025-02-27T08:00:00Z\nupdated: 2025-02-27T08:00:00Z\n---\nBuy milk\n");

  Note full = task_note();
  full.free_pos = NotePos{12.5, -3};
  full.height = 140;
  full.done = true;
  full.due = "2025-03-30";
  full.due_start = "2025-04-01";
  full.due_end = "2025-04-03";
  full.due_deadline = true;
  full.start_time = "09:30";
  full.duration_min = 45;
  full.reminder_id = "r1";
  full.calendar_event_id = "c1";
  full.last_synced_at = "2025-02-27T09:00:00Z";
  full.project = "n_p";
  full.is_project = true;
  full.dormant = true;
  full.text = "line\n";
  // The due line carries due_start (2025-04-01), not due (2025-03-30). The text "line\n" gets no
  // second line feed, because render does not double a trailing one.
  EXPECT_EQ(
      render_md(full),
      "---\nid: n_1\ncolor: p-yellow\nx: 12.5\ny: -3\ntilt: 1.25\nheight: 140\ncheckbox: true\n"
      "done: true\ndue: 2025-04-01\ndueStart: 2025-04-01\ndueEnd: 2025-04-03\ndueDeadline: true\n"
      "startTime: 09:30\ndurationMin: 45\ncreated: 2025-02-27T08:00:00Z\nupdated: "
      "2025-02-27T08:00:00Z\n"
      "reminderId: r1\ncalendarEventId: c1\nlastSyncedAt: 2025-02-27T09:00:00Z\nproject: n_p\n"
      "isProject: true\ndormant: true\n---\nline\n");
}

// task_note has due but no due_start. Reading copies due over, so the second render writes both
// lines.
TEST(RenderMd, ReadBackAddsDueStartAndNextRenderWritesIt) {
  auto back = parse_md(render_md(task_note()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->due_start, "2025-03-01");
  EXPECT_NE(render_md(*back).find("due: 2025-03-01\ndueStart: 2025-03-01\n"), std::string::npos);
}

// The cases show shortest forms: 0.1 stays "0.1", and 1e-7 and 1e21 are spelled out in full
// instead of using an exponent.
TEST(FormatNumber, ShortestRoundTripWithoutExponent) {
  static const struct {
    double value;
    const char* text;
  } kCases[] = {
      {0.0, "0"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {100.0, "100"},
      {0.1, "0.1"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      {123456789.125, "123456789.125"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(format_number(c.value), c.text) << c.text;
  }
  // Extremes still read back exactly.
  for (double v : {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                   5e-324, 1.7e308}) {
    std::string s = format_number(v);
    EXPECT_EQ(s.find_first_of("eE"), std::string::npos) << s;
    Note n;
    n.id = "a";
    n.tilt = v;
    EXPECT_EQ(parse_md(render_md(n))->tilt, v) << s;
  }
}

// The file must start with exactly "---\n". A leading line feed or a CRLF opening is refused, and
// an id that trims to nothing counts as no id.
TEST(ParseMd, RejectsTextsThatAreNotNotes) {
  static const char* kCases[] = {
      "",
      "---",
      "---\n",
      "---\r\nid: a\r\n---\r\nx\r\n",  // CRLF opening line
      "id: a\n---\n",
      "---\nid: a\n",                // no closing line
      "---\ncolor: x\n---\nbody\n",  // no id
      "---\nid:   \n---\n",          // empty id
      "\n---\nid: a\n---\n",
  };
  for (const char* c : kCases) EXPECT_FALSE(parse_md(c)) << testing::PrintToString(c);
}

// Each case builds "---\nid: a\n" + front + "---\nbody\n". A value that fails its rule falls back
// to the default instead of refusing the file. A missing color line gives "p-yellow", while an
// empty one stays empty. Position needs both x and y to parse. Height and durationMin need an
// unsigned integer that fits in u32, and a leading plus is allowed. Tilt takes decimal with
// exponent, Infinity and any-case NaN, and refuses hex.
TEST(ParseMd, FieldRules) {
  static const struct {
    const char* label;
    const char* front;  // front-matter lines after "id: a\n"
    void (*check)(const Note&);
  } kCases[] = {
      {"no color line", "", [](const Note& n) { EXPECT_EQ(n.color, "p-yellow"); }},
      {"empty color", "color: \n", [](const Note& n) { EXPECT_EQ(n.color, ""); }},
      {"legacy color", "color: claude\n", [](const Note& n) { EXPECT_EQ(n.color, "post-blue"); }},
      {"x without y", "x: 12\n", [](const Note& n) { EXPECT_FALSE(n.free_pos); }},
      {"y unparsable", "x: 12\ny: abc\n", [](const Note& n) { EXPECT_FALSE(n.free_pos); }},
      {"position", "y: -4.5\nx: 12\n",
       [](const Note& n) {
         // The x and y lines may come in either order.
         EXPECT_EQ(n.free_pos, (NotePos{12, -4.5}));
       }},
      {"fractional height", "height: 70.5\n", [](const Note& n) { EXPECT_FALSE(n.height); }},
      {"negative height", "height: -3\n", [](const Note& n) { EXPECT_FALSE(n.height); }},
      {"plus height", "height: +80\n", [](const Note& n) { EXPECT_EQ(n.height, 80u); }},
      {"height over u32", "height: 4294967296\n", [](const Note& n) { EXPECT_FALSE(n.height); }},
      {"fractional duration", "durationMin: 1.5\n",
       [](const Note& n) { EXPECT_EQ(n.duration_min, 0u); }},
      {"tilt abc", "tilt: abc\n", [](const Note& n) { EXPECT_EQ(n.tilt, 0); }},
      {"tilt exponent", "tilt: -1.5e2\n", [](const Note& n) { EXPECT_EQ(n.tilt, -150); }},
      {"tilt plus and bare dot", "tilt: +.5\n", [](const Note& n) { EXPECT_EQ(n.tilt, 0.5); }},
      {"tilt hex refused", "tilt: 0x10\n", [](const Note& n) { EXPECT_EQ(n.tilt, 0); }},
      {"tilt Infinity", "tilt: -Infinity\n", [](const Note& n) { EXPECT_EQ(n.tilt, -INFINITY); }},
      {"tilt nan", "tilt: nAn\n", [](const Note& n) { EXPECT_TRUE(std::isnan(n.tilt)); }},
      {"tilt overflow", "tilt: 1e400\n", [](const Note& n) { EXPECT_EQ(n.tilt, INFINITY); }},
      {"tilt underflow", "tilt: -1e-400\n", [](const Note& n) { EXPECT_EQ(n.tilt, 0); }},
      {"booleans need exact true", "checkbox: True\ndone: yes\ndueDeadline: TRUE\nisProject: 1\n",
       [](const Note& n) {
         EXPECT_FALSE(n.has_checkbox);
         EXPECT_FALSE(n.done);
         EXPECT_FALSE(n.due_deadline);
         EXPECT_FALSE(n.is_project);
       }},
      {"values trimmed, colons kept", "due:   2025-01-01  \ncreated: 2025-02-27T08:00:00Z\n",
       [](const Note& n) {
         EXPECT_EQ(n.due, "2025-01-01");
         EXPECT_EQ(n.created, "2025-02-27T08:00:00Z");
       }},
      {"ideographic space trimmed", "project: \u3000p1\u3000\n",
       [](const Note& n) { EXPECT_EQ(n.project, "p1"); }},
      {"due copied to dueStart", "due: 2025-05-05\n",
       [](const Note& n) { EXPECT_EQ(n.due_start, "2025-05-05"); }},
      {"empty dueStart takes due", "due: 2025-05-05\ndueStart: \n",
       [](const Note& n) { EXPECT_EQ(n.due_start, "2025-05-05"); }},
      {"later line wins", "color: a\ncolor: b\n", [](const Note& n) { EXPECT_EQ(n.color, "b"); }},
      {"unknown keys and lines ignored", "foo: bar\njust text\n",
       [](const Note& n) { EXPECT_EQ(n.id, "a"); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // Every case must still parse, since no field rule can reject the file.
    auto n = parse_md(std::string("---\nid: a\n") + c.front + "---\nbody\n");
    ASSERT_TRUE(n);
    c.check(*n);
  }
}

// In the CR case the body after "---" is "\r\nA\r\nB\r\n". Only line feeds are stripped at the
// ends, so the leading "\r\n" stays because it starts with "\r", and the end loses just its "\n",
// leaving "\r".
TEST(ParseMd, BodyAndLineEnds) {
  static const struct {
    const char* file;
    const char* text;
  } kCases[] = {
      {"---\nid: a\n---", ""},
      {"---\nid: a\n---\n", ""},
      {"---\nid: a\n---\n\n\nHello\n\n", "Hello"},
      {"---\nid: a\n---\nx\n---\ny\n", "x\n---\ny"},      // only the first closing line counts
      {"---\nid: a\n---\r\nA\r\nB\r\n", "\r\nA\r\nB\r"},  // carriage returns stay in the body
      {"\xEF\xBB\xBF\xEF\xBB\xBF---\nid: a\n---\nbom\n", "bom"},
      {"---\nid: a\n---tail", "tail"},  // closing found without its line feed
  };
  for (const auto& c : kCases) {
    auto n = parse_md(c.file);
    ASSERT_TRUE(n) << testing::PrintToString(c.file);
    EXPECT_EQ(n->text, c.text) << testing::PrintToString(c.file);
  }
  // Front-matter lines may end in CRLF once the opening line is plain. The trailing carriage
  // return is trimmed from each value, so the id reads as "a".
  auto crlf = parse_md("---\nid: a\r\ndue: 2025-01-02\r\n---\r\nbody\r\n");
  ASSERT_TRUE(crlf);
  EXPECT_EQ(crlf->id, "a");
  EXPECT_EQ(crlf->due, "2025-01-02");
}

TEST(RenderMd, TextLineFeeds) {
  Note n;
  n.id = "a";
  n.text = "one\n";
  EXPECT_TRUE(render_md(n).ends_with("---\none\n"));
  n.text = "\nlead";
  EXPECT_EQ(parse_md(render_md(n))->text, "lead");
}

// Negative seconds clamp to the epoch. The 2000 and 2100 rows check both century leap rules, and
// year 10000 prints with five digits.
TEST(NowIso, CalendarArithmetic) {
  static const struct {
    int64_t secs;
    const char* iso;
  } kCases[] = {
      {-5, "1970-01-01T00:00:00Z"},
      {0, "1970-01-01T00:00:00Z"},
      {1740643200, "2025-02-27T08:00:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},  // leap year by the 400 rule
      {4107542399, "2100-02-28T23:59:59Z"},
      {4107542400, "2100-03-01T00:00:00Z"},  // 2100 is not a leap year
      {253402300800, "10000-01-01T00:00:00Z"},
  };
  for (const auto& c : kCases) EXPECT_EQ(iso_from_unix(c.secs), c.iso);
  std::string now = now_iso();
  EXPECT_EQ(now.size(), 20u);
  EXPECT_EQ(now[10], 'T');
  EXPECT_EQ(now.back(), 'Z');
}

// done and dueDeadline appear while false, but empty strings such as dueStart are left out. The
// position x of 1 is dumped as 1.0.
TEST(NoteJson, OutgoingFormOmitsEmptyMembers) {
  Note n = task_note();
  EXPECT_EQ(
      note_to_json(n).dump(),
      R"({"id":"n_1","text":"Buy milk","color":"p-yellow","tilt":1.25,"hasCheckbox":true,"done":false,)"
      R"("due":"2025-03-01","dueDeadline":false,"created":"2025-02-27T08:00:00Z","updated":"2025-02-27T08:00:00Z"})");
  n.free_pos = NotePos{1, 2.5};
  n.height = 90;
  n.due_start = "2025-03-01";
  n.duration_min = 30;
  n.project = std::string("p");
  n.is_project = true;
  EXPECT_EQ(
      note_to_json(n).dump(),
      R"({"id":"n_1","text":"Buy milk","color":"p-yellow","freePos":{"x":1.0,"y":2.5},"tilt":1.25,)"
      R"("height":90,"hasCheckbox":true,"done":false,"due":"2025-03-01","dueStart":"2025-03-01",)"
      R"("dueDeadline":false,"durationMin":30,"created":"2025-02-27T08:00:00Z",)"
      R"("updated":"2025-02-27T08:00:00Z","project":"p","isProject":true})");
}

// Unknown members are ignored, and null is allowed for height and freePos but not for strings or
// durationMin. freePos also accepts a two-element array. The last error row shows a bad member
// reported before the missing id.
TEST(NoteJson, StrictIncomingForm) {
  static const struct {
    const char* json;
    const char* error;  // nullptr: accepted
  } kCases[] = {
      {R"({"id":"a"})", nullptr},
      {R"({"id":"a","unknown":[1,{"x":null}],"height":null,"freePos":null})", nullptr},
      {R"({"id":"a","freePos":[1,2.5],"tilt":3,"height":7,"durationMin":0})", nullptr},
      {R"({"text":"x"})", "missing field `id`"},
      {R"({"id":"a","due":null})", "invalid type: null, expected a string"},
      {R"({"id":"a","text":5})", "invalid type: integer `5`, expected a string"},
      {R"({"id":"a","height":61.5})", "invalid type: floating point `61.5`, expected u32"},
      {R"({"id":"a","height":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"id":"a","durationMin":1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"id":"a","durationMin":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"id":"a","durationMin":null})", "invalid type: null, expected u32"},
      {R"({"id":"a","done":"true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"id":"a","tilt":"1"})", "invalid type: string \"1\", expected f64"},
      {R"({"id":"a","freePos":{"x":1}})", "missing field `y`"},
      {R"({"id":"a","freePos":[1,2,3]})",
       "invalid length 3, expected struct NotePos with 2 elements"},
      {R"({"id":"a","freePos":"1,2"})", "invalid type: string \"1,2\", expected struct NotePos"},
      {R"({"due":null})", "invalid type: null, expected a string"},  // first bad member wins
      {R"([1,2])", "invalid type: sequence, expected struct Note"},
  };
  for (const auto& c : kCases) {
    auto r = note_from_json(Json::parse(c.json));
    if (c.error) {
      ASSERT_FALSE(r) << c.json;
      EXPECT_EQ(r.error(), c.error) << c.json;
    } else {
      EXPECT_TRUE(r) << c.json << ": " << r.error();
    }
  }
}

// due_start is set equal to due, matching what the file form keeps.
TEST(NoteJson, RoundTripThroughBothForms) {
  Note n = task_note();
  n.free_pos = NotePos{-10.75, 300};
  n.height = 100;
  n.due_start = n.due;
  n.duration_min = 60;
  n.dormant = true;
  auto back = note_from_json(Json::parse(note_to_json(n).dump()));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, n);
}

}  // namespace
}  // namespace kova
