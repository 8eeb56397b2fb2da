#include "native/app/app_core.h"

#include <cstdlib>
#include <string_view>

#include "native/app/capture_commands.h"
#include "native/app/store_commands.h"

namespace kova {

void register_core_commands(AppCore& core) {
  register_store_commands(core.registry);
  register_export_command(core.registry);
  register_ocr_commands(core.registry, core.blocking, make_tesseract_recogniser());
}

std::string strip_page_query() {
  const char* v = std::getenv("KOVA_CAPTURE_UI");
  return v && std::string_view(v) == "1" ? "?capture=1" : "";
}

}  // namespace kova
