#include "native/shell/cli.h"

namespace kova {

std::expected<CliRequest, std::string> parse_cli(std::span<const std::string_view> args) {
  CliRequest req;
  bool help = false, version = false;
  for (std::string_view a : args) {
    if (a == "--serve") {
      req.mode = CliMode::Serve;
      return req;
    }
    CliVerb verb = CliVerb::None;
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version" || a == "-V") {
      version = true;
    } else if (a == "--new-note") {
      verb = CliVerb::NewNote;
    } else if (a == "--show") {
      verb = CliVerb::Show;
    } else if (a == "--quit") {
      verb = CliVerb::Quit;
    } else if (a.starts_with("-")) {
      return std::unexpected("unknown option '" + std::string(a) + "'");
    } else {
      return std::unexpected("unexpected argument '" + std::string(a) + "'");
    }
    if (verb != CliVerb::None) {
      if (req.verb != CliVerb::None && req.verb != verb)
        return std::unexpected("give one of --new-note, --show and --quit at a time");
      req.verb = verb;
    }
  }
  // --help and --version win over everything else on the line, as usual.
  if (help)
    req.mode = CliMode::Help;
  else if (version)
    req.mode = CliMode::Version;
  return req;
}

std::string cli_usage() {
  return "Usage: kova [OPTION]\n"
         "Sticky notes in a strip at the screen edge, with a workspace board beside it.\n"
         "\n"
         "With KOVA running, these act in the running KOVA and return at once; otherwise\n"
         "KOVA starts first (except --quit):\n"
         "  --new-note   open the new-note popup (as Ctrl+Alt+N)\n"
         "  --show       bring the strip to the screen under the pointer\n"
         "  --quit       quit KOVA after it has saved every note\n"
         "\n"
         "  --serve      run without windows and serve the pages to a browser\n"
         "               (its options are in the README)\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and exit\n"
         "\n"
         "Bind 'kova --new-note' or 'kova --show' to a key in the desktop's keyboard\n"
         "settings where Ctrl+Alt+N cannot be used.\n";
}

const char* cli_action(CliVerb verb) {
  switch (verb) {
    case CliVerb::NewNote:
      return "new-note";
    case CliVerb::Show:
      return "show";
    case CliVerb::Quit:
      return "quit";
    case CliVerb::None:
      break;
  }
  return "show";
}

}  // namespace kova
