// Deterministic property tests over generated inputs: the parser and the JSON decoder never
// crash on garbage, and valid notes survive both round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "native/base/json.h"
#include "native/base/text.h"
#include "native/store/note.h"

namespace kova {
namespace {

// Seeded generator shared by every property test, so each run sees the same inputs. Every draw
// goes through the one rng_, so the order of calls fixes what a later call returns.
class Gen {
 public:
  explicit Gen(uint64_t seed) : rng_(seed) {}

  // Uniform index in [0, n-1]. Callers must pass n of at least 1, because n - 1 would wrap for 0.
  size_t below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  bool coin() { return below(2) == 0; }

  // Text from a small alphabet that hits the format's special characters.
  std::string text(size_t max_len, bool allow_newlines) {
    // The last two pieces are the only ones holding a line feed. The index bound below drops
    // exactly those two when allow_newlines is false, so keep them at the end of the table.
    static const char* kPieces[] = {
        "a",  "Z",  "0",      " ", ":", "-",      "---",          "|",  "\r",
        "\t", "あ", "\u3000", "😀", "#", "==hi==", "\xEF\xBB\xBF", "\n", "\n---\n"};
    size_t n = below(max_len + 1);
    std::string s;
    for (size_t i = 0; i < n; ++i) {
      const char* p = kPieces[below(std::size(kPieces) - (allow_newlines ? 0 : 2))];
      s += p;
    }
    return s;
  }

  // A front-matter value: no line breaks, no white space at its ends.
  std::string value() {
    // Trimmed because parse_md trims values. A generated value with white space at its ends would
    // read back shorter and break the equality checks.
    std::string s = std::string(text::trim(text(6, false)));
    // A color of "claude" is rewritten on read (see the legacy color case in note_test.cc), so it
    // is swapped out to keep round trips exact.
    return s == "claude" ? "x" : s;
  }

  double number() {
    switch (below(5)) {
      case 0:
        return 0;
      case 1:
        // Whole numbers from -1000 to 999.
        return static_cast<double>(static_cast<int>(below(2000))) - 1000;
      case 2:
        // Two-decimal values in [-500, 500).
        return std::round(std::uniform_real_distribution<double>(-500, 500)(rng_) * 100) / 100;
      case 3:
        // A mantissa in (-1, 1) scaled by 2^k, with k from -1074 to 1022. This reaches subnormals
        // and values near the largest double, which tests the exponent-free formatting of
        // format_number.
        return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng_),
                          static_cast<int>(below(2097)) - 1074);
      default:
        return std::uniform_real_distribution<double>(-1e30, 1e30)(rng_);
    }
  }

  Note note() {
    Note n;
    static const char kIdChars[] = "abcXYZ019_-";
    size_t id_len = 1 + below(64);
    // sizeof counts the terminating null, so subtracting 1 keeps the draw on the eleven id
    // characters. Ids are 1 to 64 characters long.
    for (size_t i = 0; i < id_len; ++i) n.id += kIdChars[below(sizeof kIdChars - 1)];
    std::string body = text(40, true);
    // Line feeds at both ends of the body do not survive the file form, so they are cut here. That
    // keeps the render/parse equality exact, e.g. "\n\nab\n" becomes "ab".
    size_t b = body.find_first_not_of('\n'), e = body.find_last_not_of('\n');
    n.text = b == std::string::npos ? "" : body.substr(b, e - b + 1);
    n.color = value();
    if (coin()) n.free_pos = NotePos{number(), number()};
    n.tilt = number();
    // Any u32, including 0 and 4294967295.
    if (coin()) n.height = static_cast<uint32_t>(rng_());
    n.has_checkbox = coin();
    n.done = coin();
    n.due = coin() ? value() : "";
    // The due line is written from due_start, and reading copies due into an empty due_start (see
    // note_test.cc). A note survives both only when the two are equal.
    n.due_start = n.due;  // the file form keeps them equal
    n.due_end = coin() ? value() : "";
    n.due_deadline = coin();
    n.start_time = coin() ? value() : "";
    n.duration_min = coin() ? static_cast<uint32_t>(rng_()) : 0;
    for (std::string* s : {&n.created, &n.updated, &n.reminder_id, &n.calendar_event_id,
                           &n.last_synced_at, &n.project}) {
      *s = coin() ? value() : "";
    }
    n.is_project = coin();
    n.dormant = coin();
    return n;
  }

  Json json(int depth) {
    // Past depth 3 only cases 0 to 5 (scalars) can be drawn, which bounds the recursion.
    switch (below(depth > 3 ? 6 : 8)) {
      case 0:
        return nullptr;
      case 1:
        return coin();
      case 2:
        // Reinterprets the full 64-bit draw, so about half the values are negative.
        return static_cast<int64_t>(rng_());
      case 3:
        return number();
      case 4:
        return text(5, true);
      case 5:
        return static_cast<uint64_t>(below(5000));
      case 6: {
        Json a = Json::array();
        for (size_t i = below(4); i > 0; --i) a.push_back(json(depth + 1));
        return a;
      }
      default: {
        // Mixes note keys, the freePos members x and y, and an unknown key. Random objects
        // therefore hit both the type checks and the unknown-member path.
        static const char* kKeys[] = {
            "id",  "text",     "color",       "freePos", "tilt", "height",    "hasCheckbox", "done",
            "due", "dueStart", "durationMin", "x",       "y",    "isProject", "other"};
        Json o = Json::object();
        // Repeated keys overwrite, so an object may end up with fewer members than drawn.
        for (size_t i = below(6); i > 0; --i) o[kKeys[below(std::size(kKeys))]] = json(depth + 1);
        return o;
      }
    }
  }

  // Raw access for drawing arbitrary bytes in the garbage test.
  std::mt19937_64& rng() { return rng_; }

 private:
  std::mt19937_64 rng_;
};

// A third check requires that re-rendering the parsed note gives the same bytes, so render_md
// output is a fixed point of the file round trip.
TEST(NoteProperty, RenderThenParseGivesTheSameNote) {
  Gen g(0x5eed);
  for (int i = 0; i < 5000; ++i) {
    Note n = g.note();
    std::string md = render_md(n);
    auto back = parse_md(md);
    ASSERT_TRUE(back) << md;
    ASSERT_EQ(*back, n) << md;
    ASSERT_EQ(render_md(*back), md);
  }
}

// Goes through dump and parse, so the number text of the JSON library is exercised too, not only
// the in-memory value.
TEST(NoteProperty, JsonFormRoundTrips) {
  Gen g(0xbeef);
  for (int i = 0; i < 3000; ++i) {
    Note n = g.note();
    std::string wire = note_to_json(n).dump();
    auto back = note_from_json(Json::parse(wire));
    ASSERT_TRUE(back) << wire;
    ASSERT_EQ(*back, n) << wire;
  }
}

// One input in three is random bytes. The rest are valid files from 50 seeds with one to six
// random edits each.
TEST(NoteProperty, GarbageNeverCrashesAndNeverYieldsAnEmptyId) {
  Gen g(42);
  std::vector<std::string> seeds;
  for (int i = 0; i < 50; ++i) seeds.push_back(render_md(g.note()));
  for (int i = 0; i < 20000; ++i) {
    std::string input;
    if (i % 3 == 0) {
      size_t len = g.below(200);
      for (size_t k = 0; k < len; ++k) input += static_cast<char>(g.rng()());
    } else {
      // Mutate a valid file: flip, insert, delete or duplicate spans.
      input = seeds[g.below(seeds.size())];
      // Stops once the input is empty, because below(input.size()) needs a size of at least 1.
      for (size_t m = 1 + g.below(6); m > 0 && !input.empty(); --m) {
        size_t at = g.below(input.size());
        switch (g.below(4)) {
          case 0:
            input[at] = static_cast<char>(g.rng()());
            break;
          case 1:
            input.insert(at, g.text(3, true));
            break;
          case 2:
            // std::string::erase clamps a count that runs past the end, and a count of 0 removes
            // nothing.
            input.erase(at, g.below(8));
            break;
          default:
            // substr clamps the same way, so the duplicated span may be shorter than drawn.
            input.insert(at, input.substr(at, g.below(16)));
            break;
        }
      }
    }
    auto n = parse_md(input);
    if (n) {
      ASSERT_FALSE(n->id.empty());
      // Whatever was read renders to a file that reads back to the same record.
      if (text::is_valid_utf8(input) && !std::isnan(n->tilt) &&
          !(n->free_pos && (std::isnan(n->free_pos->x) || std::isnan(n->free_pos->y)))) {
        // The re-read runs only for valid UTF-8 input with no NaN in tilt or position, and it
        // compares only the id.
        auto again = parse_md(render_md(*n));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->id, n->id);
      }
    }
  }
}

// About half of the objects get a string id of up to four pieces without line feeds. Any accepted
// record must re-encode to a form that is accepted again, and any refusal must carry a non-empty
// reason.
TEST(NoteProperty, RandomJsonIsDecodedOrRefusedWithAReason) {
  Gen g(7);
  for (int i = 0; i < 20000; ++i) {
    Json j = g.json(0);
    if (j.is_object() && g.coin()) j["id"] = g.text(4, false);
    auto r = note_from_json(j);
    if (r) {
      ASSERT_TRUE(j.contains("id"));
      auto again = note_from_json(note_to_json(*r));
      ASSERT_TRUE(again);
    } else {
      ASSERT_FALSE(r.error().empty());
    }
  }
}

}  // namespace
}  // namespace kova
