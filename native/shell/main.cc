// kova            the desktop app (GTK + WebKit windows, tray, shortcut)
// kova --serve    the browser-hosted mode (no windows; pages served on 127.0.0.1)
#include <cstdlib>
#include <cstring>

#include "native/app/app_core.h"
#include "native/shell/desktop.h"
#include "native/shell/serve.h"

int main(int argc, char** argv) {
  bool serve = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--serve") == 0) serve = true;
  }
  kova::AppCore core;
  if (serve) return kova::run_browser_hosted(core, argc, argv);

  // Positioning, keep-above and input shapes need X11; on a Wayland session run through
  // XWayland unless the user chose a backend.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* session = std::getenv("XDG_SESSION_TYPE");
  bool on_wayland = (wayland && *wayland) || (session && std::strcmp(session, "wayland") == 0);
  if (on_wayland && !std::getenv("GDK_BACKEND")) setenv("GDK_BACKEND", "x11", 1);

  return kova::run_desktop(core, argc, argv);
}
