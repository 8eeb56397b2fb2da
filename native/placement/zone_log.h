// The zone log: placement and edge-zone trace lines appended to one file in /tmp.
//
// The file sits in a world-writable folder, so it is opened without following links,
// created private (0600) and written only when it is a regular file owned by this user;
// anything else is skipped silently. Writing never fails visibly.
#pragma once

#include <filesystem>
#include <string_view>

namespace kova {

inline constexpr const char* kZoneLogPath = "/tmp/kova-zone.log";

// Appends `line` and a line end.
void zone_debug_log(std::string_view line);
// Appends to another file with the same rules (tests).
void zone_debug_log_to(const std::filesystem::path& path, std::string_view line);

}  // namespace kova
