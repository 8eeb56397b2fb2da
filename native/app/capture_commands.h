// The commands that take notes out of KOVA and into it: the calendar file export
// (`export_ics`) and the photo text commands (`ocr_image_observations_b64`, `ocr_image_b64`).
#pragma once

#include <memory>

#include "native/app/registry.h"
#include "native/app/runtime.h"
#include "native/ocr/recogniser.h"

namespace kova {

void register_export_command(Registry& registry);

// Both photo commands are worker commands: the base64 argument is decoded on the command's own
// task, and recognition runs on `blocking`, the pool reserved for blocking work, while the task
// waits for it. `blocking` must outlive every call.
void register_ocr_commands(Registry& registry, Runtime& blocking,
                           std::shared_ptr<Recogniser> recogniser);

}  // namespace kova
