// The desktop app's guards, cursor polling and swipe: the power-state bus with its D-Bus and
// display sources, the desktop-switch guard's triggers, the polling task and the scroll
// monitor feeding the swipe recogniser. Main thread only; owned by the desktop run.
#pragma once

#include <memory>

#include "native/app/app_core.h"
#include "native/placement/placement.h"

namespace kova {

class DesktopGuards {
 public:
  explicit DesktopGuards(AppCore& core);
  // Joins the polling thread first, so that no tick outlives the windows and placement it
  // uses, then removes the scroll monitor and the guard sources.
  ~DesktopGuards();
  DesktopGuards(const DesktopGuards&) = delete;
  DesktopGuards& operator=(const DesktopGuards&) = delete;

  // Creates the power-state bus and attaches its sources: logind and the screen saver over
  // D-Bus, GDK display changes; then the desktop-switch guard's triggers. `on_shutdown` runs
  // on the main thread when logind announces a shutdown or reboot.
  void start_power_guards(std::function<void()> on_shutdown);
  // Starts the cursor-polling task on core.runtime over `placement`.
  void start_polling(Placement& placement);
  // Installs the scroll monitor that feeds the swipe recogniser ("summon-kova" on the bus).
  void start_swipe();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kova
