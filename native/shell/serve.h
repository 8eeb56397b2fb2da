// The browser-hosted mode: the same core as the desktop app (store, registry, bus), no
// windows, a plain GLib main loop, and the pages served on 127.0.0.1 with the bridge carried
// over a WebSocket. It exists so that pages can be developed in a browser and tested end to
// end in headless Chromium against the real native side.
//
//   kova --serve [--port N] [--screens "x,y,w,h[,vx,vy,vw,vh];..."]
//
// On start it prints one line per page to stdout and flushes:
//   [kova] serve strip http://127.0.0.1:PORT/index.html?token=T
//   [kova] serve board http://127.0.0.1:PORT/workspace.html?token=T
//   [kova] serve edge http://127.0.0.1:PORT/edge-zone.html?token=T
// SIGTERM and SIGINT stop it with exit code 0. See serve_auth.h for who may connect.
#pragma once

#include <cstdint>
#include <memory>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "native/placement/main_thread.h"
#include "native/shell/app_core.h"

namespace kova {

// One simulated screen in bottom-left point space: its frame and its visible frame (the
// visible frame is the frame itself when not given).
struct ServeScreen {
  double x = 0, y = 0, w = 0, h = 0;
  double vx = 0, vy = 0, vw = 0, vh = 0;
  bool operator==(const ServeScreen&) const = default;
};

struct ServeOptions {
  bool serve = false;
  uint16_t port = 0;                 // 0: any free port
  std::vector<ServeScreen> screens;  // empty: the simulated window system's default
};

// Reads the options above; other arguments are left to the caller and ignored here.
std::expected<ServeOptions, std::string> parse_serve_options(std::span<const std::string_view> args);
// "x,y,w,h[,vx,vy,vw,vh]" entries separated by ";"; empty entries are skipped; sizes must be
// positive.
std::expected<std::vector<ServeScreen>, std::string> parse_screens(std::string_view spec);

// The server alone: assets and the WebSocket bridge on 127.0.0.1, on the calling thread's
// default GLib main context (which `main` must post to). Used by run_browser_hosted and by
// tests. Main commands run on that thread; worker results and events are handed to it
// through `main` before they touch a connection.
class BrowserHost {
 public:
  BrowserHost(AppCore& core, MainThread& main, std::string token, bool debug_events = false);
  ~BrowserHost();  // closes every page connection and the listening socket
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  // Starts listening (port 0: any free port); returns the port.
  std::expected<uint16_t, std::string> listen(uint16_t port);
  uint16_t port() const;
  const std::string& token() const;
  size_t page_count() const;  // open bridge connections

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A MainThread over the default GLib main context, owned by the calling thread.
std::unique_ptr<MainThread> make_glib_main_thread();

// Runs the browser-hosted mode until SIGTERM/SIGINT. Registers the core commands, runs
// serve_hooks::install, then serves. Returns the process exit code.
int run_browser_hosted(AppCore& core, int argc, char** argv);

namespace serve_hooks {
// Called on the main thread after the core commands are registered and before the server
// accepts connections: the placement layer installs its simulated window system and
// registers the window commands here. `main` posts to the GLib main loop and outlives the run.
void install(AppCore& core, MainThread& main, const ServeOptions& options);
// The loop has stopped; stop whatever install started.
void shutdown(AppCore& core);
}  // namespace serve_hooks

}  // namespace kova
