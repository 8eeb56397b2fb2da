// Desktop event sources on X11 (through GDK): the desktop-switch guard's triggers and display
// changes for the power bus. (The swipe's scroll source is in native/swipe.)
//
// All of them must be installed and destroyed on the GDK main thread, after gtk_init; their
// callbacks run there. Each returns a handle whose destruction removes what it installed. On a
// display that is not X11 they report one line and do nothing.
#pragma once

#include <memory>

#include "native/guards/power.h"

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

}  // namespace kova
