#include "native/app/app_core.h"

#include <cstdlib>
#include <string_view>

#include "native/app/autostart.h"
#include "native/app/capture_commands.h"
#include "native/app/store_commands.h"

namespace kova {

void register_core_commands(AppCore& core) {
  register_store_commands(core.registry, &core.bus);
  register_export_command(core.registry);
  register_ocr_commands(core.registry, core.blocking, make_tesseract_recogniser());
  register_autostart_commands(core.registry);
}

std::string strip_page_query() {
  const char* v = std::getenv("KOVA_CAPTURE_UI");
  return v && std::string_view(v) == "1" ? "?capture=1" : "";
}

const char* app_version() { return KOVA_VERSION; }

}  // namespace kova
