// The text forms of the window-system values, as the logs and the simulated backend's call
// record write them.
#pragma once

#include <span>
#include <string>

#include "native/windowing/window_system.h"

namespace kova {

// "ScreenPts { x: 0.0, y: 0.0, w: 1440.0, h: 900.0 }"
std::string debug_text(const ScreenPts& r);
// "(ScreenPts { .. }, ScreenPts { .. })"
std::string debug_text(const ScreenPair& p);
// "[a, b]" over the elements' debug texts.
std::string debug_text(std::span<const ScreenPts> list);
std::string debug_text(std::span<const ScreenPair> list);
// A number as a debug text: shortest round-trip form, integral values with ".0".
std::string debug_number(double v);

}  // namespace kova
