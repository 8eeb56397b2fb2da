// Small UTF-8 text helpers shared by every module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kova::text {

// Decodes one code point at s[i]. Returns the number of bytes it took (0 when s[i] starts
// no valid sequence) and the code point in `cp`.
size_t decode_utf8(std::string_view s, size_t i, char32_t& cp);

bool is_valid_utf8(std::string_view s);

// Replaces every invalid UTF-8 sequence by U+FFFD.
std::string lossy_utf8(std::string_view s);

// Unicode White_Space, U+3000 included.
bool is_unicode_space(char32_t cp);

// Trims Unicode white space at both ends.
std::string_view trim(std::string_view s);

// Text in double quotes with debug escaping: \" \\ \n \r \t \0, other control and invisible
// characters as \u{..}, invalid bytes as \x...
std::string debug_quote(std::string_view s);
// One character in single quotes with debug escaping (\' instead of \").
std::string debug_quote_char(char32_t cp);

// The first `n` characters (code points) of valid UTF-8 text.
std::string_view take_chars(std::string_view s, size_t n);

}  // namespace kova::text
