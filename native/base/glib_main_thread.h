// The main thread of both front ends: the default GLib main context of the thread that
// creates it. Posted closures run from idle sources of one priority, so they run in posting
// order, also when posted from the main thread itself.
#pragma once

#include <memory>

#include "native/base/main_thread.h"

namespace kova {

std::unique_ptr<MainThread> make_glib_main_thread();

}  // namespace kova
