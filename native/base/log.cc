/*
 * Appends a newline and writes the line to stderr in a single fwrite, then flushes it.
 */
#include "native/base/log.h"

#include <cstdio>
#include <string>

namespace kova {

void log_to_stderr(std::string_view line) {
  std::string s(line);
  s.push_back('\n');
  std::fwrite(s.data(), 1, s.size(), stderr);
  std::fflush(stderr);
}

}  // namespace kova
