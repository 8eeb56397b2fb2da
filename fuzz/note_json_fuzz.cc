// libFuzzer harness for the strict JSON note decoder: parse arbitrary bytes as JSON, decode,
// and check that an accepted note encodes to JSON that decodes to the same record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "native/base/json.h"
#include "native/store/note.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kova::Json j = kova::Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return 0;
  auto note = kova::note_from_json(j);
  if (!note) {
    if (note.error().empty()) std::abort();
    return 0;
  }
  // JSON cannot carry NaN or infinity, so those records are not compared.
  if (!std::isfinite(note->tilt)) return 0;
  if (note->free_pos && (!std::isfinite(note->free_pos->x) || !std::isfinite(note->free_pos->y)))
    return 0;
  auto back = kova::note_from_json(kova::Json::parse(
      kova::note_to_json(*note).dump(-1, ' ', false, kova::Json::error_handler_t::replace)));
  if (!back || !(*back == *note)) std::abort();
  return 0;
}
