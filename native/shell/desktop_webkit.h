// The web side of the desktop app: one shared WebKit context serving the embedded pages from
// the "kova" URI scheme, and one web view per window carrying the bridge (script message
// handler "kova" in, `window.__kovaBridgeReceive(...)` out).
//
// Main thread only. The host outlives its views; views are created once and live as long as
// their windows (the whole run).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "native/app/app_core.h"

typedef struct _GtkWidget GtkWidget;

namespace kova {

class Bridge;

// The scheme and host the pages are served from: kova://app/index.html.
inline constexpr std::string_view kPageOrigin = "kova://app";

// The content security policy sent with every page resource.
std::string page_content_security_policy();

class WebHost {
 public:
  // Builds the shared context. `data_dir` keeps the pages' local storage (persistent);
  // `debug` turns on developer extras and console output.
  // `on_step`, when set, receives the start steps the pages mark (startStep in
  // pages/lib/bridge.js, e.g. "notes-rendered"); it is not part of the bridge.
  WebHost(AppCore& core, Bridge& bridge, const std::string& data_dir, bool debug,
          std::function<void(const char* step)> on_step = {});
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // A transparent web view for window `label` that loads `page` ("index.html", ...) and is
  // connected to the bridge. The widget is floating: the window that packs it owns it.
  // With `load_now` false the page waits for load_waiting().
  GtkWidget* create_view(const std::string& label, std::string_view page, bool load_now = true);
  // Loads the pages of views made to wait (once each).
  void load_waiting();

  // Stops every page's bridge (after the main loop has ended).
  void close_all();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kova
