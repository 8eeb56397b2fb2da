// kova            the desktop app (GTK + WebKit windows, tray, shortcut), one per session
// kova --serve    the browser-hosted mode (no windows; pages served on 127.0.0.1)
// kova --help     the other options (cli.h)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "native/app/app_core.h"
#include "native/shell/cli.h"
#include "native/shell/desktop.h"
#include "native/shell/serve.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto request = kova::parse_cli(args);
  if (!request) {
    std::fprintf(stderr, "kova: %s\nTry 'kova --help' for the options.\n", request.error().c_str());
    return 2;
  }
  switch (request->mode) {
    case kova::CliMode::Help:
      std::fputs(kova::cli_usage().c_str(), stdout);
      return 0;
    case kova::CliMode::Version:
      std::printf("KOVA %s\n", kova::app_version());
      return 0;
    case kova::CliMode::Serve: {
      kova::AppCore core;
      return kova::run_browser_hosted(core, argc, argv);
    }
    case kova::CliMode::Desktop:
      break;
  }

  // Positioning, keep-above and input shapes need X11; on a Wayland session run through
  // XWayland unless the user chose a backend.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* session = std::getenv("XDG_SESSION_TYPE");
  bool on_wayland = (wayland && *wayland) || (session && std::strcmp(session, "wayland") == 0);
  if (on_wayland && !std::getenv("GDK_BACKEND")) setenv("GDK_BACKEND", "x11", 1);

  kova::AppCore core;
  return kova::run_desktop(core, request->verb, argc, argv);
}
