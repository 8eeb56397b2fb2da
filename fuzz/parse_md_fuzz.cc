// libFuzzer harness for the note file parser. Whatever the bytes, parse_md must not crash,
// and a note it accepts must survive render -> parse with the same id and text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "native/store/note.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto note = kova::parse_md(input);
  if (!note) return 0;
  if (note->id.empty()) std::abort();
  auto again = kova::parse_md(kova::render_md(*note));
  if (!again || again->id != note->id || again->text != note->text) std::abort();
  return 0;
}
