// The pages, the handwriting font and its licence, embedded into the binary at build time
// (scripts/embed-assets.mjs) and served by both front ends from the same URL layout:
//
//   /index.html      -> pages/sticky/index.html        (the strip)
//   /workspace.html  -> pages/workspace/workspace.html (the board)
//   /edge-zone.html  -> pages/edge-zone/edge-zone.html (the summon zone)
//   /fonts/...       -> the font files, /fonts/yomogi.css, /fonts/Yomogi-Regular.woff2,
//                       /fonts/OFL.txt
//   any other path   -> the same path under pages/ (/lib/bridge.js, /sticky/main.js)
//
// The data is static and immutable; every function here is thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kova {

struct Asset {
  const unsigned char* data;
  size_t size;
  const char* mime;  // with "; charset=utf-8" for text types
};

// Looks up a URL path (no query, no fragment). Paths are matched exactly: no decoding, no
// "." or ".." resolution, so nothing outside the embedded set can be reached.
std::optional<Asset> find_asset(std::string_view url_path);

// The desktop app's look-up: the bundled copy of a path where the build made one (each window
// page's script with all it imports, in a few files, and the page without its list of module
// preloads), else find_asset's. The browser-hosted mode and the tests use find_asset and keep
// the module graph.
std::optional<Asset> find_page_asset(std::string_view url_path);
// The MIME type for a file name by its extension; "application/octet-stream" when unknown.
const char* mime_for_path(std::string_view path);

// For development: the file under `pages_dir` that serves `url_path` (the same URL layout as the
// embedded pages), when it is a regular file there. Every path segment must be a plain name
// (no "", ".", "..", back slash or NUL), and the file's real path must lie inside the real
// `pages_dir`, so nothing outside that folder can be reached. Anything else: nullopt (the
// embedded asset, if any, is served instead).
std::optional<std::string> page_file_in(std::string_view pages_dir, std::string_view url_path);

// The Content-Security-Policy of every page.
std::string page_csp();

// True for a URI of the embedded pages in the desktop app, kova://app/<path>: the only pages
// that may use the bridge or be navigated to.
bool is_page_uri(std::string_view uri);

}  // namespace kova
