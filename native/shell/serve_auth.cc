/*
 * Decides whether a request may be served and makes the per-run token it checks. authorize_request
 * checks Host, then Origin, then the token as the first path segment, and returns the rest of the
 * path.
 */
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

}  // namespace

std::optional<std::string_view> authorize_request(const RequestFacts& request,
                                                  std::string_view token, uint16_t port) {
  // An empty token is refused outright, so a path with an empty first segment such as
  // "//index.html" never passes.
  if (token.empty()) return std::nullopt;
  const std::string authority = "127.0.0.1:" + std::to_string(port);
  if (!request.host || *request.host != authority) return std::nullopt;
  if (request.origin && *request.origin != "http://" + authority) return std::nullopt;
  std::string_view path = request.path;
  if (!path.starts_with('/')) return std::nullopt;
  path.remove_prefix(1);
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  if (!same_secret(path.substr(0, slash), token)) return std::nullopt;
  // For "/T/lib/x.js" the result is "/lib/x.js"; "/T" alone has no second slash and was refused
  // above.
  return path.substr(slash);
}

std::expected<std::string, std::string> make_token() {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted; the loop retries until all 16
  // bytes are filled.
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
