// Where KOVA keeps its files, defined once. Each call reads the environment afresh (tests
// point HOME elsewhere); none creates anything.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kova {

// The notes folder. $HOME/Documents/KOVA when that (or the legacy $HOME/Documents/tevra) is
// there: notes are never left behind. Otherwise KOVA in the desktop's documents folder as
// user_documents_dir() names it ("~/Dokumente/KOVA"), else $HOME/Documents/KOVA
// ("Documents/KOVA" when HOME is unset). Looks at the disk: the folders above and the
// user-dirs file.
std::filesystem::path tevra_dir();
// $HOME/Documents/tevra, where earlier versions kept the notes.
std::filesystem::path legacy_tevra_dir();
// The app data folder (preferences, backups, web data): $XDG_DATA_HOME/KOVA when
// XDG_DATA_HOME is absolute, else $HOME/.local/share/KOVA.
std::filesystem::path support_dir();

// The documents folder that XDG_DOCUMENTS_DIR names in $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs), read as GLib and the desktops read it: `"$HOME/..."` or an
// absolute path in double quotes, the last such line wins. Nothing when the file or the line
// is missing or names a relative path. The file is read, never run.
std::optional<std::filesystem::path> user_documents_dir();
// The value of XDG_DOCUMENTS_DIR in the text of a user-dirs file, with `home` for $HOME.
std::optional<std::filesystem::path> parse_user_documents_dir(std::string_view text,
                                                              const std::filesystem::path& home);

}  // namespace kova
