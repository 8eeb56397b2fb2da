#include "native/shell/serve_auth.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace kova {
namespace {

// Compares without an early exit, so response timing says nothing about a guessed prefix.
bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string token_cookie_name(uint16_t port) { return "kova_token_" + std::to_string(port); }

std::string token_cookie(std::string_view token, uint16_t port) {
  return token_cookie_name(port) + "=" + std::string(token) + "; Path=/; HttpOnly; SameSite=Strict";
}

std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t semi = header.find(';');
    std::string_view pair = trim(header.substr(0, semi));
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (trim(pair.substr(0, eq)) == name) return trim(pair.substr(eq + 1));
  }
  return std::nullopt;
}

Access authorize_request(const RequestFacts& request, std::string_view token, uint16_t port) {
  if (token.empty()) return Access::Forbidden;
  const std::string authority = "127.0.0.1:" + std::to_string(port);
  if (!request.host || *request.host != authority) return Access::Forbidden;
  if (request.origin && *request.origin != "http://" + authority) return Access::Forbidden;
  // A token in the query decides on its own: a wrong one is refused even with a valid cookie.
  if (request.query_token) {
    return same_secret(*request.query_token, token) ? Access::AllowedSetCookie : Access::Forbidden;
  }
  if (request.cookie) {
    auto value = cookie_value(*request.cookie, token_cookie_name(port));
    if (value && same_secret(*value, token)) return Access::Allowed;
  }
  return Access::Forbidden;
}

std::expected<std::string, std::string> make_token() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::string("getrandom: ") + std::strerror(errno));
    }
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace kova
