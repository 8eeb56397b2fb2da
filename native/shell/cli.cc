/*
 * Turns kova's arguments into a mode and an optional verb, and builds both the --help text and the
 * roff manual page from one set of option tables. parse_cli reads the arguments once, collecting
 * flags and at most one distinct verb, then settles the mode at the end. cli_usage wraps the
 * tables into plain text through wrap and help_options, while cli_man_page passes the same strings
 * through roff and man_options.
 */
#include "native/shell/cli.h"

#include <algorithm>

namespace kova {

std::expected<CliRequest, std::string> parse_cli(std::span<const std::string_view> args) {
  CliRequest req;
  bool help = false, version = false;
  for (std::string_view a : args) {
    // --serve returns at once, keeping any verb read before it, so no later argument is checked
    // and a --help after it has no effect.
    if (a == "--serve") {
      req.mode = CliMode::Serve;
      return req;
    }
    // Reset for each argument, so only the argument just read is compared with the verb already
    // collected.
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
      // The same verb twice, as in --quit --quit, is kept; two different verbs fail.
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
  // Help beats Version, and a verb read alongside stays in the request: --new-note -h gives Help
  // with NewNote.
  return req;
}

namespace {

// The texts of `kova --help` and of the manual page, kept once here.
struct OptionText {
  std::string_view names;  // comma-separated, as written on the command line
  std::string_view text;
};

constexpr std::string_view kSummary =
    "Sticky notes in a strip at the screen edge, with a workspace board beside it.";
constexpr std::string_view kVerbsIntro =
    "With KOVA running, these act in the running KOVA and return at once; otherwise KOVA "
    "starts first (except --quit):";
constexpr OptionText kVerbOptions[] = {
    {"--new-note", "open the new-note popup (as Ctrl+Alt+N)"},
    {"--show", "bring the strip to the screen under the pointer"},
    {"--quit", "quit KOVA after it has saved every note"},
};
constexpr OptionText kOtherOptions[] = {
    {"--serve",
     "run without windows and serve the pages to a browser (its options are in the README)"},
    {"-h, --help", "show this help and exit"},
    {"-V, --version", "show the version and exit"},
};
constexpr std::string_view kKeyNote =
    "Bind 'kova --new-note' or 'kova --show' to a key in the desktop's keyboard settings where "
    "Ctrl+Alt+N cannot be used.";
// The manual page alone has room for where the files are.
constexpr OptionText kFiles[] = {
    {"~/Documents/KOVA",
     "The notes folder: one Markdown file per note, in the folders sticky, workspace, archive "
     "and trash. On a first start where the desktop's documents folder is another one "
     "(XDG_DOCUMENTS_DIR in ~/.config/user-dirs.dirs), the notes folder is KOVA in that "
     "folder; an existing ~/Documents/KOVA is always kept."},
    {"~/.local/share/KOVA",
     "Preferences, the daily backups of the notes and the pages' own data ($XDG_DATA_HOME/KOVA "
     "when XDG_DATA_HOME is set)."},
};

constexpr size_t kHelpWidth = 79;

// Appends `text` wrapped at kHelpWidth, its lines starting at column `indent`; the first line
// continues whatever `out` already holds on its last line (`column` wide).
void wrap(std::string& out, std::string_view text, size_t indent, size_t column) {
  while (!text.empty()) {
    size_t room = kHelpWidth > column ? kHelpWidth - column : 1;
    size_t take = text.size();
    if (take > room) {
      // Breaks at the last space within room. With no such space, or one only at index 0, the line
      // runs to the next space, so an overlong word stays whole. Example: at column 17, room is
      // 62, and a 70-character text breaks at its last space at or before index 62.
      size_t cut = text.rfind(' ', room);
      take = cut == std::string_view::npos || cut == 0 ? text.find(' ') : cut;
      if (take == std::string_view::npos) take = text.size();
    }
    out.append(text.substr(0, take));
    out.push_back('\n');
    text.remove_prefix(take);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // Indentation is written only when more text follows, so the block never ends in bare spaces;
    // from then on the column is the indent.
    if (!text.empty()) out.append(indent, ' ');
    column = indent;
  }
}

void help_options(std::string& out, std::span<const OptionText> options, size_t names_width) {
  for (const OptionText& o : options) {
    std::string lead = "  " + std::string(o.names);
    // Pads to two columns past the widest names. With names_width 13, --show (6 characters) gets 9
    // spaces, so every description and its wrapped lines start at column 17.
    lead.append(2 + names_width - o.names.size(), ' ');
    out.append(lead);
    wrap(out, o.text, lead.size(), lead.size());
  }
}

// Roff for running text: backslashes and hyphen-minus escaped (options are typed with ASCII
// minus signs), and nothing at the start of a line that roff would take for a request.
std::string roff(std::string_view text) {
  std::string out;
  // Only the start of the whole text is guarded: the \& keeps a leading period or apostrophe from
  // being read as a roff request.
  if (!text.empty() && (text.front() == '.' || text.front() == '\'')) out = "\\&";
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out.push_back(c);
  }
  return out;
}

void man_options(std::string& out, std::span<const OptionText> options) {
  for (const OptionText& o : options) {
    out += ".TP\n";
    std::string_view names = o.names;
    bool first = true;
    while (!names.empty()) {
      // Names are split at ", " and each is set in bold. The last piece has no comma, so npos
      // takes the rest and empties names, which ends the loop.
      size_t comma = names.find(", ");
      std::string_view name = names.substr(0, comma);
      out += (first ? "" : ", ") + ("\\fB" + roff(name) + "\\fR");
      first = false;
      names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 2);
    }
    out += "\n" + roff(o.text) + "\n";
  }
}

}  // namespace

std::string cli_usage() {
  size_t names_width = 0;
  // Measured over both tables, so the verb rows and the other rows line up with each other.
  for (auto options : {std::span(kVerbOptions), std::span(kOtherOptions)})
    for (const OptionText& o : options) names_width = std::max(names_width, o.names.size());
  std::string out = "Usage: kova [OPTION]\n";
  wrap(out, kSummary, 0, 0);
  out += "\n";
  wrap(out, kVerbsIntro, 0, 0);
  help_options(out, kVerbOptions, names_width);
  out += "\n";
  help_options(out, kOtherOptions, names_width);
  out += "\n";
  wrap(out, kKeyNote, 0, 0);
  return out;
}

std::string cli_man_page(std::string_view version, std::string_view date) {
  // NAME: the summary as a phrase, "kova \- sticky notes in a strip ...".
  std::string what(kSummary);
  // NAME needs a phrase: the final period is dropped and an ASCII capital first letter is lowered.
  if (!what.empty() && what.back() == '.') what.pop_back();
  if (!what.empty() && what.front() >= 'A' && what.front() <= 'Z') what.front() += 'a' - 'A';
  std::string out;
  // The date also passes through roff, so 2030-01-02 comes out with escaped minus signs.
  out += ".TH KOVA 1 \"" + roff(date) + "\" \"KOVA " + roff(version) + "\" \"User Commands\"\n";
  out += ".SH NAME\nkova \\- " + roff(what) + "\n";
  out += ".SH SYNOPSIS\n.B kova\n[\\fIOPTION\\fR]\n";
  out += ".SH DESCRIPTION\n" + roff(kSummary) + "\n";
  out += ".SH OPTIONS\n" + roff(kVerbsIntro) + "\n";
  man_options(out, kVerbOptions);
  man_options(out, kOtherOptions);
  out += ".SH NOTES\n" + roff(kKeyNote) + "\n";
  out += ".SH FILES\n";
  man_options(out, kFiles);
  return out;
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
  // CliVerb::None, a bare kova start, asks the running instance for show.
  return "show";
}

}  // namespace kova
