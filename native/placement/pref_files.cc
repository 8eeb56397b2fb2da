/*
 * Reads and writes the strip's small preference files under the data folder. Writing creates the
 * folder first and ignores any failure from either step. Reading yields nothing when the file
 * cannot be opened or read, so each Placement reader falls back to its own default.
 */
#include "native/placement/pref_files.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "native/base/durable_file.h"
#include "native/placement/placement.h"

namespace kova {

void write_pref_file(const std::filesystem::path& dir, const char* name, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  (void)write_file_durably(dir / name, text);
}

std::optional<std::string> read_pref_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // A stream that hit a hard read error may hold partial text, so it counts as unreadable.
  if (in.bad()) return std::nullopt;
  return ss.str();
}

std::string Placement::read_persisted_tevra_style() {
  auto text = read_pref_file(data_dir() / "tevra_style");
  // A missing file gives "black"; any text read is passed through canonical_tevra_style.
  return text ? canonical_tevra_style(*text) : "black";
}

bool Placement::read_persisted_dock_left() {
  auto text = read_pref_file(data_dir() / "dock_edge");
  // A missing file means the right edge.
  return text && dock_left_from_text(*text);
}

}  // namespace kova
