/*
 * Pure helpers for windowing, with no display calls. One picks a window backend from session and
 * environment facts, with a reason text. One turns a window frame into layer anchors, margins and
 * size. Others compute side bands on screens, convert surface points to screen points, and give
 * click regions. Screen points have y growing upward, so a frame's top is y + h.
 */
#include "native/windowing/layer_shell_layout.h"

#include <algorithm>
#include <cmath>

namespace kova {

namespace {

// A prefix test, so "x11,wayland" counts as choosing X11.
bool user_chose_x11(const BackendInputs& in) {
  return in.gdk_backend && in.gdk_backend->rfind("x11", 0) == 0;
}

bool forced_xwayland(const BackendInputs& in) {
  return in.kova_windowing && *in.kova_windowing == "xwayland";
}

int whole(double v) { return static_cast<int>(std::lround(v)); }

// Within half a point.
bool same(double a, double b) { return std::fabs(a - b) < 0.5; }

}  // namespace

const char* backend_name(WindowBackend b) {
  switch (b) {
    case WindowBackend::X11:
      return "X11";
    case WindowBackend::XWayland:
      return "XWayland";
    case WindowBackend::LayerShell:
      return "layer-shell";
  }
  return "?";
}

// True exactly when choose_window_backend would get past its first three checks and read
// layer_shell_offered.
bool wants_layer_shell_probe(const BackendInputs& in) {
  return in.wayland_session && !forced_xwayland(in) && !user_chose_x11(in);
}

BackendChoice choose_window_backend(const BackendInputs& in) {
  if (!in.wayland_session) return {WindowBackend::X11, "an X11 session"};
  if (forced_xwayland(in)) return {WindowBackend::XWayland, "KOVA_WINDOWING=xwayland"};
  if (user_chose_x11(in)) return {WindowBackend::XWayland, "GDK_BACKEND=" + *in.gdk_backend};
  // An unset value means the probe gave no answer; false means the compositor answered without the
  // protocol.
  if (!in.layer_shell_offered) {
    return {WindowBackend::XWayland, "the Wayland compositor could not be asked for its protocols"};
  }
  if (!*in.layer_shell_offered) {
    return {WindowBackend::XWayland, "the compositor does not offer the layer-shell protocol"};
  }
  return {WindowBackend::LayerShell, "the compositor offers the layer-shell protocol"};
}

// For example, output {0,0,1920,1080} and frame {0,0,300,1080} give left, top and bottom anchors,
// all margins 0, width 300 and height 0.
LayerPlacement layer_placement(const ScreenPts& output, const ScreenPts& frame) {
  LayerPlacement p;
  const double out_right = output.x + output.w;
  const double out_top = output.y + output.h;
  const double right = frame.x + frame.w;
  const double top = frame.y + frame.h;

  p.left = same(frame.x, output.x);
  p.right = same(right, out_right);
  p.top = same(top, out_top);
  p.bottom = same(frame.y, output.y);
  // An axis touching neither edge hangs from the left or the top.
  if (!p.left && !p.right) p.left = true;
  if (!p.top && !p.bottom) p.top = true;
  if (p.left) p.margin_left = whole(frame.x - output.x);
  if (p.right) p.margin_right = whole(out_right - right);
  if (p.top) p.margin_top = whole(out_top - top);
  if (p.bottom) p.margin_bottom = whole(frame.y - output.y);
  // The size is 0 along an axis anchored at both ends; otherwise it is the rounded size, never
  // below 1.
  p.width = p.left && p.right ? 0 : std::max(1, whole(frame.w));
  p.height = p.top && p.bottom ? 0 : std::max(1, whole(frame.h));
  return p;
}

std::vector<ScreenPts> edge_bands(const std::vector<ScreenPts>& screens,
                                  std::optional<size_t> strip_index) {
  std::vector<ScreenPts> out;
  // A single screen gets no bands.
  if (screens.size() < 2) return out;
  constexpr double kBand = 24;
  for (size_t i = 0; i < screens.size(); ++i) {
    if (strip_index && *strip_index == i) continue;
    const ScreenPts& f = screens[i];
    // Screen height 1000 gives a 400-point band starting 300 up. Bands are 24 points wide, one at
    // each side.
    const double h = std::round(0.4 * f.h);
    const double y = f.y + (f.h - h) * 0.5;
    out.push_back({f.x, y, kBand, h});
    out.push_back({f.x + f.w - kBand, y, kBand, h});
  }
  return out;
}

// Surface y counts down from the top. For example, a frame at y 0 with h 1080 maps local y 10 to
// 1070.
PointPts surface_point_to_pts(const ScreenPts& frame, double local_x, double local_y) {
  return {frame.x + local_x, frame.y + frame.h - local_y};
}

std::optional<LocalRect> input_region(const InputRegionInputs& in) {
  if (!in.ignore) return std::nullopt;
  switch (in.window) {
    case WindowLabel::Sticky: {
      if (!in.collapsed) return std::nullopt;
      // The tab: the band along the docked edge where the plan lets the strip take clicks.
      constexpr double kTab = 26;
      // The tab is never wider than the window itself, so a 20-point window gets a 20-point tab.
      const double w = std::min(kTab, in.width);
      return LocalRect{in.dock_left ? 0.0 : in.width - w, 0, w, in.height};
    }
    case WindowLabel::Workspace: {
      // The drawn panel: the board's side next to the strip.
      const double w = std::min<double>(in.ws_visible_width, in.width);
      return LocalRect{in.dock_left ? 0.0 : in.width - w, 0, w, in.height};
    }
    case WindowLabel::EdgeZone:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kova
