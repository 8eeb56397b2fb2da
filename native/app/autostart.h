// Start at login, by the XDG autostart convention: $XDG_CONFIG_HOME/autostart/kova.desktop
// (default ~/.config/autostart) starts KOVA when the desktop session starts.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "native/app/registry.h"
#include "native/base/durable_file.h"

namespace kova {

// The autostart entry's path; reads the environment on every call.
std::filesystem::path autostart_entry_path();
// The entry's text for starting `program` (an absolute path or a name on PATH).
std::string autostart_entry_text(std::string_view program);
// `program` as one argument of a desktop entry's Exec key: quoted when it holds characters
// the key treats specially, with `"`, `` ` ``, `$` and `\` escaped and `%` doubled.
std::string desktop_exec_argument(std::string_view program);

// True when the entry exists and is not switched off (Hidden=true or
// X-GNOME-Autostart-enabled=false).
bool autostart_enabled();
// Writes the entry for `program` (durably) or removes it. Removing a missing entry succeeds.
Status set_autostart(bool enabled, std::string_view program);

// `autostart_enabled` → bool and `set_autostart` { enabled } → nothing; the entry starts the
// running binary.
void register_autostart_commands(Registry& registry);

}  // namespace kova
