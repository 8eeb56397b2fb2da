#include "native/base/app_paths.h"

#include <cstdlib>
#include <initializer_list>

namespace kova {

namespace {

std::filesystem::path home_based(std::initializer_list<const char*> parts) {
  const char* home = std::getenv("HOME");
  std::filesystem::path p = home ? std::filesystem::path(home) : std::filesystem::path();
  for (const char* part : parts) p /= part;
  return p;
}

}  // namespace

std::filesystem::path tevra_dir() { return home_based({"Documents", "KOVA"}); }

std::filesystem::path legacy_tevra_dir() { return home_based({"Documents", "tevra"}); }

std::filesystem::path support_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "KOVA";
  return home_based({".local", "share", "KOVA"});
}

}  // namespace kova
