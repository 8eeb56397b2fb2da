/*
 * Builds, writes, reads and removes the XDG autostart desktop entry, and exposes this as two
 * main-thread commands. The entry's path is worked out from the environment on each call. The Exec
 * value passes through desktop_exec_argument, and the entry is written with write_file_durably.
 */
#include "native/app/autostart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kova {

std::filesystem::path autostart_entry_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // XDG_CONFIG_HOME is used only when it is an absolute path; an unset, empty or relative value
  // falls back to $HOME/.config. With HOME unset as well, the base is the relative path ".config".
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home ? home : "") / ".config";
  }
  return base / "autostart" / "kova.desktop";
}

std::string desktop_exec_argument(std::string_view program) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty program is quoted so that it still forms one argument. Example: "/opt/my apps/kova"
  // holds a space, so it comes out as "\"/opt/my apps/kova\"".
  bool quote = program.empty() || program.find_first_of(kReserved) != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : program) {
    // '%' is doubled whether or not the value is quoted, because the Exec key reads % as the start
    // of a field code.
    if (c == '%') {
      out += "%%";
      continue;
    }
    // Only quoted values need these escapes: all four characters are in kReserved, so an unquoted
    // program never contains them.
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (quote) out += '"';
  // The entry's values are one line each; a line break cannot be written into one safely.
  std::string escaped;
  // Any line feed has already forced quoting, since '\n' is in kReserved. This pass then writes it
  // as the two characters backslash and n.
  for (char c : out) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  return escaped;
}

std::string autostart_entry_text(std::string_view program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=KOVA\n"
         "Comment=Sticky notes in a strip at the screen edge\n"
         "Exec=" +
         desktop_exec_argument(program) +
         "\n"
         "Icon=kova\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool autostart_enabled() {
  std::ifstream in(autostart_entry_path());
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Lines are compared whole and exactly, so a variant such as "Hidden = true" or a line ending
    // in '\r' does not switch the entry off.
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

Status set_autostart(bool enabled, std::string_view program) {
  const std::filesystem::path path = autostart_entry_path();
  std::error_code ec;
  if (!enabled) {
    // Removing a file that does not exist reports no error, so switching off twice succeeds.
    std::filesystem::remove(path, ec);
    if (ec) return std::unexpected(os_error_text(ec.value()));
    return {};
  }
  // The autostart folder and any missing parents are created before the write.
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return std::unexpected(os_error_text(ec.value()));
  return write_file_durably(path, autostart_entry_text(program));
}

namespace {

// The binary that runs now, so the entry starts this KOVA (or "kova" from PATH).
std::string running_program() {
  std::error_code ec;
  // If the link cannot be read, the entry falls back to "kova", found on PATH.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec || self.empty() ? std::string("kova") : self.native();
}

}  // namespace

void register_autostart_commands(Registry& r) {
  r.add("autostart_enabled", RunOn::Main,
        [](const Args&) -> CommandResult { return Json(autostart_enabled()); });
  r.add("set_autostart", RunOn::Main, [](const Args& a) -> CommandResult {
    auto enabled = a.boolean("enabled");
    if (!enabled) return std::unexpected(enabled.error());
    if (auto st = set_autostart(*enabled, running_program()); !st)
      return std::unexpected("start at login could not be changed: " + st.error());
    return Json();
  });
}

}  // namespace kova
