// The toolkit-free parts of recognition: base64, the JSON form, limits' texts, CJK spacing.
#include <nlohmann/json.hpp>

#include "native/base/text.h"
#include "native/ocr/recogniser.h"
#include "native/store/note.h"

namespace kova {

// Used both before spawning the helper and inside recognisers, so the same text reaches the user
// from either side.
std::string image_too_large_bytes(size_t bytes) {
  return "画像が大きすぎます: " + std::to_string(bytes) + " バイト（上限 " +
         std::to_string(kMaxImageBytes) + " バイト）";
}

std::string image_too_large_pixels(uint64_t width, uint64_t height) {
  return "画像が大きすぎます: " + std::to_string(width) + "×" + std::to_string(height) +
         " ピクセル（上限 " + std::to_string(kMaxImagePixels) + " ピクセル）";
}

std::string observations_json(const std::vector<OcrObservation>& observations) {
  std::string out = "[";
  for (const OcrObservation& o : observations) {
    // A size over 1 means an object already follows the "[", so commas go only between elements,
    // and no observations give "[]".
    if (out.size() > 1) out += ',';
    out += "{\"text\":";
    // nlohmann's dump escapes quotes and control characters and keeps UTF-8 text such as CJK as it
    // is.
    out += nlohmann::json(o.text).dump();
    out += ",\"x\":" + format_number(o.x);
    out += ",\"y\":" + format_number(o.y);
    out += ",\"w\":" + format_number(o.w);
    out += ",\"h\":" + format_number(o.h);
    out += '}';
  }
  out += ']';
  return out;
}

namespace {

// Maps a symbol of the standard alphabet to its 6-bit value. Everything else gives -1, including
// '=', '-' and '_'.
int b64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string describe(unsigned char c) {
  // Printable ASCII is quoted; anything else is shown in hex, so a space becomes 0x20.
  if (c >= 0x21 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

}  // namespace

std::expected<std::string, std::string> decode_base64(std::string_view in) {
  if (in.size() % 4 != 0)
    return std::unexpected("length " + std::to_string(in.size()) + " is not a multiple of 4");
  size_t pad = 0;
  // Only one or two trailing '=' count as padding. In "T===" the '=' at offset 1 stays in the data
  // and fails as misplaced padding.
  if (!in.empty() && in.back() == '=') pad = in.size() >= 2 && in[in.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(in.size() / 4 * 3);
  const size_t data_len = in.size() - pad;
  uint32_t acc = 0;
  int bits = 0;
  // Each symbol adds 6 bits, and a byte is emitted once 8 are held. For "TQ==", T = 19 and Q = 16
  // give acc = 1232 and 12 bits. One byte comes out, (1232 >> 4) & 0xFF = 77, which is 'M', and 4
  // zero bits are left. Older high bits fall off the 32-bit shift, and only the low bits are ever
  // read.
  for (size_t i = 0; i < data_len; ++i) {
    int v = b64_value(static_cast<unsigned char>(in[i]));
    if (v < 0) {
      std::string what =
          in[i] == '=' ? "misplaced padding" : "invalid character " + describe(in[i]);
      return std::unexpected(what + " at offset " + std::to_string(i));
    }
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // Bits left over from the last symbol must be zero, or two texts would decode alike.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0)
    return std::unexpected("invalid trailing bits at offset " + std::to_string(data_len - 1));
  return out;
}

std::string join_cjk(std::string_view line) {
  // Counts as wide every code point from U+3000 up, except the halfwidth range U+FF61..U+FFDC.
  auto wide = [](char32_t cp) { return cp >= 0x3000 && !(cp >= 0xFF61 && cp <= 0xFFDC); };
  std::string out;
  out.reserve(line.size());
  char32_t prev = 0;
  size_t i = 0;
  while (i < line.size()) {
    char32_t cp = 0;
    size_t len = text::decode_utf8(line, i, cp);
    // A byte that does not decode is copied alone, and stepping one byte keeps the loop moving.
    if (len == 0) len = 1;
    // Only a space after a wide character is checked. "2026 年" keeps its space because the digit
    // before it is not wide, and "年 12" keeps it because the digit after it is not wide.
    if (cp == U' ' && wide(prev)) {
      // Look past the run of spaces: drop it when a CJK character follows.
      size_t j = i;
      while (j < line.size() && line[j] == ' ') ++j;
      char32_t next = 0;
      if (j < line.size() && text::decode_utf8(line, j, next) > 0 && wide(next)) {
        // Skips the whole run, so "会議  の準備" loses both spaces. `prev` stays the wide character
        // before the run.
        i = j;
        continue;
      }
    }
    out.append(line.substr(i, len));
    prev = cp;
    i += len;
  }
  return out;
}

}  // namespace kova
