// The recogniser in its own process, against stand-in helper programs (small shell scripts) that
// answer, fail, crash, stall or stop reading; and the helper's side through a pipe.
#include "native/ocr/process_recogniser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kova {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProcessRecogniserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "kova-ocr-test-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A stand-in helper: `body` is the shell script after the #! line.
  fs::path helper(const std::string& name, const std::string& body) {
    fs::path p = dir_ / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p;
  }

  fs::path dir_;
};

TEST_F(ProcessRecogniserTest, AnswersFailuresCrashesAndStallsEachComeBackAsTheirResult) {
  // Three megabytes: more than a pipe holds, so writing and reading must go together.
  const std::string image(3u << 20, 'j');
  const std::string got = (dir_ / "got").string();
  struct Case {
    const char* label;
    std::string script;
    OcrResult want;
  } cases[] = {
      {"an answer",
       "cat > '" + got +
           "'\nprintf '[{\"text\":\"牛乳\",\"x\":0.1,\"y\":0.25,\"w\":0.5,\"h\":0.125}]'",
       std::vector<OcrObservation>{{"牛乳", 0.1, 0.25, 0.5, 0.125}}},
      {"nothing found", "cat > /dev/null\nprintf '[]'", std::vector<OcrObservation>{}},
      {"its own failure text",
       "cat > /dev/null\nprintf '" + std::string(kHandlerFailed) + "'\nexit 1",
       std::unexpected(std::string(kHandlerFailed))},
      {"a crash", "cat > /dev/null\nkill -SEGV $$", std::unexpected(std::string(kRunFailed))},
      {"an exit before reading the image", "exit 0", std::unexpected(std::string(kRunFailed))},
      {"a malformed answer", "cat > /dev/null\nprintf '[{\"text\": 5}]'",
       std::unexpected(std::string(kRunFailed))},
      {"a stall", "cat > /dev/null\nexec sleep 30", std::unexpected(std::string(kRunFailed))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = make_process_recogniser(helper("h.sh", c.script), 1500ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(r->recognise(image), c.want);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "a stalled helper is stopped";
  }
  std::ifstream in(got, std::ios::binary);
  std::stringstream seen;
  seen << in.rdbuf();
  EXPECT_EQ(seen.str(), image) << "the helper received the whole image";
}

TEST_F(ProcessRecogniserTest, RefusalsBeforeAnyHelperRuns) {
  auto missing = make_process_recogniser(dir_ / "no-such-helper");
  EXPECT_EQ(missing->recognise("x"), std::unexpected(std::string(kRequestFailed)));
  // Empty and oversized images never reach a helper (this one would fail the test if run).
  auto r = make_process_recogniser(helper("never.sh", "kill -SEGV $$"));
  EXPECT_EQ(r->recognise(""), std::unexpected(std::string(kImageReadFailed)));
  const std::string big(kMaxImageBytes + 1, 'x');
  EXPECT_EQ(r->recognise(big), std::unexpected(image_too_large_bytes(big.size())));
}

// The helper's side: the fake recogniser's answer or failure text goes out whole, with the exit
// status the app reads.
class Echo : public Recogniser {
 public:
  OcrResult recognise(std::string_view bytes) override {
    seen = std::string(bytes);
    if (bytes == "bad") return std::unexpected(std::string(kHandlerFailed));
    return std::vector<OcrObservation>{{"line", 0, 0, 1, 0.5}};
  }
  std::string seen;
};

TEST(OcrHelper, ReadsTheImageAndWritesTheAnswerOrTheFailure) {
  for (const std::string input : {"photo bytes", "bad"}) {
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(in[1]);
    Echo echo;
    int status = run_ocr_helper(echo, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    std::string answer;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) answer.append(buf, n);
    ::close(out[0]);
    EXPECT_EQ(echo.seen, input);
    if (input == "bad") {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(answer, kHandlerFailed);
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(answer, observations_json({{"line", 0, 0, 1, 0.5}}));
    }
  }
}

}  // namespace
}  // namespace kova
