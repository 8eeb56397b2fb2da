/*
 * Computes placement geometry from screen rectangles in points, using a lower-left origin, and
 * from monitors in physical pixels, using a top-left origin. Matching converts between the two.
 * The monitor origin is divided by its scale. The y axis is flipped against the first screen's
 * frame height. The containment test and the pixel casts saturate at the integer limits instead of
 * wrapping. The text helpers turn persisted file contents into a canonical style and a dock side.
 */
#include "native/placement/geometry.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kova {

// The strip always spans the full frame height at the docked edge. The workspace overlaps the
// strip by 2 points and ends at the visible edge on the far side, with its width floored at 1.
// Example: a 1440 frame docked left with visible 0..1370 gives x = max(268, 0) = 268 and w = 1370
// − 268 = 1102.
PairFrames pair_frames_unclamped(const ScreenPair& screen, bool dock_left) {
  const ScreenPts& f = screen.frame;
  const ScreenPts& v = screen.visible;
  PairFrames out;
  out.sticky = {dock_left ? f.x : f.x + f.w - kStickyWidthPts, f.y, kStickyWidthPts, f.h};
  double x, w;
  if (dock_left) {
    x = std::max(f.x + kStickyWidthPts - 2, v.x);
    w = v.x + v.w - x;
  } else {
    x = v.x;
    w = (f.x + f.w - kStickyWidthPts) + 2 - v.x;
  }
  out.workspace = {x, f.y, std::max(w, 1.0), f.h};
  return out;
}

// Example: the frame is 200 wide at x 2000, docked left. The strip takes sw = 200 at 2000. The
// workspace edge e = 2268 gives w = 2200 − 2268, floored to 1. Then x = min(2268, 2199) = 2199, so
// the workspace stays inside.
PairFrames pair_frames_clamped(const ScreenPair& screen, bool dock_left) {
  const ScreenPts& f = screen.frame;
  const ScreenPts& v = screen.visible;
  const double fw = std::max(f.w, 0.0);
  const double fh = std::max(f.h, 0.0);
  PairFrames out;

  double sw = std::min(fw, kStickyWidthPts);
  double sx = dock_left ? f.x : std::max(f.x + f.w - kStickyWidthPts, f.x);
  sx = std::min(sx, f.x + fw - sw);
  out.sticky = {sx, f.y, sw, fh};

  double x, w;
  if (dock_left) {
    double e = std::max(f.x + kStickyWidthPts - 2, v.x);
    x = std::max(e, f.x);
    // Width is measured from e, not from the clamped x.
    w = v.x + v.w - e;
  } else {
    x = std::max(v.x, f.x);
    w = f.x + f.w - (kStickyWidthPts - 2) - v.x;
  }
  // Floor first, then cap, so a zero-width frame yields width 0.
  w = std::min(std::max(w, 1.0), fw);
  x = std::min(x, f.x + fw - w);
  out.workspace = {x, f.y, w, fh};
  return out;
}

namespace geom {
namespace {
int32_t sat(int64_t v) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}
int32_t sat_add(int32_t a, int32_t b) { return sat(int64_t{a} + int64_t{b}); }
int32_t sat_sub(int32_t a, int32_t b) { return sat(int64_t{a} - int64_t{b}); }
}  // namespace

// An unsigned size of 2^31 or more casts to a negative int32, so r is rejected. The same cast
// shrinks a candidate's far edge. Example: r.x = −4 with tol 4 against c.x = 0 passes (−4 ≥ −4),
// while −5 fails.
bool is_rect_fully_inside_any_phys_tol(const PhysRect& r, std::span<const PhysRect> list,
                                       int32_t tol) {
  // Sizes take part as signed values: a size past the signed range reads as negative.
  const auto rw = static_cast<int32_t>(r.w);
  const auto rh = static_cast<int32_t>(r.h);
  if (rw <= 0 || rh <= 0 || list.empty()) return false;
  if (tol < 0) tol = 0;
  const int32_t right = sat_add(r.x, rw);
  const int32_t bottom = sat_add(r.y, rh);
  for (const PhysRect& c : list) {
    const auto cw = static_cast<int32_t>(c.w);
    const auto ch = static_cast<int32_t>(c.h);
    if (r.x >= sat_sub(c.x, tol) && r.y >= sat_sub(c.y, tol) &&
        right <= sat_add(sat_add(c.x, cw), tol) && bottom <= sat_add(sat_add(c.y, ch), tol)) {
      return true;
    }
  }
  return false;
}
}  // namespace geom

// The screen's top, measured from the top, is H − f.y − f.h. Example: scale 2, monitor x 2003
// gives 1001.5, within 2 of a frame at 1000. The fallback uses squared distance, and the strict <
// keeps the earlier screen on a tie.
std::optional<ScreenPair> match_screen_for_monitor(std::span<const ScreenPair> screens,
                                                   const MonitorInfo& m) {
  if (screens.empty()) return std::nullopt;
  const double s = m.scale_factor;
  const double mx = m.x / s;
  const double my = m.y / s;
  const double H = screens[0].frame.h;
  for (const ScreenPair& p : screens) {
    const ScreenPts& f = p.frame;
    if (std::abs(f.x - mx) <= 2.0 && std::abs((H - f.y - f.h) - my) <= 2.0) return p;
  }
  std::optional<ScreenPair> best;
  double best_d = 0;
  for (const ScreenPair& p : screens) {
    const ScreenPts& f = p.frame;
    const double dx = f.x - mx;
    const double dy = (H - f.y - f.h) - my;
    const double d = dx * dx + dy * dy;
    if (!best || d < best_d) {
      best = p;
      best_d = d;
    }
  }
  return best;
}

namespace {
// NaN gives 0; values beyond the range saturate, and negatives give 0 for unsigned types. Other
// values truncate toward zero.
template <typename T>
T trunc_cast(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (v <= lo) return std::numeric_limits<T>::min();
  if (v >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(std::trunc(v));
}
}  // namespace

// The tolerance here is 1, not 2. Example at scale 1.5: y = 1.5 × (800 − 50.5 − 724.6) = 37.35,
// truncated to 37.
std::optional<PhysRect> visible_frame_phys_for_monitor(std::span<const ScreenPair> screens,
                                                       const MonitorInfo& m) {
  if (screens.empty()) return std::nullopt;
  const double s = m.scale_factor;
  const double H = screens[0].frame.h;
  for (const ScreenPair& p : screens) {
    const ScreenPts& f = p.frame;
    if (std::abs(f.x - m.x / s) <= 1.0 && std::abs((H - f.y - f.h) - m.y / s) <= 1.0) {
      const ScreenPts& v = p.visible;
      return PhysRect{trunc_cast<int32_t>(s * v.x), trunc_cast<int32_t>(s * (H - v.y - v.h)),
                      trunc_cast<uint32_t>(s * v.w), trunc_cast<uint32_t>(s * v.h)};
    }
  }
  return std::nullopt;
}

std::optional<size_t> screen_index_at(std::span<const ScreenPair> screens, PointPts p) {
  for (size_t i = 0; i < screens.size(); ++i) {
    const ScreenPts& f = screens[i].frame;
    if (f.x <= p.x && p.x < f.x + f.w && f.y <= p.y && p.y < f.y + f.h) return i;
  }
  return std::nullopt;
}

// Only the origins are compared; sizes are ignored.
std::optional<size_t> screen_index_of_frame(std::span<const ScreenPts> frames,
                                            const ScreenPts& frame) {
  for (size_t i = 0; i < frames.size(); ++i) {
    if (std::abs(frames[i].x - frame.x) < 1.0 && std::abs(frames[i].y - frame.y) < 1.0) return i;
  }
  return std::nullopt;
}

std::optional<MonitorInfo> monitor_at_phys(std::span<const MonitorInfo> monitors, double px,
                                           double py) {
  for (const MonitorInfo& m : monitors) {
    // The sum is done in double, so x + w cannot overflow an integer.
    if (m.x <= px && px < double(m.x) + m.w && m.y <= py && py < double(m.y) + m.h) return m;
  }
  return std::nullopt;
}

namespace {
std::string_view trim(std::string_view t) {
  constexpr std::string_view ws = " \t\r\n\v\f";
  size_t a = t.find_first_not_of(ws);
  // An all-whitespace input gives an empty view.
  if (a == std::string_view::npos) return {};
  size_t b = t.find_last_not_of(ws);
  return t.substr(a, b - a + 1);
}
}  // namespace

// The comparison is case-sensitive and exact: "Glass" and "glassy" both give black.
std::string canonical_tevra_style(std::string_view text) {
  std::string_view t = trim(text);
  if (t == "white" || t == "glass") return std::string(t);
  return "black";
}

bool dock_left_from_text(std::string_view text) { return trim(text) == "left"; }

}  // namespace kova
