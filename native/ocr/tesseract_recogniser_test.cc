// The real recogniser on generated photos of paper notes (tests/ocr/make-photo.sh renders them
// with ImageMagick in standard fonts).
//
// Match threshold: a line counts as recognised when its character similarity to the rendered
// text (1 − edit distance ÷ length, spaces ignored) is at least 0.8. Clean rendered text is
// read almost exactly; the slack allows for one or two confusions of similar glyphs in a short
// Japanese line (five characters: one wrong character is 0.8), which the user fixes in the
// review sheet. Anything lower means the line was lost or garbled, which is the fault to catch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "native/base/text.h"
#include "native/ocr/recogniser.h"

#ifndef KOVA_SOURCE_DIR
#error "KOVA_SOURCE_DIR must name the source tree"
#endif

namespace kova {
namespace {

namespace fs = std::filesystem;
constexpr double kMatch = 0.8;

std::u32string code_points(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    size_t n = text::decode_utf8(s, i, cp);
    if (n == 0) n = 1;
    if (cp != U' ') out.push_back(cp);
    i += n;
  }
  return out;
}

double similarity(std::string_view want, std::string_view got) {
  std::u32string a = code_points(want), b = code_points(got);
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] != b[j - 1])});
      diag = up;
    }
  }
  return a.empty() ? 1.0 : 1.0 - static_cast<double>(row[b.size()]) / a.size();
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class TesseractRecogniser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("kova-ocr-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    recogniser_ = make_tesseract_recogniser().release();
  }
  static void TearDownTestSuite() {
    delete recogniser_;
    fs::remove_all(dir_);
  }

  static std::string photo(const std::string& name, const std::string& set, bool noisy) {
    fs::path out = dir_ / name;
    std::string cmd = std::string(KOVA_SOURCE_DIR) + "/tests/ocr/make-photo.sh " + out.string() +
                      " " + set + (noisy ? " noisy" : "");
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return read_file(out);
  }

  static nlohmann::json notes(const std::string& set) {
    return nlohmann::json::parse(
        read_file(fs::path(KOVA_SOURCE_DIR) / "tests/ocr/photo-notes.json"))[set]["notes"];
  }

  static inline fs::path dir_;
  static inline Recogniser* recogniser_ = nullptr;
};

TEST_F(TesseractRecogniser, ReadsEveryLineInsideItsNoteInLowerLeftCoordinates) {
  for (bool noisy : {false, true}) {
    // JPEG, as the page sends photos.
    SCOPED_TRACE(noisy ? "noisy" : "clean");
    std::string bytes = photo(noisy ? "three-noisy.jpg" : "three.jpg", "three", noisy);
    OcrResult r = recogniser_->recognise(bytes);
    ASSERT_TRUE(r) << r.error();
    for (const auto& note : notes("three")) {
      // The note's rectangle in the normalised lower-left frame.
      const double l = note["box"][0].get<double>() / 1600,
                   r_ = note["box"][2].get<double>() / 1600;
      const double top = 1 - note["box"][1].get<double>() / 1200;
      const double bottom = 1 - note["box"][3].get<double>() / 1200;
      for (const auto& line : note["lines"]) {
        const std::string want = line["text"];
        const OcrObservation* best = nullptr;
        double best_sim = 0;
        for (const OcrObservation& o : *r) {
          double s = similarity(want, o.text);
          if (s > best_sim) best_sim = s, best = &o;
        }
        ASSERT_NE(best, nullptr) << want;
        EXPECT_GE(best_sim, kMatch) << want << " read as " << best->text;
        // Inside its note; the baseline (from the top) fixes where the line's bottom is.
        EXPECT_GE(best->x, l) << want;
        EXPECT_LE(best->x + best->w, r_) << want;
        EXPECT_LE(best->y + best->h, top) << want;
        EXPECT_GE(best->y, bottom) << want;
        const double baseline = 1 - line["baseline"].get<double>() / 1200;
        EXPECT_NEAR(best->y, baseline, 0.02) << want;
        EXPECT_GT(best->h, 0.02) << want;
        EXPECT_LT(best->h, 0.07) << want;
      }
    }
  }
}

TEST_F(TesseractRecogniser, RefusesWhatIsNotAnImageOrTooLarge) {
  std::string png = photo("small.png", "three", false);
  static const struct {
    const char* name;
    std::string bytes;
    std::string error;
  } kCases[] = {
      {"empty", "", std::string(kImageReadFailed)},
      {"text", "hello, not an image", std::string(kHandlerFailed)},
      {"truncated png", png.substr(0, 200), std::string(kHandlerFailed)},
      // A header that claims 20000 × 20000 pixels: refused before any pixel is decoded.
      {"huge pnm", "P5\n20000 20000\n255\n" + std::string(64, '\x80'),
       image_too_large_pixels(20000, 20000)},
      {"over the byte limit", std::string(kMaxImageBytes + 1, '\0'),
       image_too_large_bytes(kMaxImageBytes + 1)},
  };
  for (const auto& c : kCases) {
    OcrResult r = recogniser_->recognise(c.bytes);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
}

TEST_F(TesseractRecogniser, BlankImageHasNoLines) {
  fs::path out = dir_ / "blank.png";
  ASSERT_EQ(std::system(("convert -size 200x100 xc:'#fff6a8' " + out.string()).c_str()), 0);
  OcrResult r = recogniser_->recognise(read_file(out));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->empty());
}

TEST(Similarity, Measure) {
  EXPECT_DOUBLE_EQ(similarity("牛乳を買う", "牛 乳 を 買 う"), 1.0);
  EXPECT_DOUBLE_EQ(similarity("牛乳を買う", "牛乳を貢う"), 0.8);
  EXPECT_DOUBLE_EQ(similarity("abcd", ""), 0.0);
}

}  // namespace
}  // namespace kova
