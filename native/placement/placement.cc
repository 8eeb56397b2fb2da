/*
 * Builds a Placement over its window system, main thread and clock, with the data directory
 * defaulting to support_dir, and routes its output. Events go to the set emitter or nowhere, and
 * the guard counts as inactive without its hook. Each line sink falls back to standard error,
 * standard output or the zone log.
 */
#include "native/placement/placement.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "native/base/app_paths.h"
#include "native/placement/zone_log.h"

namespace kova {

Placement::Placement(WindowSystem& ws, MainThread& main, Clock& clock)
    : ws_(ws), main_(main), clock_(clock), data_dir_(support_dir) {}

void Placement::emit(std::string_view name, const nlohmann::ordered_json& payload) {
  if (emit_) emit_(name, payload);
}

std::filesystem::path Placement::data_dir() const { return data_dir_(); }

bool Placement::guard_active() const { return guard_.active && guard_.active(); }

void Placement::diagnostic_line(const std::string& line) {
  if (diag_out_) {
    diag_out_(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

void Placement::health_line(const std::string& line) {
  if (health_out_) {
    health_out_(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Placement::zone_log(std::string_view line) {
  if (zone_out_) {
    zone_out_(line);
  } else {
    zone_debug_log(line);
  }
}

}  // namespace kova
