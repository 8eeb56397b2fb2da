// The recogniser in a process of its own: each photo is read by the helper program `kova-ocr`
// (the Tesseract recogniser behind a pipe). The app then loads neither Tesseract, its models
// nor its image libraries, and a photo that crashes a decoder ends the helper, not the app.
//
//   recognise(bytes) ─► spawn kova-ocr ─► image on its stdin ─► stdout, exit status
//                                                               0: JSON array of observations
//                                                               1: the failure text
//                                                     anything else, or too slow: kRunFailed
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "native/ocr/recogniser.h"

namespace kova {

// The helper beside the running program (`<dir of /proc/self/exe>/kova-ocr`), or
// $KOVA_OCR_HELPER when set.
std::filesystem::path default_ocr_helper();

std::unique_ptr<Recogniser> make_process_recogniser(
    std::filesystem::path helper = default_ocr_helper(),
    std::chrono::milliseconds deadline = std::chrono::minutes(2));

// The helper's side: reads one image from `in_fd` (at most kMaxImageBytes), recognises it with
// `recogniser` and writes the answer to `out_fd`. Returns the exit status (0 or 1).
int run_ocr_helper(Recogniser& recogniser, int in_fd, int out_fd);

}  // namespace kova
