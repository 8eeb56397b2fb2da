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

  // The web engine draws a change of a see-through page over what its buffers held before, so
  // what left a transparent part (the board's panel as it closes, a popup, a dragged card) stays
  // on screen there. A one-pixel change of the view's size, undone on the next frame, has it
  // draw everything into new buffers; done once what moved has settled.
  void refresh_content(WindowLabel w) override;
};

}  // namespace kova
