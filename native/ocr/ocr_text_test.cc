/*
 * Tests strict base64 decoding down to the exact error text and offset, the hand-built JSON of
 * observations with shortest round-tripping numbers, and the removal of spaces only where CJK
 * characters stand on both sides.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "native/ocr/recogniser.h"

namespace kova {
namespace {

// Each case gives either the decoded bytes or the exact error text, so the messages and their
// offsets are checked as well as success.
TEST(DecodeBase64, StrictStandardAlphabetWithPadding) {
  static const struct {
    const char* in;
    const char* out;    // when it decodes
    const char* error;  // else the reason
  } kCases[] = {
      {"", "", nullptr},
      {"TQ==", "M", nullptr},
      {"TWE=", "Ma", nullptr},
      {"TWFu", "Man", nullptr},
      {"+/+/", "\xfb\xff\xbf", nullptr},
      {"TWF", nullptr, "length 3 is not a multiple of 4"},
      {"TW!u", nullptr, "invalid character '!' at offset 2"},
      {"TW u", nullptr, "invalid character 0x20 at offset 2"},
      {"T=Fu", nullptr, "misplaced padding at offset 1"},
      {"T===", nullptr, "misplaced padding at offset 1"},
      {"TR==", nullptr, "invalid trailing bits at offset 1"},
      {"-_-_", nullptr, "invalid character '-' at offset 0"},
  };
  for (const auto& c : kCases) {
    auto r = decode_base64(c.in);
    if (c.out) {
      ASSERT_TRUE(r) << c.in << ": " << r.error();
      EXPECT_EQ(*r, c.out) << c.in;
    } else {
      ASSERT_FALSE(r) << c.in;
      EXPECT_EQ(r.error(), c.error) << c.in;
    }
  }
}

TEST(ObservationsJson, CompactKeysInOrderShortestNumbers) {
  // The quote in the first text checks escaping. 1.0/3 and 1e-7 check the shortest exact form
  // without an exponent.
  std::vector<OcrObservation> obs = {{"牛乳 \"x\"", 0.1, 0.25, 1, 0},
                                     {"b", 1.0 / 3, 1e-7, 0.5, 0.04}};
  std::string json = observations_json(obs);
  EXPECT_EQ(json,
            "[{\"text\":\"牛乳 \\\"x\\\"\",\"x\":0.1,\"y\":0.25,\"w\":1,\"h\":0},"
            "{\"text\":\"b\",\"x\":0.3333333333333333,\"y\":0.0000001,\"w\":0.5,\"h\":0.04}]");
  // Reads back to the same doubles.
  auto back = nlohmann::json::parse(json);
  // Exact equality proves that parsing the output gives back the very same doubles.
  EXPECT_EQ(back[1]["x"].get<double>(), 1.0 / 3);
  EXPECT_EQ(back[1]["y"].get<double>(), 1e-7);
  EXPECT_EQ(observations_json({}), "[]");
}

TEST(JoinCjk, DropsSpacesBetweenCjkOnly) {
  static const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"牛 乳 を 買 う", "牛乳を買う"},         {"締切 2026/3/14", "締切 2026/3/14"},
      {"Call the dentist", "Call the dentist"}, {"会議  の準備", "会議の準備"},
      {"2026 年 12 月", "2026 年 12 月"},       {"年 月", "年月"},
  };
  // Digits next to CJK keep their spaces; only CJK on both sides of a space drops it.
  for (const auto& c : kCases) EXPECT_EQ(join_cjk(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace kova
