#include "native/shell/cli.h"

#include <gtest/gtest.h>

#include <vector>

namespace kova {
namespace {

std::expected<CliRequest, std::string> parse(std::vector<std::string_view> args) {
  return parse_cli(args);
}

TEST(Cli, OptionsAndVerbs) {
  const struct {
    std::vector<std::string_view> args;
    CliMode mode;
    CliVerb verb;
  } kCases[] = {
      {{}, CliMode::Desktop, CliVerb::None},
      {{"--new-note"}, CliMode::Desktop, CliVerb::NewNote},
      {{"--show"}, CliMode::Desktop, CliVerb::Show},
      {{"--quit"}, CliMode::Desktop, CliVerb::Quit},
      {{"--quit", "--quit"}, CliMode::Desktop, CliVerb::Quit},
      {{"--help"}, CliMode::Help, CliVerb::None},
      {{"--new-note", "-h"}, CliMode::Help, CliVerb::NewNote},
      {{"--version"}, CliMode::Version, CliVerb::None},
      // The browser-hosted mode reads its own options, known to it alone.
      {{"--serve", "--port", "0", "--bogus"}, CliMode::Serve, CliVerb::None},
  };
  for (const auto& c : kCases) {
    auto r = parse(c.args);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->mode, c.mode);
    EXPECT_EQ(r->verb, c.verb);
  }
}

TEST(Cli, RefusesWhatItDoesNotKnow) {
  const struct {
    std::vector<std::string_view> args;
    const char* error;
  } kCases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--help", "--bogus"}, "unknown option '--bogus'"},
      {{"notes.md"}, "unexpected argument 'notes.md'"},
      {{"--new-note", "--quit"}, "give one of --new-note, --show and --quit at a time"},
  };
  for (const auto& c : kCases) {
    auto r = parse(c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
}

}  // namespace
}  // namespace kova
