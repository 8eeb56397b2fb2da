// Pure placement geometry: the pair frames for a screen and a side, the
// containment test in physical pixels, and the screen-matching rules. No window system.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "native/windowing/window_system.h"
#include "native/windowing/window_text.h"

namespace kova {

inline constexpr double kStickyWidthPts = 270;
inline constexpr size_t kMaxScreens = 16;

// Frames of the strip and the workspace on one screen.
struct PairFrames {
  ScreenPts sticky;
  ScreenPts workspace;
  bool operator==(const PairFrames&) const = default;
};

// The pair beside the given edge of `screen`. The unclamped form is what summon and cycle
// apply (a screen narrower than the strip is overhung); the clamped form keeps both frames
// inside the screen and is used by every other placement.
PairFrames pair_frames_unclamped(const ScreenPair& screen, bool dock_left);
PairFrames pair_frames_clamped(const ScreenPair& screen, bool dock_left);

namespace geom {
// True when `r` lies inside one of `list` with `tol` pixels of slack on every side (a
// negative tol counts as 0). Empty rectangles are never inside. Sums saturate at the 32-bit
// limits instead of wrapping.
bool is_rect_fully_inside_any_phys_tol(const PhysRect& r, std::span<const PhysRect> list,
                                       int32_t tol);
}  // namespace geom

// The screen pair matching a shell monitor: first within 2 points of its origin, else the
// nearest (the earlier on a tie). Absent only for an empty list.
std::optional<ScreenPair> match_screen_for_monitor(std::span<const ScreenPair> screens,
                                                   const MonitorInfo& m);
// The visible frame, in physical pixels (truncated), of the screen within 1 point of the
// monitor's origin; absent when no screen is that close.
std::optional<PhysRect> visible_frame_phys_for_monitor(std::span<const ScreenPair> screens,
                                                       const MonitorInfo& m);

// Index of the first screen whose frame contains the point (half-open on the far edges).
std::optional<size_t> screen_index_at(std::span<const ScreenPair> screens, PointPts p);
// Index of the first screen whose frame origin is within 1 point (exclusive) of `frame`'s.
std::optional<size_t> screen_index_of_frame(std::span<const ScreenPts> frames,
                                            const ScreenPts& frame);
// The first monitor containing the physical point (half-open on the far edges).
std::optional<MonitorInfo> monitor_at_phys(std::span<const MonitorInfo> monitors, double px,
                                           double py);

// Background style in canonical form: "white" or "glass" when the trimmed text is exactly
// that word, else "black".
std::string canonical_tevra_style(std::string_view text);
// Dock side from the persisted file's content: left only when the trimmed text is "left".
bool dock_left_from_text(std::string_view text);

}  // namespace kova
