#include "native/shell/assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kova {
namespace {

// Embedded data carries an explicit size rather than a terminator, so the bytes are copied by
// length.
std::string text_of(const Asset& a) {
  return std::string(reinterpret_cast<const char*>(a.data), a.size);
}

// Reads in binary mode so that line endings are compared exactly; a missing file yields an empty
// string, which makes the comparison fail.
std::string read_source(const std::string& rel) {
  std::ifstream in(std::string(KOVA_SOURCE_DIR) + "/" + rel, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Assets, EmbedsPageFilesByteForByte) {
  auto a = find_asset("/lib/bridge.js");
  ASSERT_TRUE(a);
  EXPECT_EQ(text_of(*a), read_source("pages/lib/bridge.js"));
  EXPECT_STREQ(a->mime, "text/javascript; charset=utf-8");
}

TEST(Assets, WindowPagesAreServedFromTheRoot) {
  static const struct {
    const char* url;
    const char* file;
  } kCases[] = {
      {"/index.html", "pages/sticky/index.html"},
      {"/workspace.html", "pages/workspace/workspace.html"},
      {"/edge-zone.html", "pages/edge-zone/edge-zone.html"},
      {"/sticky/index.html", "pages/sticky/index.html"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    auto a = find_asset(c.url);
    ASSERT_TRUE(a);
    EXPECT_EQ(text_of(*a), read_source(c.file));
    EXPECT_STREQ(a->mime, "text/html; charset=utf-8");
  }
}

// The desktop's copy of a window page: the page without its module preloads, its script the
// bundle, whose imports all reach the bundle's own chunks (none falls back to a module of the
// graph, which would run a second copy of that module).
TEST(Assets, DesktopPagesAreBundled) {
  static const struct {
    const char* url;
    const char* file;
    const char* script;
  } kPages[] = {
      {"/index.html", "pages/sticky/index.html", "/sticky/main.js"},
      {"/workspace.html", "pages/workspace/workspace.html", "/workspace/main.js"},
      {"/edge-zone.html", "pages/edge-zone/edge-zone.html", "/edge-zone/edge-zone.js"},
  };
  for (const auto& p : kPages) {
    SCOPED_TRACE(p.url);
    auto page = find_page_asset(p.url);
    ASSERT_TRUE(page);
    const std::string html = text_of(*page);
    EXPECT_EQ(html.find("modulepreload"), std::string::npos);
    // p.script + 1 drops the leading slash, so the page must refer to its script relatively, e.g.
    // src="sticky/main.js".
    EXPECT_NE(html.find(std::string("src=\"") + (p.script + 1) + "\""), std::string::npos);
    // The same URL through find_asset must still give the unbundled source file.
    EXPECT_EQ(text_of(*find_asset(p.url)), read_source(p.file));  // the tests' copy is whole

    // Follow every import from the script through the desktop's look-up.
    std::vector<std::string> todo{p.script};
    std::set<std::string> seen;
    while (!todo.empty()) {
      const std::string url = todo.back();
      todo.pop_back();
      if (!seen.insert(url).second) continue;
      auto js = find_page_asset(url);
      ASSERT_TRUE(js) << url;
      const std::string text = text_of(*js);
      // Matches `from "./x"`, `import "./x"` and `import("./x")` with a specifier starting with
      // "./" or "../"; bare or absolute specifiers are not followed.
      static const std::regex kImport(R"re((?:from|import)\s*\(?\s*"(\.{1,2}/[^"]+)")re");
      for (std::sregex_iterator it(text.begin(), text.end(), kImport), end; it != end; ++it) {
        // Resolved against the importing file's folder, e.g. "/sticky/main.js" importing
        // "../chunks/a.js" gives "/chunks/a.js".
        const std::string target =
            std::filesystem::path(url).parent_path().append((*it)[1].str()).lexically_normal();
        EXPECT_TRUE(target.starts_with("/chunks/")) << url << " imports " << target;
        todo.push_back(target);
      }
    }
  }
}

TEST(Assets, FontIsServedUnderFonts) {
  auto css = find_asset("/fonts/yomogi.css");
  ASSERT_TRUE(css);
  std::string text = text_of(*css);
  // Every subset is referenced by its served path, woff2 only.
  EXPECT_NE(text.find("url(yomogi-latin-400-normal.woff2) format('woff2')"), std::string::npos);
  EXPECT_NE(text.find("unicode-range:"), std::string::npos);
  EXPECT_EQ(text.find("./files/"), std::string::npos);
  EXPECT_EQ(text.find(".woff)"), std::string::npos);
  EXPECT_STREQ(css->mime, "text/css; charset=utf-8");
  // The numbered Japanese subsets are in a sheet of their own, which pages add when needed.
  EXPECT_EQ(text.find("yomogi-1-400-normal"), std::string::npos);
  auto cjk = find_asset("/fonts/yomogi-cjk.css");
  ASSERT_TRUE(cjk);
  const std::string cjk_text = text_of(*cjk);
  EXPECT_NE(cjk_text.find("url(yomogi-1-400-normal.woff2) format('woff2')"), std::string::npos);
  EXPECT_EQ(cjk_text.find("yomogi-latin-400-normal"), std::string::npos);
  EXPECT_STREQ(cjk->mime, "text/css; charset=utf-8");

  for (const char* url : {"/fonts/Yomogi-Regular.woff2", "/fonts/yomogi-latin-400-normal.woff2",
                          "/fonts/yomogi-1-400-normal.woff2"}) {
    SCOPED_TRACE(url);
    auto font = find_asset(url);
    ASSERT_TRUE(font);
    // The first four bytes must be the WOFF2 file signature.
    EXPECT_EQ(text_of(*font).substr(0, 4), "wOF2");
    EXPECT_STREQ(font->mime, "font/woff2");
  }

  auto licence = find_asset("/fonts/OFL.txt");
  ASSERT_TRUE(licence);
  EXPECT_NE(text_of(*licence).find("SIL Open Font License"), std::string::npos);
}

TEST(Assets, OnlyExactPathsMatch) {
  // Covers empty, root, relative, source-tree prefix, dot segments, doubled slash, query, case
  // change, trailing slash, wrong extension, folder and escape, none of which may match.
  for (const char* url :
       {"", "/", "lib/bridge.js", "/pages/lib/bridge.js", "/lib/../lib/bridge.js",
        "/lib//bridge.js", "/lib/bridge.js?token=x", "/LIB/bridge.js", "/lib/bridge.js/",
        "/fonts/yomogi-1-400-normal.woff", "/fonts/", "/sticky/../../CMakeLists.txt"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(find_asset(url));
  }
}

TEST(Assets, MimeTypeByExtension) {
  static const struct {
    const char* path;
    const char* mime;
  } kCases[] = {
      {"/a/page.html", "text/html; charset=utf-8"},
      {"/a/main.js", "text/javascript; charset=utf-8"},
      {"/a/style.CSS", "text/css; charset=utf-8"},
      {"/i18n/ja.json", "application/json"},
      {"/icons/x.svg", "image/svg+xml"},
      {"/icons/x.png", "image/png"},
      {"/fonts/f.woff2", "font/woff2"},
      {"/fonts/OFL.txt", "text/plain; charset=utf-8"},
      {"/noext", "application/octet-stream"},
      {"/dir.js/noext", "application/octet-stream"},
      {"/a/b.unknown", "application/octet-stream"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(mime_for_path(c.path), c.mime);
  }
}

TEST(PageUri, OnlyTheEmbeddedPagesCount) {
  static const struct {
    const char* uri;
    bool page;
  } kCases[] = {
      {"kova://app/index.html", true},
      {"kova://app/workspace.html?x=1#y", true},
      {"kova://app/", true},
      {"kova://app", false},
      {"kova://application/index.html", false},
      {"kova://app.example/index.html", false},
      {"kova://app:1/index.html", false},
      {"kova://other/app/index.html", false},
      {"https://kova.example/", false},
      {"file:///tmp/kova://app/x.html", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(is_page_uri(c.uri), c.page) << c.uri;
}

TEST(PageFileIn, ServesOnlyPlainPathsInsideTheFolder) {
  namespace fs = std::filesystem;
  // The process id keeps parallel runs apart; remove_all first clears what an interrupted run left
  // behind.
  const fs::path base = fs::temp_directory_path() / ("kova-pages-" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "pages" / "sticky");
  fs::create_directories(base / "pages" / "lib");
  std::ofstream(base / "pages" / "sticky" / "index.html") << "strip";
  std::ofstream(base / "pages" / "lib" / "bridge.js") << "bridge";
  std::ofstream(base / "secret.txt") << "secret";
  // The link lies inside pages/ but leads to secret.txt outside it, so the segments pass the text
  // check and only the real-path comparison rejects it.
  fs::create_symlink(base / "secret.txt", base / "pages" / "lib" / "out.js");
  const std::string dir = (base / "pages").string();
  static const struct {
    const char* path;
    const char* file;  // below pages/, or nullptr for "not served from the folder"
  } kCases[] = {
      {"/index.html", "sticky/index.html"},
      {"/lib/bridge.js", "lib/bridge.js"},
      {"/lib/missing.js", nullptr},
      {"/lib", nullptr},                   // a folder
      {"/lib/../../secret.txt", nullptr},  // out of the folder
      {"/lib/./bridge.js", nullptr},
      {"//lib/bridge.js", nullptr},
      {"/lib\\..\\..\\secret.txt", nullptr},
      {"lib/bridge.js", nullptr},
      {"/lib/out.js", nullptr},  // a link that points out of the folder
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto got = page_file_in(dir, c.path);
    if (c.file) {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(fs::path(*got), fs::canonical(base / "pages" / c.file));
    } else {
      EXPECT_FALSE(got.has_value()) << *got;
    }
  }
  // Neither an empty folder name nor a folder that does not exist serves a file.
  EXPECT_FALSE(page_file_in("", "/index.html").has_value());
  EXPECT_FALSE(page_file_in((base / "none").string(), "/index.html").has_value());
  fs::remove_all(base);
}

}  // namespace
}  // namespace kova
