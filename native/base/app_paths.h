// Where KOVA keeps its files, defined once. Each call reads the environment afresh (tests
// point HOME elsewhere) and touches no disk.
#pragma once

#include <filesystem>

namespace kova {

// The notes folder: $HOME/Documents/KOVA ("Documents/KOVA" when HOME is unset).
std::filesystem::path tevra_dir();
// $HOME/Documents/tevra, where earlier versions kept the notes.
std::filesystem::path legacy_tevra_dir();
// The app data folder (preferences, backups, web data): $XDG_DATA_HOME/KOVA when
// XDG_DATA_HOME is absolute, else $HOME/.local/share/KOVA.
std::filesystem::path support_dir();

}  // namespace kova
