// Who may talk to the browser-hosted mode: pure rules over a request's Host, Origin and path,
// so that they can be tested without a server.
//
// The server listens on 127.0.0.1 only, but any local user or any web page open in a local
// browser can reach loopback. So each run makes a random token, and every URL carries it as
// its first path segment: the pages (/<token>/index.html), everything they load (relative
// URLs keep the segment) and the WebSocket (/<token>/bridge). No cookie carries it: browsers
// send a host's cookies to every port of that host, so any other local web server the browser
// visits would learn it. The Host must be exactly our own (defeats DNS rebinding) and an
// Origin, when a browser sends one, must be exactly our own (defeats cross-site pages and
// WebSockets).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kova {

struct RequestFacts {
  std::optional<std::string_view> host;    // the Host header
  std::optional<std::string_view> origin;  // the Origin header
  std::string_view path;                   // the URL path, without query
};

// The path below the token ("/<token>/lib/bridge.js" -> "/lib/bridge.js") when the request
// may be served, nullopt when it is refused (403).
std::optional<std::string_view> authorize_request(const RequestFacts& request,
                                                  std::string_view token, uint16_t port);

// 128 random bits from the kernel as 32 lower-case hex digits.
std::expected<std::string, std::string> make_token();

}  // namespace kova
