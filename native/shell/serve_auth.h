// Who may talk to the browser-hosted mode: pure rules over a request's headers, so that
// they can be tested without a server.
//
// The server listens on 127.0.0.1 only, but any local user or any web page open in a local
// browser can reach loopback. So each run makes a random token; the page URLs carry it as
// `?token=`, the first page response turns it into an HttpOnly, SameSite=Strict cookie so
// that subresources and module imports pass too, and the WebSocket carries it in its URL.
// The Host must be exactly our own (defeats DNS rebinding) and an Origin, when a browser
// sends one, must be exactly our own (defeats cross-site pages and WebSockets).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kova {

struct RequestFacts {
  std::optional<std::string_view> host;         // the Host header
  std::optional<std::string_view> origin;       // the Origin header
  std::optional<std::string_view> query_token;  // `token` of the query string
  std::optional<std::string_view> cookie;       // the Cookie header
};

enum class Access {
  Allowed,           // valid cookie
  AllowedSetCookie,  // valid query token: answer with the token cookie
  Forbidden,         // 403
};

Access authorize_request(const RequestFacts& request, std::string_view token, uint16_t port);

// "kova_token_<port>": cookies are shared by every port of a host, so the name keeps two
// servers on one machine from overwriting each other's cookie.
std::string token_cookie_name(uint16_t port);
// The Set-Cookie value that carries the token.
std::string token_cookie(std::string_view token, uint16_t port);
// The value of one cookie in a Cookie header, if present.
std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name);

// 128 random bits from the kernel as 32 lower-case hex digits.
std::expected<std::string, std::string> make_token();

}  // namespace kova
