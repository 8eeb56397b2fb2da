/*
 * Keeps a process-wide map of the value each overridden variable had before its first change.
 * user_environment walks environ and uses that map to restore those variables, or to drop those
 * that were unset.
 */
#include "native/base/own_env.h"

#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string_view>

namespace kova {
namespace {

// Each variable set_own_env changed, with the value it had before (none: it was not set).
std::map<std::string, std::optional<std::string>, std::less<>>& changed() {
  static std::map<std::string, std::optional<std::string>, std::less<>> m;
  return m;
}

}  // namespace

void set_own_env(const char* name, const char* value, bool overwrite) {
  const char* before = ::getenv(name);
  if (before && !overwrite) return;
  // Only the first change is recorded, so later calls for the same name keep the value KOVA found,
  // as the test's double override checks.
  if (!changed().contains(name)) {
    changed().emplace(name, before ? std::optional<std::string>(before) : std::nullopt);
  }
  ::setenv(name, value, 1);
}

std::vector<std::string> user_environment() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    // An entry without '=' uses its whole text as the name, because find returns npos and substr
    // then takes everything.
    const auto it = changed().find(entry.substr(0, entry.find('=')));
    if (it == changed().end()) {
      out.emplace_back(entry);
    } else if (it->second) {
      out.push_back(it->first + "=" + *it->second);
    }
  }
  return out;
}

}  // namespace kova
