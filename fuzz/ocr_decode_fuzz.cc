// libFuzzer harness for the photo path: the base64 decoder and the recogniser on any bytes
// (header check, size limits, decoding, recognition). A corrupt image must give an error, never
// a crash. Seeds: small PNG, JPEG, GIF and PNM images with a line of text (fuzz/corpus/ocr).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "native/ocr/recogniser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kova::Recogniser* recogniser = kova::make_tesseract_recogniser().release();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)kova::decode_base64(bytes);
  (void)recogniser->recognise(bytes);
  return 0;
}
