/*
 * Formats window-system values as debug text. Numbers use their shortest round-trip form, with
 * ".0" added when there is no point or exponent. Rectangles and pairs are built from those number
 * texts. Lists join their elements' texts with ", " inside brackets, through one shared template.
 */
#include "native/windowing/window_text.h"

#include <charconv>
#include <cmath>

namespace kova {

std::string_view label_name(WindowLabel w) {
  switch (w) {
    case WindowLabel::Sticky:
      return "sticky";
    case WindowLabel::Workspace:
      return "workspace";
    case WindowLabel::EdgeZone:
      return "edge-zone";
  }
  // Reached only for a value that none of the cases name, such as an integer cast to WindowLabel.
  return "?";
}

std::string debug_number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  // With no precision given, to_chars writes the shortest text that reads back to the same double:
  // 1440.0 gives "1440" and 0.5 gives "0.5".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, end);
  // "1440" becomes "1440.0", while "1e+300" already has an exponent and stays as it is.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string debug_text(const ScreenPts& r) {
  return "ScreenPts { x: " + debug_number(r.x) + ", y: " + debug_number(r.y) +
         ", w: " + debug_number(r.w) + ", h: " + debug_number(r.h) + " }";
}

std::string debug_text(const ScreenPair& p) {
  return "(" + debug_text(p.frame) + ", " + debug_text(p.visible) + ")";
}

namespace {
// Calls the debug_text overload that matches T for each element; an empty span gives "[]".
template <typename T>
std::string list_text(std::span<const T> list) {
  std::string s = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) s += ", ";
    s += debug_text(list[i]);
  }
  return s + "]";
}
}  // namespace

std::string debug_text(std::span<const ScreenPts> list) { return list_text(list); }
std::string debug_text(std::span<const ScreenPair> list) { return list_text(list); }

}  // namespace kova
