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
  // `trace`, when set, receives the start steps the pages mark (traceStep in
  // pages/lib/bridge.js, e.g. "notes-rendered"); no page can reach it otherwise.
  WebHost(AppCore& core, Bridge& bridge, const std::string& data_dir, bool debug,
          std::function<void(const char* step)> trace = {});
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // A transparent web view for window `label` that loads `page` ("index.html", ...) and is
  // connected to the bridge. The widget is floating: the window that packs it owns it.
  GtkWidget* create_view(const std::string& label, std::string_view page);

  // Stops every page's bridge (after the main loop has ended).
  void close_all();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kova
