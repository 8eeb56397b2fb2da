// The command line of `kova`: what to do, decided before any display or bus is touched.
//
//   kova                 start KOVA (or summon the running one)
//   kova --new-note      in the running KOVA: the new-note shortcut (starts KOVA if needed)
//   kova --show          in the running KOVA: the tray's summon (starts KOVA if needed)
//   kova --quit          the running KOVA quits after its pages have saved
//   kova --serve ...     the browser-hosted mode (its own options, serve.h)
//   kova --help | --version
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace kova {

enum class CliMode { Desktop, Serve, Help, Version };
enum class CliVerb { None, NewNote, Show, Quit };

struct CliRequest {
  CliMode mode = CliMode::Desktop;
  CliVerb verb = CliVerb::None;
};

// Parses the arguments after the program name. Unknown options, stray arguments and two
// verbs at once fail with a message for standard error (the caller exits with code 2).
// After --serve the rest belongs to the browser-hosted mode.
std::expected<CliRequest, std::string> parse_cli(std::span<const std::string_view> args);

// The text of `kova --help`, wrapped at 79 columns.
std::string cli_usage();

// The manual page kova(1) in roff, made from the same texts as cli_usage() (the build writes
// it with kova_man_page, man_page_main.cc). `date` (YYYY-MM-DD) and `version` go into its title
// line.
std::string cli_man_page(std::string_view version, std::string_view date);

// The action name in the running instance for a verb ("new-note", "show", "quit").
const char* cli_action(CliVerb verb);

}  // namespace kova
