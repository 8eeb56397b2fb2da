// The toolkit-free parts of the layer-shell backend (layer_shell_window_system.h): which
// backend runs, how a frame becomes anchors and margins on an output, how a pointer position
// on one of KOVA's surfaces becomes a point on the desktop, and which part of a surface takes
// the pointer while the cursor plan lets clicks through it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "native/windowing/window_system.h"

namespace kova {

// --- the backend -------------------------------------------------------------------------

enum class WindowBackend : uint8_t {
  X11,         // an X11 session, or GDK_BACKEND chosen by the user
  XWayland,    // a Wayland session run through XWayland
  LayerShell,  // GTK on Wayland, the windows as layer surfaces
};

// "X11", "XWayland", "layer-shell"
const char* backend_name(WindowBackend b);

struct BackendChoice {
  WindowBackend backend = WindowBackend::X11;
  std::string reason;  // for the one start-up line
};

// What start-up knows before GTK opens a display.
struct BackendInputs {
  bool wayland_session = false;               // WAYLAND_DISPLAY set or XDG_SESSION_TYPE=wayland
  std::optional<std::string> gdk_backend;     // GDK_BACKEND as the user set it
  std::optional<std::string> kova_windowing;  // KOVA_WINDOWING: "xwayland" or "layer-shell"
  // The compositor advertises zwlr_layer_shell_v1; absent when it was not asked (no
  // Wayland session, or forced) or could not be reached.
  std::optional<bool> layer_shell_offered;
};

// Whether start-up should ask the compositor for its globals at all.
bool wants_layer_shell_probe(const BackendInputs& in);
BackendChoice choose_window_backend(const BackendInputs& in);

// --- placement of a layer surface ---------------------------------------------------------

// A layer surface's anchors, margins (points from the anchored edges of its output) and size
// (0 on an axis anchored at both ends: the compositor gives the output's extent).
struct LayerPlacement {
  bool left = false;
  bool right = false;
  bool top = false;
  bool bottom = false;
  int margin_left = 0;
  int margin_right = 0;
  int margin_top = 0;
  int margin_bottom = 0;
  int width = 0;
  int height = 0;
  bool operator==(const LayerPlacement&) const = default;
};

// `frame` on the output whose frame is `output` (both bottom-left points). An edge of the frame
// on an edge of the output is anchored there, so the strip follows its edge and the output's
// height; an axis touching neither edge is anchored at the left or top with a margin.
LayerPlacement layer_placement(const ScreenPts& output, const ScreenPts& frame);

// --- the summon zone's bands ------------------------------------------------------------

// Where the summon zone would appear (plan_edge_zone_pts): on each screen but the strip's, the
// 24-point bands along its left and right edges within its vertically centred 40 %. While the
// strip is folded the layer-shell backend covers them with invisible surfaces of its own, the
// only way to learn that the pointer reached one. Bottom-left points; none on one screen.
std::vector<ScreenPts> edge_bands(const std::vector<ScreenPts>& screens,
                                  std::optional<size_t> strip_index);

// --- the pointer --------------------------------------------------------------------------

// What cursor() reports once the pointer has left every KOVA surface: far from every screen,
// so that no part of the cursor plan takes it for a position on the strip, the tab, the board
// or an edge band.
inline constexpr PointPts kPointerOutside{-1.0e6, -1.0e6};

// A position on a surface (top-left origin, points) placed at `frame` (bottom-left points).
PointPts surface_point_to_pts(const ScreenPts& frame, double local_x, double local_y);

// --- input regions -------------------------------------------------------------------------

// A rectangle of a surface, top-left origin, points.
struct LocalRect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool operator==(const LocalRect&) const = default;
};

struct InputRegionInputs {
  WindowLabel window = WindowLabel::Sticky;
  bool ignore = false;  // the cursor plan lets clicks through this window
  double width = 0;     // the surface's size, points
  double height = 0;
  bool dock_left = false;
  bool collapsed = false;
  uint32_t ws_visible_width = 14;
};

// The part of a surface that takes the pointer; absent for the whole surface. A surface that
// ignores the mouse keeps what the plan must still notice, since an empty region would never
// see the pointer again: the collapsed strip its tab, the board its drawn panel beside the strip.
// The expanded strip's top band (where the plan lets clicks through to a menu bar, which
// Wayland desktops do not put there) stays whole: cut out, the pointer would leave the strip
// there and come back at once.
std::optional<LocalRect> input_region(const InputRegionInputs& in);

}  // namespace kova
