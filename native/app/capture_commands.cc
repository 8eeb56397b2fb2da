/*
 * Registers the calendar export command and the two photo text commands. Both photo commands use
 * recognise_b64, which reads the base64 argument, checks its size and decodes it on the calling
 * task. Recognition then runs on the blocking pool while the caller waits on a future, and the
 * result is returned as JSON observations or as plain text.
 */
#include "native/app/capture_commands.h"

#include <exception>
#include <future>

#include "native/sync/ics_export.h"

namespace kova {

namespace {

OcrResult recognise_b64(const Args& a, Runtime& blocking,
                        const std::shared_ptr<Recogniser>& recogniser) {
  auto b64 = a.text("b64");
  if (!b64) return std::unexpected(b64.error());
  // Refused before decoding: the text of an image over the byte limit.
  if (b64->size() / 4 * 3 > kMaxImageBytes + 2)
    return std::unexpected(image_too_large_bytes(b64->size() / 4 * 3));
  auto bytes = decode_base64(*b64);
  if (!bytes) return std::unexpected("base64 デコード失敗: " + bytes.error());

  // The recogniser's shared pointer is copied into the task and the image moved in, so both live
  // until the pool runs it. A packaged_task carries any exception back through the future.
  auto task = std::make_shared<std::packaged_task<OcrResult()>>(
      [recogniser, image = std::move(*bytes)] { return recogniser->recognise(image); });
  std::future<OcrResult> result = task->get_future();
  blocking.post([task] { (*task)(); });
  try {
    // get blocks until the blocking pool has run the task. An exception thrown by the recogniser
    // is rethrown here and turned into error text.
    return result.get();
  } catch (const std::exception& e) {
    return std::unexpected("OCR タスク失敗: " + std::string(e.what()));
  }
}

}  // namespace

void register_export_command(Registry& r) {
  r.add("export_ics", RunOn::Main, [](const Args&) -> CommandResult {
    auto path = export_ics();
    if (!path) return std::unexpected(path.error());
    return Json(*path);
  });
}

void register_ocr_commands(Registry& r, Runtime& blocking, std::shared_ptr<Recogniser> recogniser) {
  r.add("ocr_image_observations_b64", RunOn::Worker,
        [&blocking, recogniser](const Args& a) -> CommandResult {
          auto lines = recognise_b64(a, blocking, recogniser);
          if (!lines) return std::unexpected(lines.error());
          return Json(observations_json(*lines));
        });
  r.add("ocr_image_b64", RunOn::Worker, [&blocking, recogniser](const Args& a) -> CommandResult {
    auto lines = recognise_b64(a, blocking, recogniser);
    if (!lines) return std::unexpected(lines.error());
    std::string text;
    for (const OcrObservation& o : *lines) {
      // The address check puts a line feed only between lines, never before the first. An empty
      // result gives "".
      if (&o != &lines->front()) text += '\n';
      text += o.text;
    }
    return Json(text);
  });
}

}  // namespace kova
