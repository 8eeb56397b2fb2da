/*
 * Checks authorize_request against a table of paths and Host and Origin headers for one fixed
 * token and port. It then checks that make_token gives 32 lower-case hex digits and a different
 * token on each call.
 */
#include "native/shell/serve_auth.h"

#include <gtest/gtest.h>

#include <set>

namespace kova {
namespace {

// Shaped like a make_token result: 32 lower-case hex digits.
constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";
constexpr uint16_t kPort = 41234;

TEST(ServeAuth, RequestTable) {
  const std::string page = "/" + std::string(kToken) + "/index.html";
  // Differs from kToken only in its last digit, so only a full comparison can refuse it.
  const std::string wrong = "0123456789abcdef0123456789abcdee";
  // The path lives in the case; the facts only view it.
  struct Case {
    const char* label;
    std::optional<std::string_view> host, origin;
    std::string path;
    std::optional<std::string_view> want;  // the path below the token; nullopt: refused
  };
  // Accepted cases return the path with its leading slash. Refusals cover a missing, wrong,
  // partial or misplaced token, and any Host or Origin that is not exactly our own.
  const Case kCases[] = {
      {"page", "127.0.0.1:41234", {}, page, "/index.html"},
      {"page, own origin", "127.0.0.1:41234", "http://127.0.0.1:41234", page, "/index.html"},
      {"module",
       "127.0.0.1:41234",
       {},
       "/" + std::string(kToken) + "/lib/bridge.js",
       "/lib/bridge.js"},
      {"bridge", "127.0.0.1:41234", {}, "/" + std::string(kToken) + "/bridge", "/bridge"},
      {"folder of the token", "127.0.0.1:41234", {}, "/" + std::string(kToken) + "/", "/"},
      {"no token", "127.0.0.1:41234", {}, "/index.html", std::nullopt},
      {"token alone", "127.0.0.1:41234", {}, "/" + std::string(kToken), std::nullopt},
      {"wrong token", "127.0.0.1:41234", {}, "/" + wrong + "/index.html", std::nullopt},
      {"token prefix",
       "127.0.0.1:41234",
       {},
       "/" + std::string(kToken.substr(0, 31)) + "/index.html",
       std::nullopt},
      {"token twice",
       "127.0.0.1:41234",
       {},
       "/" + std::string(kToken) + std::string(kToken) + "/x",
       std::nullopt},
      {"token further down",
       "127.0.0.1:41234",
       {},
       "/lib/" + std::string(kToken) + "/bridge.js",
       std::nullopt},
      {"empty path", "127.0.0.1:41234", {}, "", std::nullopt},
      {"foreign origin", "127.0.0.1:41234", "http://evil.example", page, std::nullopt},
      {"origin of another port", "127.0.0.1:41234", "http://127.0.0.1:41235", page, std::nullopt},
      {"opaque origin", "127.0.0.1:41234", "null", page, std::nullopt},
      {"https origin", "127.0.0.1:41234", "https://127.0.0.1:41234", page, std::nullopt},
      {"origin with a path", "127.0.0.1:41234", "http://127.0.0.1:41234/", page, std::nullopt},
      {"no host", {}, {}, page, std::nullopt},
      {"rebound host name", "evil.example:41234", {}, page, std::nullopt},
      {"localhost", "localhost:41234", {}, page, std::nullopt},
      {"host without port", "127.0.0.1", {}, page, std::nullopt},
      {"host of another port", "127.0.0.1:41235", {}, page, std::nullopt},
  };
  for (const auto& c : kCases) {
    // Names the failing case in the test output.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(authorize_request({c.host, c.origin, c.path}, kToken, kPort), c.want);
  }
}

TEST(ServeAuth, EmptyServerTokenRefusesEverything) {
  // The path's empty first segment would equal the empty token, but the empty-token check refuses
  // the request first.
  EXPECT_EQ(authorize_request({"127.0.0.1:41234", {}, "//index.html"}, "", kPort), std::nullopt);
}

TEST(ServeAuth, TokensAreLongAndFresh) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    auto t = make_token();
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->size(), 32u);
    EXPECT_EQ(t->find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(*t);
  }
  // Eight distinct tokens show that each call draws fresh bytes.
  EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
}  // namespace kova
