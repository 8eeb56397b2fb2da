// Text recognition of a photo: the lines of text in an image file, each with its box.
//
// The interface exists so that the commands can be tested with a fake; the real recogniser
// (Tesseract with the Japanese and English models) is made by make_tesseract_recogniser().
// Images are outside input: a recogniser refuses an image over the limits below before
// decoding it, and a corrupt file is an error, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

// One recognised line. The box is normalised to 0..1 of the image, origin at the lower left,
// y growing upwards: (x, y) is the lower-left corner.
struct OcrObservation {
  std::string text;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool operator==(const OcrObservation&) const = default;
};

using OcrResult = std::expected<std::vector<OcrObservation>, std::string>;

// The largest image file accepted (the page sends a JPEG of at most 2200 pixels a side, a few
// megabytes at most) and the most pixels decoded (a 48-megapixel photo still fits).
inline constexpr size_t kMaxImageBytes = 32u << 20;
inline constexpr uint64_t kMaxImagePixels = 50'000'000;

// The failure texts the commands pass on.
inline constexpr std::string_view kImageReadFailed = "画像データの読み込みに失敗";
inline constexpr std::string_view kHandlerFailed = "OCR ハンドラの生成に失敗（画像形式を確認）";
inline constexpr std::string_view kRequestFailed = "OCR リクエストの生成に失敗";
inline constexpr std::string_view kRunFailed = "OCR の実行に失敗";
std::string image_too_large_bytes(size_t bytes);
std::string image_too_large_pixels(uint64_t width, uint64_t height);

class Recogniser {
 public:
  virtual ~Recogniser() = default;
  // The lines of the image file `bytes`, in reading order. Blocking and slow (up to seconds):
  // call it from the pool reserved for blocking work. Safe to call from several threads.
  virtual OcrResult recognise(std::string_view bytes) = 0;
};

// Tesseract 5, languages "jpn+eng" (Japanese first), the LSTM engine, sparse text (each paper
// note's lines on their own), lines read with little confidence left out. The models are
// loaded on first use and kept.
std::unique_ptr<Recogniser> make_tesseract_recogniser();

// The compact JSON array [{"text":…,"x":…,"y":…,"w":…,"h":…},…], numbers in their shortest
// exact decimal form.
std::string observations_json(const std::vector<OcrObservation>& observations);

// Standard base64 with padding, strict: no white space, no missing or misplaced "=", no
// stray bits. Failure gives the reason with the offending offset.
std::expected<std::string, std::string> decode_base64(std::string_view text);

// Spaces the recogniser puts between two CJK characters ("牛 乳" for 牛乳) are removed; spaces
// between words of Latin text stay.
std::string join_cjk(std::string_view line);

}  // namespace kova
