// The window-system surface that placement relies on, and the value types it speaks.
//
// Abstract so that placement logic can run against a simulated backend in tests and in the
// browser-hosted mode; the desktop app uses the X11 backend (x11_window_system.h).
//
// Coordinate spaces (never mix them without the conversions in placement.h):
//   points, bottom-left  origin at the bottom-left of the primary screen, y grows upwards:
//                        every ScreenPts, the cursor, window frames given to set_frame
//   physical, top-left   origin at the top-left of the primary monitor, y grows downwards,
//                        in pixels: every PhysRect, MonitorInfo, outer position and size
//
// Threading: every method runs on the main thread only, except has_window and
// change_sequence, which any thread may call (the set of windows is fixed once start-up has
// created them). Code on other threads reaches the rest through dispatch_to_main (dispatch.h)
// or Placement's helpers.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/base/clock.h"

namespace kova {

// The three application windows, by their labels.
enum class WindowLabel : uint8_t { Sticky, Workspace, EdgeZone };
std::string_view label_name(WindowLabel w);  // "sticky", "workspace", "edge-zone"

// A point in bottom-left point space.
struct PointPts {
  double x = 0;
  double y = 0;
};

// One screen rectangle in bottom-left point space; (x, y) is its bottom-left corner.
struct ScreenPts {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool operator==(const ScreenPts&) const = default;
};

// A screen's full frame and its visible frame (the frame minus panels and docks).
struct ScreenPair {
  ScreenPts frame;
  ScreenPts visible;
  bool operator==(const ScreenPair&) const = default;
};

// One rectangle in physical space; (x, y) is its top-left corner.
struct PhysRect {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t w = 0;
  uint32_t h = 0;
  bool operator==(const PhysRect&) const = default;
};

// A monitor as the shell reports it, in physical pixels.
struct MonitorInfo {
  std::optional<std::string> name;
  uint32_t w = 0;  // size
  uint32_t h = 0;
  int32_t x = 0;  // top-left of the monitor
  int32_t y = 0;
  PhysRect work_area;
  double scale_factor = 1.0;  // pixels per point
  bool operator==(const MonitorInfo&) const = default;
};

struct PhysPos {
  int32_t x = 0;
  int32_t y = 0;
};
struct PhysSize {
  uint32_t w = 0;
  uint32_t h = 0;
};

// (level, sharing type, collection behaviour) as the window system reports them.
struct WindowChrome {
  int64_t level = 0;
  uint64_t sharing_type = 0;
  uint64_t collection_behavior = 0;
  bool operator==(const WindowChrome&) const = default;
};

// Collection behaviour bits: on every desktop (1) and beside full-screen windows (256).
inline constexpr uint64_t kCollectionAllDesktops = 1;
inline constexpr uint64_t kCollectionFullScreenAuxiliary = 256;
inline constexpr uint64_t kHealthyCollectionBehavior = 257;
inline constexpr uint64_t kHealthySharingType = 1;

// Shell-level operations fail with a display text.
template <typename T>
using ShellResult = std::expected<T, std::string>;

// Reads the pointer from the one thread that holds it.
class PointerProbe {
 public:
  virtual ~PointerProbe() = default;
  // The cursor in bottom-left points, exactly as WindowSystem::cursor() would read it now;
  // absent when it cannot be read.
  virtual std::optional<PointPts> read() = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // --- screens and cursor --------------------------------------------------------------
  // Every screen, primary first, frame and visible frame in bottom-left point space.
  virtual std::vector<ScreenPair> screens() = 0;
  // The cursor in bottom-left point space.
  virtual PointPts cursor() = 0;
  // A count that moves whenever the cursor, a window's frame or visibility, or the screens may
  // have changed. Any thread. Absent when the backend cannot tell, so every read is fresh.
  virtual std::optional<uint64_t> change_sequence() { return std::nullopt; }
  // Called right after every move of the change sequence, on the thread that moved it (the
  // main thread on a real backend), so that a reader can sleep until something changed
  // instead of polling. Keep it short: it runs for every pointer motion. Empty to remove.
  virtual void set_change_listener(std::function<void()> listener) { (void)listener; }
  // The change sequence without the pointer's moves: moves whenever a window's frame or
  // visibility or the screens may have changed. Any thread. Absent when the backend cannot
  // tell the two apart.
  virtual std::optional<uint64_t> layout_sequence() { return std::nullopt; }
  // A reader of the pointer for one other thread, which needs no visit to the main thread (on
  // X11 a server connection of its own). Main thread; null where the backend has none.
  virtual std::unique_ptr<PointerProbe> pointer_probe() { return nullptr; }

  // --- native window operations (a missing window makes each a no-op / absent) ---------
  virtual bool has_window(WindowLabel w) = 0;  // any thread
  // Frame of the screen the window is on; absent when the window or its screen is unknown.
  virtual std::optional<ScreenPts> window_screen_frame(WindowLabel w) = 0;
  // The window takes exactly this frame (bottom-left point space), over panels included.
  virtual void set_frame(WindowLabel w, const ScreenPts& frame) = 0;
  virtual void set_level(WindowLabel w, int64_t level) = 0;
  virtual void set_collection_behavior(WindowLabel w, uint64_t behavior) = 0;
  virtual void set_sharing_type(WindowLabel w, uint64_t sharing_type) = 0;
  virtual void set_alpha(WindowLabel w, double alpha) = 0;
  virtual void set_ignores_mouse(WindowLabel w, bool ignore) = 0;
  // The window's see-through parts may have changed (a panel closed, a popup or a dragged card
  // left them): has its content drawn afresh once they have settled. Main thread.
  virtual void refresh_content(WindowLabel w) { (void)w; }
  virtual void order_front(WindowLabel w) = 0;
  virtual void set_hides_on_deactivate(WindowLabel w, bool hides) = 0;
  virtual void set_movable(WindowLabel w, bool movable) = 0;
  virtual void set_restorable(WindowLabel w, bool restorable) = 0;
  virtual void invalidate_restorable_state(WindowLabel w) = 0;
  virtual std::optional<WindowChrome> chrome(WindowLabel w) = 0;
  // Installs (on) or removes (off) the translucent glass background behind the page.
  virtual std::expected<void, std::string> set_glass(WindowLabel w, bool on) = 0;

  // --- shell-level window operations ---------------------------------------------------
  virtual ShellResult<std::vector<MonitorInfo>> monitors() = 0;
  virtual ShellResult<std::optional<MonitorInfo>> primary_monitor() = 0;
  virtual ShellResult<std::optional<MonitorInfo>> current_monitor(WindowLabel w) = 0;
  virtual ShellResult<PhysPos> outer_position(WindowLabel w) = 0;
  virtual ShellResult<PhysSize> outer_size(WindowLabel w) = 0;
  virtual ShellResult<bool> is_visible(WindowLabel w) = 0;
  virtual ShellResult<void> show(WindowLabel w) = 0;
  virtual ShellResult<void> hide(WindowLabel w) = 0;
  virtual ShellResult<void> set_focus(WindowLabel w) = 0;
  // The shell's always-on-top setting: on → level 5, off → level 0.
  virtual ShellResult<void> set_always_on_top(WindowLabel w, bool on) = 0;
};

}  // namespace kova
