// Power events from D-Bus: sleep and wake from logind on the system bus, lock, unlock and
// session activity from the caller's login session, and the screen saver's ActiveChanged on
// the session bus.
//
//   PrepareForSleep(true)  -> ScreensSleep      PrepareForSleep(false) -> ScreensWake
//   session Active false   -> SessionResignActive    Active true -> SessionBecomeActive
//   session Lock           -> ScreenLocked      session Unlock -> ScreenUnlocked
//   ScreenSaver ActiveChanged(true) -> ScreenLocked    (false) -> ScreenUnlocked
//   PrepareForShutdown(true) -> the shutdown callback (the session ends with the machine)
//
// Only signals sent by the owner of the service's well-known name are accepted, each on its
// own private connection, so no other client of the bus can fake a sleep or a lock.
#pragma once

#include <functional>
#include <memory>

#include "native/guards/power.h"

namespace kova {

using PowerEventSink = std::function<void(PowerEvent)>;

// A running set of observers. Destroying it unsubscribes and closes its connections.
class PowerEventSource {
 public:
  virtual ~PowerEventSource() = default;
};

// Connects to the buses named by the environment (DBUS_SYSTEM_BUS_ADDRESS,
// DBUS_SESSION_BUS_ADDRESS or the defaults) and subscribes. Signals are delivered to `sink` on
// the calling thread's thread-default GLib main context, which must be iterated (the desktop
// app calls this on the main thread). A missing bus or service is reported once, as a
// "[kova-power]" line through `log`, and the rest still starts. Never fails. `on_shutdown`
// (may be empty) runs on the same context when logind announces a shutdown or reboot.
std::unique_ptr<PowerEventSource> start_dbus_power_source(PowerEventSink sink,
                                                          LogSink log = log_to_stderr,
                                                          std::function<void()> on_shutdown = {});

}  // namespace kova
