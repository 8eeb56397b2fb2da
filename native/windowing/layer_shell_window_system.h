// The window system of the desktop app on Wayland compositors that offer the layer-shell
// protocol (wlroots-based ones such as sway, KDE's), with GTK on its Wayland backend and
// gtk-layer-shell. Each window is a layer surface on the top layer:
//
//   screens         GDK monitors (the compositor's outputs, in its layout), primary = the
//                   first; the visible frame is the full frame (Wayland tells no work area)
//   frames          the output holding most of the frame, anchors at the output's edges the
//                   frame touches, margins from them, the size (layer_placement); the surfaces
//                   ignore other surfaces' exclusive zones, as X11 windows cover panels
//   cursor          the last pointer position seen on one of KOVA's surfaces (enter and
//                   motion), placed by the surface's frame; kPointerOutside once the pointer
//                   has left them all. Wayland tells a client nothing else about the pointer,
//                   so while the strip is folded invisible band surfaces stand where the
//                   summon zone appears on other screens (set_band_press)
//   ignore-mouse    an input region keeping what the cursor plan must still notice
//                   (input_region), since a surface without one never sees the pointer again
//   keyboard        on demand: a surface takes the keyboard when clicked; set_focus fails, as
//                   a layer surface cannot ask for it
//   level, sharing type, collection behaviour, glass
//                   kept as numbers (one layer for all; layer surfaces are on every workspace)
//   outer position and size, chrome
//                   what was asked for: the compositor does not move layer surfaces behind
//                   the app's back, so the health check has nothing to repair
//
// The change sequence moves on pointer events on KOVA's surfaces, on monitor changes and on
// every frame, show and hide; the change listener hears each move on the main thread.
//
// All methods run on the GTK main thread, except has_window and change_sequence.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "native/windowing/gtk_window_system.h"

namespace kova {

class LayerShellWindowSystem final : public GtkWindowSystem {
 public:
  LayerShellWindowSystem();
  ~LayerShellWindowSystem() override;

  // Makes `window` a layer surface; before it is realized.
  void attach(WindowLabel w, GtkWindow* window) override;
  GtkWindow* gtk_window(WindowLabel w) const override;
  // While the strip is folded, invisible surfaces of the backend's own cover the bands where
  // the summon zone appears on other screens (edge_bands), so that the pointer reaching one is
  // seen and the zone comes up. A compositor may keep a band above the zone for input; a press
  // on a band then runs `pressed` (the zone's own press: summon the strip to that screen), with
  // the cursor at the press.
  void set_band_press(std::function<void()> pressed);

  std::vector<ScreenPair> screens() override;
  PointPts cursor() override;
  std::optional<uint64_t> change_sequence() override;
  void set_change_listener(std::function<void()> listener) override;
  bool has_window(WindowLabel w) override;
  std::optional<ScreenPts> window_screen_frame(WindowLabel w) override;
  void set_frame(WindowLabel w, const ScreenPts& frame) override;
  void set_level(WindowLabel w, int64_t level) override;
  void set_collection_behavior(WindowLabel w, uint64_t behavior) override;
  void set_sharing_type(WindowLabel w, uint64_t sharing_type) override;
  void set_alpha(WindowLabel w, double alpha) override;
  void set_ignores_mouse(WindowLabel w, bool ignore) override;
  void order_front(WindowLabel w) override;
  void set_hides_on_deactivate(WindowLabel w, bool hides) override;
  void set_movable(WindowLabel w, bool movable) override;
  void set_restorable(WindowLabel w, bool restorable) override;
  void invalidate_restorable_state(WindowLabel w) override;
  std::optional<WindowChrome> chrome(WindowLabel w) override;
  std::expected<void, std::string> set_glass(WindowLabel w, bool on) override;
  ShellResult<std::vector<MonitorInfo>> monitors() override;
  ShellResult<std::optional<MonitorInfo>> primary_monitor() override;
  ShellResult<std::optional<MonitorInfo>> current_monitor(WindowLabel w) override;
  ShellResult<PhysPos> outer_position(WindowLabel w) override;
  ShellResult<PhysSize> outer_size(WindowLabel w) override;
  ShellResult<bool> is_visible(WindowLabel w) override;
  ShellResult<void> show(WindowLabel w) override;
  ShellResult<void> hide(WindowLabel w) override;
  ShellResult<void> set_focus(WindowLabel w) override;
  ShellResult<void> set_always_on_top(WindowLabel w, bool on) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::array<std::atomic<GtkWindow*>, 3> windows_{};
};

// Whether the Wayland compositor at WAYLAND_DISPLAY advertises zwlr_layer_shell_v1: one
// registry round trip on a connection of its own, before GTK starts. Absent when the
// compositor cannot be reached.
std::optional<bool> compositor_offers_layer_shell();

}  // namespace kova
