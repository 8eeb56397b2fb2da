// The table of embedded files that the generated kova_assets_data.cc defines. Internal to
// assets.cc and its generator; everything else uses assets.h.
#pragma once

#include <cstddef>

namespace kova::detail {

struct EmbeddedFile {
  const char* url_path;  // "/sticky/main.js", "/fonts/OFL.txt"; the table is sorted by it
  const unsigned char* data;
  std::size_t size;
};

extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

}  // namespace kova::detail
