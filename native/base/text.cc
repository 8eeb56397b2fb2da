/*
 * Provides UTF-8 helpers built on one strict decoder, decode_utf8, which returns 0 for overlong
 * forms, surrogates, values above U+10FFFF and cut-off sequences. Validation, lossy repair,
 * trimming, debug quoting and character counting all step through text with it. Each chooses its
 * own answer to a byte that starts no valid sequence: fail, replace it with U+FFFD, keep it,
 * escape it as \xNN, or count it as one character.
 */
#include "native/base/text.h"

#include <cstdio>

namespace kova::text {

size_t decode_utf8(std::string_view s, size_t i, char32_t& cp) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  char32_t min;
  // Lead bytes 0xC0 and 0xC1 and those above 0xF4 fall to the reject branch; `min` catches the
  // remaining overlong three- and four-byte forms.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return 0;
  }
  // Callers pass i < s.size(); a sequence that runs past the end of s is invalid.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // E0 80 80 decodes to 0, below min 0x800, and is rejected as overlong; ED A0 80 decodes to
  // 0xD800, a surrogate, and is rejected too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    // Fast path over ASCII, eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t w;
      __builtin_memcpy(&w, s.data() + i, 8);
      // A word with any high bit set ends the fast path, and the byte-wise code below resumes at
      // that word's first byte.
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    size_t len = decode_utf8(s, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    size_t len = decode_utf8(s, i, cp);
    // Only one byte is replaced per failure, and decoding resumes at the next byte: E2 82 at the
    // end of s gives two U+FFFD, one for E2 (cut off) and one for the stray 82.
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

namespace {

// Start of the code point that ends right before `end`, or npos when invalid.
size_t prev_char_start(std::string_view s, size_t end, char32_t& cp) {
  size_t start = end;
  // Walks back at most four bytes to the first non-continuation byte, and accepts it only if the
  // sequence it starts ends exactly at `end`.
  for (int k = 0; k < 4 && start > 0; ++k) {
    --start;
    if ((static_cast<unsigned char>(s[start]) & 0xC0) != 0x80) {
      if (decode_utf8(s, start, cp) == end - start) return start;
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

// Characters shown escaped in debug quoting: controls and the common invisible ones.
bool needs_escape(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF;
}

void append_utf8(std::string& out, char32_t cp) {
  // Encodes by range in one to four bytes; for example U+20AC gives E2 82 AC.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void append_escaped(std::string& out, char32_t cp, char quote) {
  switch (cp) {
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\0':
      out += "\\0";
      return;
    default:
      break;
  }
  if (cp == static_cast<char32_t>(quote)) {
    out += '\\';
    out += quote;
    return;
  }
  if (needs_escape(cp)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(cp));
    out += buf;
    return;
  }
  append_utf8(out, cp);
}

}  // namespace

std::string_view trim(std::string_view s) {
  size_t b = 0;
  while (b < s.size()) {
    char32_t cp;
    size_t len = decode_utf8(s, b, cp);
    if (len == 0 || !is_unicode_space(cp)) break;
    b += len;
  }
  size_t e = s.size();
  while (e > b) {
    char32_t cp;
    size_t start = prev_char_start(s, e, cp);
    // Stops at a tail that does not decode or that would cross b, so invalid trailing bytes are
    // kept in the result.
    if (start == std::string_view::npos || start < b || !is_unicode_space(cp)) break;
    e = start;
  }
  return s.substr(b, e - b);
}

std::string debug_quote(std::string_view s) {
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    size_t len = decode_utf8(s, i, cp);
    // Each invalid byte is shown on its own, as in \xFF for a lone 0xFF, and quoting continues at
    // the next byte.
    if (len == 0) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(s[i]));
      out += buf;
      ++i;
      continue;
    }
    append_escaped(out, cp, '"');
    i += len;
  }
  out += '"';
  return out;
}

std::string debug_quote_char(char32_t cp) {
  std::string out = "'";
  append_escaped(out, cp, '\'');
  out += '\'';
  return out;
}

std::string_view take_chars(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < s.size() && n > 0) {
    char32_t cp;
    size_t len = decode_utf8(s, i, cp);
    // An invalid byte counts as one character, so the loop always advances and n bounds the number
    // of steps.
    i += len ? len : 1;
    --n;
  }
  return s.substr(0, i);
}

}  // namespace kova::text
