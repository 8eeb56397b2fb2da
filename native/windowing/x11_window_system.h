// The window system of the desktop app on X11, over GTK 3 / GDK with Xlib where GDK has no
// call.
//
//   screens         RandR 1.5 monitors (user-defined splits included), else GDK monitors;
//                   primary first; visible frame = _NET_WORKAREA of the current desktop
//                   clipped to the monitor; converted to bottom-left points from X's
//                   top-left root space, with the primary's top-left as the origin
//   frames          gtk_window_move / gtk_window_resize
//   level           kept as a number; above 0 means keep-above (_NET_WM_STATE_ABOVE)
//   collection 257  sticky on every desktop (_NET_WM_STATE_STICKY, _NET_WM_DESKTOP 0xFFFFFFFF)
//   sharing type    kept as a number (X has no capture exclusion)
//   ignore-mouse    an empty XShape input region; restoring removes the input shape
//   alpha           window opacity; order front: raise
//   glass           kept as a flag, plus the compositor's blur-behind hint where one exists
//
// Chrome reads report the kept numbers, except that a window the window manager no longer
// keeps above (or on every desktop) reads as level 0 (or without the all-desktops bit), so
// drift made behind the app's back is seen.
//
// The change sequence moves on XInput 2 raw motion, on configure, map, unmap and reparent
// events, frame-extent, work-area and desktop changes, and RandR and GDK monitor changes; the
// change listener hears each move, from GDK's event filter on the main thread, so a still
// pointer costs nothing. A layout sequence moves on the same, less the pointer's moves; a
// pointer probe reads the pointer through a server connection of its own, off the main thread.
//
// All methods run on the GTK main thread, except has_window and change_sequence.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "native/windowing/gtk_window_system.h"

namespace kova {

class X11WindowSystem final : public GtkWindowSystem {
 public:
  X11WindowSystem();
  ~X11WindowSystem() override;

  // Hands a created window to the backend (main thread). The window must outlive it.
  void attach(WindowLabel w, GtkWindow* window) override;
  GtkWindow* gtk_window(WindowLabel w) const override;

  std::vector<ScreenPair> screens() override;
  PointPts cursor() override;
  std::optional<uint64_t> change_sequence() override;
  void set_change_listener(std::function<void()> listener) override;  // main thread
  std::optional<uint64_t> layout_sequence() override;
  std::unique_ptr<PointerProbe> pointer_probe() override;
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

}  // namespace kova
