/*
 * Checks parse_serve_options for both flag spellings, for ignored unknown arguments and for
 * refused values. It also checks parse_screens for lists, fractions, blank input and malformed
 * entries.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "native/shell/serve.h"

namespace kova {
namespace {

// Copies the arguments into a vector, which the span parameter then views.
std::expected<ServeOptions, std::string> parse(std::initializer_list<std::string_view> args) {
  std::vector<std::string_view> v(args);
  return parse_serve_options(v);
}

TEST(ServeOptions, ReadsItsOwnFlagsAndLeavesOthers) {
  auto o = parse({"--serve", "--port", "8123", "--screens", "0,0,1440,900", "--other"});
  ASSERT_TRUE(o) << o.error();
  EXPECT_TRUE(o->serve);
  EXPECT_EQ(o->port, 8123);
  ASSERT_EQ(o->screens.size(), 1u);
  // With four numbers the visible frame equals the frame.
  EXPECT_EQ(o->screens[0], (ServeScreen{0, 0, 1440, 900, 0, 0, 1440, 900}));

  EXPECT_EQ(o->pages_dir, "");

  // Uses the name=value spelling; without --serve, serve stays false.
  auto eq = parse({"--port=0", "--screens=0,0,10,10", "--pages-dir=/src/pages"});
  ASSERT_TRUE(eq) << eq.error();
  EXPECT_EQ(eq->pages_dir, "/src/pages");
  EXPECT_FALSE(eq->serve);
  EXPECT_EQ(eq->port, 0);
  EXPECT_EQ(eq->screens.size(), 1u);
}

TEST(ServeOptions, BadValuesAreRefused) {
  // Each of these must fail: a missing value, a port out of range or with extra characters, an
  // empty value, or only three screen numbers.
  for (auto args : {std::initializer_list<std::string_view>{"--port"},
                    {"--port", "65536"},
                    {"--port", "-1"},
                    {"--port", "80x"},
                    {"--port="},
                    {"--screens"},
                    {"--screens", "0,0,10"}}) {
    auto o = parse(args);
    EXPECT_FALSE(o) << *args.begin() << " " << (args.size() > 1 ? *(args.begin() + 1) : "");
  }
}

TEST(ServeOptions, ScreenList) {
  auto two = parse_screens("0,0,1440,900,0,0,1440,875; 1440,-100,1920,1080;");
  ASSERT_TRUE(two) << two.error();
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0], (ServeScreen{0, 0, 1440, 900, 0, 0, 1440, 875}));
  EXPECT_EQ((*two)[1], (ServeScreen{1440, -100, 1920, 1080, 1440, -100, 1920, 1080}));

  auto fractional = parse_screens("0.5,0,100.25,50");
  ASSERT_TRUE(fractional);
  EXPECT_EQ((*fractional)[0].w, 100.25);

  // An empty spec is a valid, empty list.
  EXPECT_TRUE(parse_screens("")->empty());
  // Covers a zero or negative size, non-numbers, seven numbers, a trailing comma, an empty field
  // and a zero visible width.
  for (const char* bad : {"0,0,0,900", "0,0,10,-1", "a,b,c,d", "0,0,10,10,0,0,10", "0,0,10,10,",
                          "0,,10,10", "0,0,10,10,0,0,0,10"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_screens(bad));
  }
}

}  // namespace
}  // namespace kova
