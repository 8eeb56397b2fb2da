// kova-ocr: reads one photo on standard input and writes the lines of text found in it on
// standard output as the JSON array of observations (exit status 0), or the failure text (1).
// KOVA runs it for each photo (process_recogniser.h).
#include <unistd.h>

#include "native/ocr/process_recogniser.h"

int main() {
  auto recogniser = kova::make_tesseract_recogniser();
  return kova::run_ocr_helper(*recogniser, STDIN_FILENO, STDOUT_FILENO);
}
