// Desktop event sources on X11 (through GDK): the desktop-switch guard's triggers, display
// changes for the power bus, the system-wide scroll monitor for the swipe, and the window
// manager's stacking list for "is the cursor over another application".
//
// All of them must be installed and destroyed on the GDK main thread, after gtk_init; their
// callbacks run there. Each returns a handle whose destruction removes what it installed. On a
// display that is not X11 they report one line and do nothing.
#pragma once

#include <memory>
#include <optional>

#include "native/guards/power.h"
#include "native/swipe/swipe.h"

namespace kova {

class SourceHandle {
 public:
  virtual ~SourceHandle() = default;
};

// Changes of _NET_CURRENT_DESKTOP and _NET_ACTIVE_WINDOW on the root window extend the guard.
// Writes "[kova-mc] disabled by KOVA_DISABLE_MC_GUARD=1" and installs nothing when disabled;
// else "[kova-mc] observers installed (window=<ms>ms)".
std::unique_ptr<SourceHandle> install_mc_observers(LogSink log = log_to_stderr);

// Monitor added, removed or changed: the bus goes to Configuring, and to Active 250 ms after.
std::unique_ptr<SourceHandle> install_display_observer(std::shared_ptr<StateBus> bus,
                                                       DelayedRunner later,
                                                       LogSink log = log_to_stderr);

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

// Scroll events of every pointer device, from XInput 2 raw events on the root window. Events
// while the pointer is over one of this process's windows go to the local path (never
// blocked); all others go to the global path, whose blocked decision asks `windows` at each
// gesture start. Touchpad deltas are precise; wheels are not. Writes the swipe line
// "swipe monitor installed (global + local)".
std::unique_ptr<SourceHandle> install_swipe_monitor(SwipeRecognizer& recognizer,
                                                    WindowListSource& windows);

}  // namespace kova
