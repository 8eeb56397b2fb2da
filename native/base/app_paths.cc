/*
 * Resolves the app's folders from HOME, the XDG variables and the user-dirs.dirs file. The notes
 * folder stays at ~/Documents/KOVA whenever that path, or the older ~/Documents/tevra, exists in
 * any form. Only otherwise does it follow the documents folder named in user-dirs.dirs. With HOME
 * unset, the home-based paths come out relative, e.g. "Documents/KOVA".
 */
#include "native/base/app_paths.h"

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <system_error>

namespace kova {

namespace {

std::filesystem::path home_dir() {
  const char* home = std::getenv("HOME");
  return home ? std::filesystem::path(home) : std::filesystem::path();
}

std::filesystem::path home_based(std::initializer_list<const char*> parts) {
  std::filesystem::path p = home_dir();
  for (const char* part : parts) p /= part;
  return p;
}

// Anything by that name counts, a dangling link too: it may be the notes on a drive that is
// not mounted yet. A folder that cannot be looked into counts as well.
bool entry_there(const std::filesystem::path& p) {
  std::error_code ec;
  auto status = std::filesystem::symlink_status(p, ec);
  // Only a clear "no such file" error counts as absent; any other error, such as a permission
  // refusal, counts as present.
  if (ec) return ec != std::errc::no_such_file_or_directory;
  return status.type() != std::filesystem::file_type::not_found;
}

std::filesystem::path config_dir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME is ignored in favour of ~/.config; support_dir treats
  // XDG_DATA_HOME the same way.
  if (xdg && xdg[0] == '/') return xdg;
  return home_based({".config"});
}

}  // namespace

std::optional<std::filesystem::path> parse_user_documents_dir(std::string_view text,
                                                              const std::filesystem::path& home) {
  static constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
  std::optional<std::filesystem::path> found;
  // found is overwritten on each valid line, so the last valid XDG_DOCUMENTS_DIR line wins; lines
  // that fail any step are skipped.
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // A last line without a newline (eol npos) consumes the rest of the text, which ends the loop.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);

    auto skip_blanks = [&line] {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skip_blanks();
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    skip_blanks();
    if (!line.starts_with('=')) continue;
    line.remove_prefix(1);
    skip_blanks();
    if (!line.starts_with('"')) continue;
    line.remove_prefix(1);
    // The shell's double quotes: a backslash keeps the next character as it is.
    std::string value;
    bool closed = false;
    for (size_t i = 0; i < line.size(); ++i) {
      // A backslash at the very end of the value has nothing to keep, so it falls through and is
      // stored literally.
      if (line[i] == '\\' && i + 1 < line.size()) {
        value.push_back(line[++i]);
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value.push_back(line[i]);
      }
    }
    if (!closed) continue;
    std::filesystem::path dir;
    // "$HOME" alone or "$HOME/..." maps onto home, e.g. "$HOME/Docs" gives home/Docs; "$HOMEX" and
    // other relative values are skipped.
    if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/')) {
      dir = home / value.substr(std::min<size_t>(value.size(), 6));
    } else if (value.starts_with('/')) {
      dir = value;
    } else {
      continue;
    }
    // Trailing slashes are trimmed, including the one that "$HOME" alone leaves after home / "",
    // but a lone "/" stays.
    while (dir.native().size() > 1 && dir.native().ends_with('/'))
      dir = dir.native().substr(0, dir.native().size() - 1);
    found = dir;
  }
  return found;
}

std::optional<std::filesystem::path> user_documents_dir() {
  std::ifstream in(config_dir() / "user-dirs.dirs", std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return parse_user_documents_dir(ss.str(), home_dir());
}

std::filesystem::path tevra_dir() {
  std::filesystem::path in_documents = home_based({"Documents", "KOVA"});
  // Without HOME, the relative default is returned without checking the filesystem.
  if (home_dir().empty()) return in_documents;
  if (entry_there(in_documents) || entry_there(legacy_tevra_dir())) return in_documents;
  if (auto documents = user_documents_dir()) return *documents / "KOVA";
  return in_documents;
}

std::filesystem::path legacy_tevra_dir() { return home_based({"Documents", "tevra"}); }

std::filesystem::path support_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "KOVA";
  return home_based({".local", "share", "KOVA"});
}

}  // namespace kova
