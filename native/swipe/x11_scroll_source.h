// The swipe's sources on X11 (through GDK): the system-wide scroll monitor that feeds the
// recogniser, and the window manager's stacking list for "is the cursor over another
// application".
//
// Install and destroy them on the GDK main thread, after gtk_init; their callbacks run there.
// On a display that is not X11 they report one line and do nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "native/swipe/swipe.h"

namespace kova {

// The on-screen windows from _NET_CLIENT_LIST_STACKING, front to back, bounds in top-left
// points (physical pixels divided by `scale`).
std::unique_ptr<WindowListSource> x11_window_list_source(double scale = 1.0);

// The horizontal and vertical scroll amounts of one XInput 2 raw event. Its values are packed:
// one per valuator whose bit is set in `mask` (`mask_len` bytes), in valuator order. Absent
// when neither scroll valuator (-1: the device has none) is among them.
struct ScrollAmounts {
  double dx = 0;
  double dy = 0;
};
std::optional<ScrollAmounts> raw_scroll_amounts(const unsigned char* mask, int mask_len,
                                                const double* values, int h_valuator,
                                                int v_valuator);

// An installed scroll monitor; destroying it removes what it installed.
class ScrollMonitor {
 public:
  virtual ~ScrollMonitor() = default;
};

// Scroll events of every pointer device, from XInput 2 raw events on the root window. Events
// while the pointer is over one of this process's windows go to the local path (never
// blocked); all others go to the global path, whose blocked decision asks `windows` at each
// gesture start. `primary_height` gives the primary screen's height in points at that moment
// (0 while unknown, which blocks nothing). Touchpad deltas are precise; wheels are not. Writes
// the swipe line "swipe monitor installed (global + local)".
std::unique_ptr<ScrollMonitor> install_swipe_monitor(SwipeRecognizer& recognizer,
                                                     WindowListSource& windows,
                                                     std::function<double()> primary_height);

}  // namespace kova
