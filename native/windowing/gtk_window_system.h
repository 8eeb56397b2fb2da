// A window system over the desktop app's GTK windows: the X11 backend
// (x11_window_system.h) or the layer-shell backend (layer_shell_window_system.h).
#pragma once

#include "native/windowing/window_system.h"

// GTK's own spelling of the type, so that this header needs no GTK include.
typedef struct _GtkWindow GtkWindow;

namespace kova {

class GtkWindowSystem : public WindowSystem {
 public:
  // Hands a created window, not yet realized, to the backend (main thread). The window must
  // outlive it.
  virtual void attach(WindowLabel w, GtkWindow* window) = 0;
  virtual GtkWindow* gtk_window(WindowLabel w) const = 0;
};

}  // namespace kova
