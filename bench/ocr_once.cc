// One photo through the app's whole recognition path, as the page's call takes it: the file
// is base64-encoded, then `ocr_image_observations_b64` decodes it on the calling task and
// recognises it on the blocking pool, through the kova-ocr helper as the app does
// ($KOVA_OCR_HELPER names it). Prints the JSON answer. Used by bench/ocr-vs-cli.sh.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "native/app/capture_commands.h"
#include "native/ocr/process_recogniser.h"

namespace {

std::string base64(const std::string& in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += k[(v >> s) & 63];
  }
  if (i < in.size()) {
    uint32_t v = uint8_t(in[i]) << 16;
    if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
    out += k[(v >> 18) & 63];
    out += k[(v >> 12) & 63];
    out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kova_ocr_once IMAGE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  kova::Runtime blocking(1);
  kova::Registry registry;
  kova::register_ocr_commands(registry, blocking, kova::make_process_recogniser());
  kova::CommandResult r =
      registry.call("ocr_image_observations_b64", kova::Json{{"b64", base64(ss.str())}});
  if (!r) {
    std::fprintf(stderr, "%s\n", r.error().c_str());
    return 1;
  }
  std::printf("%s\n", r->get<std::string>().c_str());
  return 0;
}
