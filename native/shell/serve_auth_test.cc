#include "native/shell/serve_auth.h"

#include <gtest/gtest.h>

#include <set>

namespace kova {
namespace {

constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";
constexpr uint16_t kPort = 41234;

TEST(ServeAuth, RequestTable) {
  const std::string cookie = "kova_token_41234=" + std::string(kToken);
  const std::string wrong = "0123456789abcdef0123456789abcdee";
  const std::string several = "a=1; " + cookie + "; b=2";
  const std::string other_port = "kova_token_41235=" + std::string(kToken);
  const std::string wrong_cookie = "kova_token_41234=" + wrong;
  const struct {
    const char* label;
    RequestFacts facts;
    Access want;
  } kCases[] = {
      {"query token", {"127.0.0.1:41234", {}, kToken, {}}, Access::AllowedSetCookie},
      {"query token, own origin",
       {"127.0.0.1:41234", "http://127.0.0.1:41234", kToken, {}},
       Access::AllowedSetCookie},
      {"cookie", {"127.0.0.1:41234", {}, {}, cookie}, Access::Allowed},
      {"cookie among others",
       {"127.0.0.1:41234", "http://127.0.0.1:41234", {}, several},
       Access::Allowed},
      {"no token", {"127.0.0.1:41234", {}, {}, {}}, Access::Forbidden},
      {"wrong query token", {"127.0.0.1:41234", {}, wrong, {}}, Access::Forbidden},
      {"wrong query token beats a valid cookie",
       {"127.0.0.1:41234", {}, wrong, cookie},
       Access::Forbidden},
      {"empty query token", {"127.0.0.1:41234", {}, "", {}}, Access::Forbidden},
      {"token prefix", {"127.0.0.1:41234", {}, kToken.substr(0, 31), {}}, Access::Forbidden},
      {"cookie of another port",
       {"127.0.0.1:41234", {}, {}, other_port},
       Access::Forbidden},
      {"cookie with a wrong value",
       {"127.0.0.1:41234", {}, {}, wrong_cookie},
       Access::Forbidden},
      {"foreign origin", {"127.0.0.1:41234", "http://evil.example", kToken, {}}, Access::Forbidden},
      {"origin of another port",
       {"127.0.0.1:41234", "http://127.0.0.1:41235", {}, cookie},
       Access::Forbidden},
      {"opaque origin", {"127.0.0.1:41234", "null", kToken, {}}, Access::Forbidden},
      {"https origin", {"127.0.0.1:41234", "https://127.0.0.1:41234", kToken, {}}, Access::Forbidden},
      {"origin with a path", {"127.0.0.1:41234", "http://127.0.0.1:41234/", kToken, {}}, Access::Forbidden},
      {"no host", {{}, {}, kToken, {}}, Access::Forbidden},
      {"rebound host name", {"evil.example:41234", {}, kToken, {}}, Access::Forbidden},
      {"localhost", {"localhost:41234", {}, kToken, {}}, Access::Forbidden},
      {"host without port", {"127.0.0.1", {}, kToken, {}}, Access::Forbidden},
      {"host of another port", {"127.0.0.1:41235", {}, kToken, {}}, Access::Forbidden},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(authorize_request(c.facts, kToken, kPort), c.want);
  }
}

TEST(ServeAuth, EmptyServerTokenRefusesEverything) {
  EXPECT_EQ(authorize_request({"127.0.0.1:41234", {}, "", "kova_token_41234="}, "", kPort),
            Access::Forbidden);
}

TEST(ServeAuth, CookieValue) {
  static const struct {
    const char* header;
    const char* name;
    std::optional<std::string_view> want;
  } kCases[] = {
      {"a=1", "a", "1"},
      {"a=1; b=2", "b", "2"},
      {" b = 2 ;a=1", "b", "2"},
      {"ab=1; b=2", "b", "2"},
      {"a=", "a", ""},
      {"a", "a", std::nullopt},
      {"", "a", std::nullopt},
      {"xa=1", "a", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(cookie_value(c.header, c.name), c.want);
  }
}

TEST(ServeAuth, CookieIsHttpOnlyStrictAndScopedToThePort) {
  EXPECT_EQ(token_cookie("t0k", 8080), "kova_token_8080=t0k; Path=/; HttpOnly; SameSite=Strict");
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
  EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
}  // namespace kova
