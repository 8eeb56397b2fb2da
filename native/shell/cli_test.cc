/*
 * Checks parse_cli against tables of accepted and refused argument lists. It then checks that the
 * help and the manual page name the options the parser accepts and share their texts, that the
 * title line carries the version and date, and that no help line exceeds 79 columns.
 */
#include "native/shell/cli.h"

#include <gtest/gtest.h>

#include <vector>

namespace kova {
namespace {

// The vector converts to the span parse_cli takes, so each case can be written as a braced list.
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

// The help and the manual page come from one set of texts: every option the parser takes is in
// both, and the help names nothing the parser refuses.
TEST(Cli, HelpAndManualPageNameTheSameOptions) {
  const std::string help = cli_usage();
  const std::string man = cli_man_page("9.8.7", "2030-01-02");
  std::string man_typed;  // roff's minus signs read back as typed
  for (size_t i = 0; i < man.size(); ++i) {
    // Drops the backslash of each \- so that options can be found as typed: \fB\-\-show\fR becomes
    // \fB--show\fR.
    if (man.compare(i, 2, "\\-") == 0) ++i;
    man_typed.push_back(man[i]);
  }
  for (std::string_view opt :
       {"--new-note", "--show", "--quit", "--serve", "-h", "--help", "-V", "--version"}) {
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
    EXPECT_NE(man_typed.find("\\fB" + std::string(opt) + "\\fR"), std::string::npos) << opt;
    EXPECT_TRUE(parse(std::vector<std::string_view>{opt}).has_value()) << opt;
  }
  // Visits each help line that starts with two spaces and a minus, and takes its first name up to
  // a space, comma or newline. For "-h, --help" that is -h alone.
  for (size_t at = help.find("  -"); at != std::string::npos; at = help.find("\n  -", at + 1)) {
    size_t start = help.find('-', at);
    std::string_view name(help.data() + start, help.find_first_of(" ,\n", start) - start);
    EXPECT_TRUE(parse(std::vector<std::string_view>{name}).has_value()) << name;
  }
  for (std::string_view line : {std::string_view("Sticky notes in a strip at the screen edge"),
                                std::string_view("where Ctrl+Alt+N cannot be used")}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
    EXPECT_NE(man_typed.find(line), std::string::npos) << line;
  }
  // The date's minus signs appear escaped in the title line; the version contains none.
  EXPECT_TRUE(man.starts_with(".TH KOVA 1 \"2030\\-01\\-02\" \"KOVA 9.8.7\""));
  for (size_t at = 0; at < help.size();) {
    size_t eol = help.find('\n', at);
    // help ends with a newline, so the last find still succeeds and at reaches help.size(), which
    // ends the loop.
    EXPECT_LE(eol - at, 79u) << help.substr(at, eol - at);
    at = eol + 1;
  }
}

}  // namespace
}  // namespace kova
