// Diagnostics: one line at a time to standard error, with the bracketed tag of its module
// ("[kova]", "[kova-power]", ...) at its start.
#pragma once

#include <functional>
#include <string_view>

namespace kova {

// One diagnostic line, without its line end.
using LogSink = std::function<void(std::string_view line)>;
// The default sink: standard error, one write per line, so that lines from several threads
// do not interleave.
void log_to_stderr(std::string_view line);

}  // namespace kova
