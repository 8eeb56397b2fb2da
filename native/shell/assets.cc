/*
 * Resolves URL paths to files embedded in the binary and, for development, to files in a pages
 * folder. Each lookup first passes the path through unalias, so the three root page names map onto
 * their folders. Embedded lookups binary-search the sorted table from assets_table.h.
 * find_page_asset tries the copy under "/.bundle" before the plain one. page_file_in checks every
 * segment by text, then compares real paths so that links cannot lead out of the folder.
 */
#include "native/shell/assets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <utility>

#include "native/shell/assets_table.h"

#ifndef KOVA_SITE_ORIGIN
// Left empty, page_csp appends nothing and the policy allows only 'self' for connections.
#define KOVA_SITE_ORIGIN ""
#endif

namespace kova {
namespace {

// The three window pages are addressed from the root.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kPageAliases{{
    {"/index.html", "/sticky/index.html"},
    {"/workspace.html", "/workspace/workspace.html"},
    {"/edge-zone.html", "/edge-zone/edge-zone.html"},
}};

// Where the build put the desktop's bundled copy of the pages (scripts/embed-assets.mjs).
constexpr std::string_view kBundlePrefix = "/.bundle";

// Only the three exact alias strings are rewritten; every other path, including a target such as
// "/sticky/index.html", passes through unchanged, so each window page answers under two names.
std::string_view unalias(std::string_view url_path) {
  for (const auto& [alias, target] : kPageAliases) {
    if (url_path == alias) return target;
  }
  return url_path;
}

// lower_bound relies on the table being sorted by url_path in plain byte order, which
// std::string_view's operator< matches; the equality check then rejects near hits, e.g. "/lib"
// lands on "/lib/bridge.js" and returns null.
const detail::EmbeddedFile* find_file(std::string_view path) {
  const detail::EmbeddedFile* begin = detail::kEmbeddedFiles;
  const detail::EmbeddedFile* end = begin + detail::kEmbeddedFileCount;
  const detail::EmbeddedFile* it =
      std::lower_bound(begin, end, path, [](const detail::EmbeddedFile& f, std::string_view p) {
        return std::string_view(f.url_path) < p;
      });
  if (it == end || std::string_view(it->url_path) != path) return nullptr;
  return it;
}

}  // namespace

const char* mime_for_path(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, const char*>, 16> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".md", "text/markdown; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
  }};
  // The extension comes from the last segment only: "/dir.js/noext" has no dot in "noext" and gets
  // octet-stream, and "a.tar.gz" is looked up as ".gz".
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot));
  // Lowercasing lets "style.CSS" match ".css"; the cast to unsigned char keeps std::tolower
  // defined for bytes above 127.
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [e, mime] : kTypes) {
    if (e == ext) return mime;
  }
  return "application/octet-stream";
}

std::optional<Asset> find_asset(std::string_view url_path) {
  url_path = unalias(url_path);
  const detail::EmbeddedFile* f = find_file(url_path);
  if (!f) return std::nullopt;
  return Asset{f->data, f->size, mime_for_path(url_path)};
}

std::optional<Asset> find_page_asset(std::string_view url_path) {
  url_path = unalias(url_path);
  // "/index.html" becomes "/sticky/index.html" and is looked up as "/.bundle/sticky/index.html";
  // the MIME type is still taken from the unbundled path.
  const std::string bundled = std::string(kBundlePrefix) + std::string(url_path);
  if (const detail::EmbeddedFile* f = find_file(bundled)) {
    return Asset{f->data, f->size, mime_for_path(url_path)};
  }
  return find_asset(url_path);
}

std::optional<std::string> page_file_in(std::string_view pages_dir, std::string_view url_path) {
  namespace fs = std::filesystem;
  url_path = unalias(url_path);
  // Requiring a leading slash rejects relative paths such as "lib/bridge.js" before any file
  // system access.
  if (pages_dir.empty() || !url_path.starts_with('/')) return std::nullopt;
  std::string_view rest = url_path.substr(1);
  // Walks the segments after the leading slash; a doubled slash ("//lib") or a trailing slash
  // yields an empty segment and fails, and this text check runs before any path is resolved.
  while (true) {
    size_t slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    if (seg.empty() || seg == "." || seg == ".." || seg.find('\\') != std::string_view::npos ||
        seg.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  std::error_code ec;
  // canonical fails when pages_dir does not exist, which ends the lookup with nullopt rather than
  // an error.
  const fs::path root = fs::canonical(fs::path(pages_dir), ec);
  if (ec) return std::nullopt;
  // canonical follows every link, so `file` is the real location; is_regular_file then rejects
  // folders such as "/lib".
  const fs::path file = fs::canonical(root / fs::path(url_path.substr(1)), ec);
  if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
  // A link inside the folder may still point out of it.
  const auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  // mismatch compares whole path components, so the file is inside only if every component of root
  // is a prefix of it; "/x/pages2/a" is not inside "/x/pages".
  if (r != root.end()) return std::nullopt;
  return file.string();
}

std::string page_csp() {
  std::string csp =
      "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
      "script-src 'self' 'unsafe-inline'; font-src 'self' data:; connect-src 'self'";
  // The origin is appended at the very end, so it extends the last directive, connect-src.
  std::string_view site = KOVA_SITE_ORIGIN;
  if (!site.empty()) {
    csp += ' ';
    csp += site;
  }
  return csp;
}

bool is_page_uri(std::string_view uri) {
  constexpr std::string_view kPrefix = "kova://app/";
  return uri.starts_with(kPrefix);
}

}  // namespace kova
