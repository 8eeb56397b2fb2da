// The notes in tests/contract/notes.json are what the pages send to the store (the page suite
// checks that). Every one must be accepted, written as a file and read back unchanged, but for
// the one normalisation the file format makes: line feeds at the very start and end of the text
// are not kept (the body is written after the front matter and ends the file).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "native/base/json.h"
#include "native/store/note.h"

namespace kova {
namespace {

Json load_cases() {
  std::ifstream in(KOVA_CONTRACT_FIXTURE);
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

std::string without_outer_line_feeds(std::string text) {
  const auto first = text.find_first_not_of('\n');
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of('\n');
  return text.substr(first, last - first + 1);
}

// A member the store's JSON form leaves out reads as the page's default of that member.
Json member_or_default(const Json& json, const std::string& key, const Json& like) {
  if (json.contains(key)) return json.at(key);
  if (like.is_string()) return "";
  if (like.is_boolean()) return false;
  if (like.is_number()) return 0;
  return nullptr;
}

TEST(NoteContract, EveryPageNoteIsAcceptedAndReadsBackUnchanged) {
  const Json cases = load_cases();
  ASSERT_TRUE(cases.is_array());
  ASSERT_FALSE(cases.empty());
  for (const Json& c : cases) {
    const std::string name = c.at("name").get<std::string>();
    const Json& form = c.at("saveForm");
    auto note = note_from_json(form);
    ASSERT_TRUE(note.has_value()) << name << ": " << note.error();
    const std::optional<Note> back = parse_md(render_md(*note));
    ASSERT_TRUE(back.has_value()) << name;
    Note expected = *note;
    expected.text = without_outer_line_feeds(expected.text);
    EXPECT_EQ(*back, expected) << name;
    const Json sent_back = note_to_json(*back);
    for (const auto& [key, sent] : form.items()) {
      const Json want = key == "text" ? Json(expected.text) : sent;
      const Json got = member_or_default(sent_back, key, want);
      if (want.is_number() && got.is_number()) {
        EXPECT_DOUBLE_EQ(got.get<double>(), want.get<double>()) << name << ": " << key;
      } else {
        EXPECT_EQ(got, want) << name << ": " << key;
      }
    }
  }
}

}  // namespace
}  // namespace kova
