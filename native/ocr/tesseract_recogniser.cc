// The recogniser on Tesseract 5 and Leptonica.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "native/base/text.h"
#include "native/ocr/recogniser.h"

namespace kova {

namespace {

// Photos carry no useful resolution; text of photographed notes is read best at this one.
constexpr int kAssumedDpi = 300;
// Lines read with less confidence (0..100) are the grain of the photo taken for letters.
constexpr float kMinLineConfidence = 50;
// Nothing legible is lower than this many pixels.
constexpr int kMinLinePixels = 8;

// True when the line holds at least one letter, digit or CJK character: a line of dots and
// dashes alone is a speck of the photo.
bool has_word_character(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    size_t n = text::decode_utf8(s, i, cp);
    if (n == 0) return false;
    i += n;
    if ((cp >= U'0' && cp <= U'9') || (cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z'))
      return true;
    if (cp >= 0x3040 && cp != 0x30FB && !(cp >= 0xFF01 && cp <= 0xFF0F)) return true;
    if (cp >= 0xC0 && cp < 0x2000) return true;  // accented Latin, Greek, Cyrillic
  }
  return false;
}

struct PixFree {
  void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixFree>;

double unit(double v) { return std::clamp(v, 0.0, 1.0); }

class TesseractRecogniser : public Recogniser {
 public:
  TesseractRecogniser() {
    // Leptonica reports every corrupt file on stderr; the caller gets the failure instead.
    setMsgSeverity(L_SEVERITY_NONE);
  }

  OcrResult recognise(std::string_view bytes) override {
    if (bytes.empty()) return std::unexpected(std::string(kImageReadFailed));
    if (bytes.size() > kMaxImageBytes) return std::unexpected(image_too_large_bytes(bytes.size()));
    const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());

    // The header alone first: the size is checked before any pixel is decoded.
    l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, iscmap = 0;
    if (pixReadHeaderMem(data, bytes.size(), &format, &w, &h, &bps, &spp, &iscmap) != 0 || w <= 0 ||
        h <= 0)
      return std::unexpected(std::string(kHandlerFailed));
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxImagePixels)
      return std::unexpected(image_too_large_pixels(w, h));
    PixPtr pix(pixReadMem(data, bytes.size()));
    // A file whose pixels disagree with its header is refused as well.
    if (!pix || pixGetWidth(pix.get()) != w || pixGetHeight(pix.get()) != h)
      return std::unexpected(std::string(kHandlerFailed));

    // One engine, loaded once; Tesseract's engine is not safe for concurrent use.
    std::lock_guard lock(mu_);
    if (!api_) {
      auto api = std::make_unique<tesseract::TessBaseAPI>();
      if (api->Init(nullptr, "jpn+eng", tesseract::OEM_LSTM_ONLY) != 0)
        return std::unexpected(std::string(kRequestFailed));
      // Paper notes are separate blocks scattered over a wall: sparse text keeps each note's
      // lines apart (automatic page layout joins notes side by side into one line).
      api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
      api->SetVariable("debug_file", "/dev/null");
      api_ = std::move(api);
    }
    const bool has_res = pixGetXRes(pix.get()) > 0;
    PixPtr page = prepare(std::move(pix));
    if (!page) return std::unexpected(std::string(kHandlerFailed));
    api_->SetImage(page.get());
    if (!has_res) api_->SetSourceResolution(kAssumedDpi);
    const bool ok = api_->Recognize(nullptr) == 0;

    std::vector<OcrObservation> out;
    if (ok) collect(w, h, out);
    api_->Clear();
    std::fprintf(stderr, "[kova-ocr] bytes=%zu ok=%s observations=%zu\n", bytes.size(),
                 ok ? "true" : "false", out.size());
    if (!ok) return std::unexpected(std::string(kRunFailed));
    std::fprintf(stderr, "[kova-ocr] recognized %zu observations\n", out.size());
    return out;
  }

 private:
  // Dark text on paper of any colour: the brightest channel makes every paper light (ultra
  // yellow is dark in blue, red paper in green), and normalising the background evens out the
  // wall around the notes and the light over them, so one threshold separates text from paper.
  static PixPtr prepare(PixPtr pix) {
    PixPtr rgb(pixConvertTo32(pix.get()));
    if (!rgb) return nullptr;
    PixPtr grey(pixConvertRGBToGrayMinMax(rgb.get(), L_CHOOSE_MAX));
    if (!grey) return nullptr;
    PixPtr even(pixBackgroundNormSimple(grey.get(), nullptr, nullptr));
    return even ? std::move(even) : std::move(grey);
  }

  void collect(int width, int height, std::vector<OcrObservation>& out) {
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (!it) return;
    const auto level = tesseract::RIL_TEXTLINE;
    do {
      std::unique_ptr<char[]> raw(it->GetUTF8Text(level));
      if (!raw) continue;
      std::string_view line = text::trim(raw.get());
      if (line.empty() || !text::is_valid_utf8(line)) continue;
      int l = 0, t = 0, r = 0, b = 0;
      if (!it->BoundingBox(level, &l, &t, &r, &b)) continue;
      if (it->Confidence(level) < kMinLineConfidence || b - t < kMinLinePixels ||
          !has_word_character(line))
        continue;
      OcrObservation o;
      o.text = join_cjk(line);
      o.x = unit(static_cast<double>(l) / width);
      o.y = unit(static_cast<double>(height - b) / height);
      o.w = unit(static_cast<double>(r - l) / width);
      o.h = unit(static_cast<double>(b - t) / height);
      out.push_back(std::move(o));
    } while (it->Next(level));
  }

  std::mutex mu_;
  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace

std::unique_ptr<Recogniser> make_tesseract_recogniser() {
  return std::make_unique<TesseractRecogniser>();
}

}  // namespace kova
