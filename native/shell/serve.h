// The browser-hosted mode: the same core as the desktop app (store, registry, bus), no
// windows, a plain GLib main loop, and the pages served on 127.0.0.1 with the bridge carried
// over a WebSocket. It exists so that pages can be developed in a browser and tested end to
// end in headless Chromium against the real native side.
//
//   kova --serve [--port N] [--screens "x,y,w,h[,vx,vy,vw,vh];..."]
//
// On start it prints one line per page to stdout and flushes:
//   [kova] serve strip http://127.0.0.1:PORT/T/index.html
//   [kova] serve board http://127.0.0.1:PORT/T/workspace.html
//   [kova] serve edge http://127.0.0.1:PORT/T/edge-zone.html
// (T: the run's token, see serve_auth.h; the bridge is ws://127.0.0.1:PORT/T/bridge).
// SIGTERM and SIGINT stop it with exit code 0, once the connected pages have confirmed their
// saves (at most two seconds, see quit_sequence.h). See serve_auth.h for who may connect.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "native/app/app_core.h"
#include "native/app/page_link.h"
#include "native/base/main_thread.h"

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
  // For page development: serve the pages from this folder (a pages/ tree) instead of the
  // embedded copy, so a page change needs a reload, not a build. Empty: the embedded pages.
  std::string pages_dir;
};

// Reads the options above; other arguments are left to the caller and ignored here.
std::expected<ServeOptions, std::string> parse_serve_options(
    std::span<const std::string_view> args);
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

  // Serves pages from this folder first (see ServeOptions::pages_dir); call before listen().
  void set_pages_dir(std::string dir);

  // Starts listening (port 0: any free port); returns the port.
  std::expected<uint16_t, std::string> listen(uint16_t port);
  uint16_t port() const;
  const std::string& token() const;
  size_t page_count() const;  // open bridge connections
  Bridge& bridge();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs the browser-hosted mode until SIGTERM/SIGINT. Registers the core commands, sets up
// ServeWindows, then serves. Returns the process exit code.
int run_browser_hosted(AppCore& core, int argc, char** argv);

// The windows of the browser-hosted mode: the simulated window system with the screens of
// --screens, its Placement, the window and guard commands over it, and the start-up placement
// the desktop app does. Main thread only; `main` posts to the GLib main loop. Worker commands
// use it: stop the runtime before destroying it.
class ServeWindows {
 public:
  ServeWindows(AppCore& core, MainThread& main, const ServeOptions& options);
  ~ServeWindows();
  ServeWindows(const ServeWindows&) = delete;
  ServeWindows& operator=(const ServeWindows&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kova
