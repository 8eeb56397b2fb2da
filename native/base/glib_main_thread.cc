/*
 * Implements MainThread over GLib's default main context. post copies each closure to the heap and
 * hands it to a default-priority idle source. is_main_thread compares the caller with the thread
 * that built the object.
 */
#include "native/base/glib_main_thread.h"

#include <glib.h>

#include <functional>
#include <thread>

namespace kova {

namespace {

class GlibMainThread : public MainThread {
 public:
  // The owning thread is fixed here, so the object must be made on the thread that is meant to
  // count as the main thread.
  GlibMainThread() : owner_(std::this_thread::get_id()) {}

  void post(std::function<void()> work) override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          // Returning G_SOURCE_REMOVE makes each closure run once, and removing the source runs
          // the destroy notify below, which deletes the heap copy.
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  }

  bool is_main_thread() const override { return std::this_thread::get_id() == owner_; }

 private:
  std::thread::id owner_;
};

}  // namespace

std::unique_ptr<MainThread> make_glib_main_thread() { return std::make_unique<GlibMainThread>(); }

}  // namespace kova
