// The main thread, as seen by code that must do window work there.
//
// Abstract so that it can be faked in tests: the desktop app implements it over the GLib
// main context, tests use a simulated main thread that they pump themselves.
#pragma once

#include <functional>

namespace kova {

class MainThread {
 public:
  virtual ~MainThread() = default;
  // Queues `work` to run on the main thread. Posted closures run in posting order.
  virtual void post(std::function<void()> work) = 0;
  // True when called on the main thread.
  virtual bool is_main_thread() const = 0;
};

}  // namespace kova
