// The strip's two preference files in the app's data folder: "dock_edge" (left or right) and
// "tevra_style" (black, white or glass), each a line of text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kova {

// Writes a small preference file as notes are written (temporary file, flush, rename).
void write_pref_file(const std::filesystem::path& dir, const char* name, std::string_view text);
// The file's content; absent when it cannot be read.
std::optional<std::string> read_pref_file(const std::filesystem::path& file);

}  // namespace kova
