// kova            the desktop app (GTK + WebKit windows, tray, shortcut), one per session
// kova --serve    the browser-hosted mode (no windows; pages served on 127.0.0.1)
// kova --help     the other options (cli.h)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "native/app/app_core.h"
#include "native/base/own_env.h"
#include "native/shell/cli.h"
#include "native/shell/desktop.h"
#include "native/shell/serve.h"
#include "native/windowing/layer_shell_layout.h"
#include "native/windowing/layer_shell_window_system.h"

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

  // On a Wayland session the windows are layer surfaces where the compositor offers the
  // layer-shell protocol; elsewhere positioning, keep-above and input shapes need X11, through
  // XWayland. Chosen before GTK starts, which reads GDK_BACKEND once.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* session = std::getenv("XDG_SESSION_TYPE");
  kova::BackendInputs inputs;
  inputs.wayland_session =
      (wayland && *wayland) || (session && std::strcmp(session, "wayland") == 0);
  if (const char* v = std::getenv("GDK_BACKEND")) inputs.gdk_backend = v;
  if (const char* v = std::getenv("KOVA_WINDOWING")) inputs.kova_windowing = v;
  if (kova::wants_layer_shell_probe(inputs))
    inputs.layer_shell_offered = kova::compositor_offers_layer_shell();
  const kova::BackendChoice choice = kova::choose_window_backend(inputs);
  switch (choice.backend) {
    case kova::WindowBackend::X11:
      break;
    case kova::WindowBackend::XWayland:
      kova::set_own_env("GDK_BACKEND", "x11", true);
      break;
    case kova::WindowBackend::LayerShell:
      kova::set_own_env("GDK_BACKEND", "wayland", true);
      break;
  }
  std::fprintf(stderr, "[kova] windows: %s (%s)\n", kova::backend_name(choice.backend),
               choice.reason.c_str());

  kova::AppCore core;
  return kova::run_desktop(core, request->verb, argc, argv,
                           choice.backend == kova::WindowBackend::LayerShell);
}
