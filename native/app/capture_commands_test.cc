/*
 * Tests the capture commands. Export is checked through a real note save into a temporary home,
 * and through a folder set-up that fails. The photo commands run against FakeRecogniser on a
 * one-thread blocking pool. The tests check which thread recognition runs on, both output shapes,
 * the error text for each failing step, and that oversized text is refused before decoding.
 */
#include "native/app/capture_commands.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "native/store/store.h"
#include "native/store/test_home.h"

namespace kova {
namespace {

class ExportCommand : public testing_support::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    register_export_command(registry_);
  }
  Registry registry_;
};

// The saved note's id and due date should appear in KOVA.ics as its UID and an all-day DTSTART.
// The command returns that file's path.
TEST_F(ExportCommand, SavedNotesEndUpInTheFileWhosePathItReturns) {
  EXPECT_EQ(registry_.run_on("export_ics"), RunOn::Main);
  Note n;
  n.id = "n_1";
  n.text = "Dentist";
  n.due = "2025-05-05";
  ASSERT_TRUE(note_save("workspace", n));
  auto prepared = registry_.prepare("export_ics", "");
  ASSERT_TRUE(prepared);
  CommandResult r = prepared->run();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->get<std::string>(), (notes() / "KOVA.ics").string());
  std::string ics = read(notes() / "KOVA.ics");
  EXPECT_NE(ics.find("UID:n_1@kova\r\n"), std::string::npos);
  EXPECT_NE(ics.find("DTSTART;VALUE=DATE:20250505\r\nSUMMARY:Dentist\r\n"), std::string::npos);
}

TEST_F(ExportCommand, FolderSetUpFailureIsReported) {
  // The notes folder's parent is a file: the folders cannot be made.
  write(home_ / "Documents", "not a folder");
  CommandResult r = registry_.call("export_ics");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("os error"), std::string::npos) << r.error();
}

// Records what it was asked and where it ran; answers as told.
class FakeRecogniser : public Recogniser {
 public:
  // The bytes and thread are recorded before any throw, so even the failing calls can be checked
  // for where they ran.
  OcrResult recognise(std::string_view bytes) override {
    seen = std::string(bytes);
    thread = std::this_thread::get_id();
    if (throw_text) throw std::runtime_error(throw_text);
    return answer;
  }
  OcrResult answer;
  const char* throw_text = nullptr;
  std::string seen;
  std::thread::id thread;
};

class OcrCommands : public ::testing::Test {
 protected:
  void SetUp() override { register_ocr_commands(registry_, blocking_, fake_); }
  CommandResult call(std::string_view name, std::string_view args) {
    auto prepared = registry_.prepare(name, args);
    if (!prepared) return std::unexpected(prepared.error());
    return prepared->run();
  }
  // Posts a task to the pool and waits for it to report its thread id. With a one-thread pool,
  // this is the thread recognition must have run on.
  std::thread::id blocking_thread() {
    std::promise<std::thread::id> id;
    blocking_.post([&id] { id.set_value(std::this_thread::get_id()); });
    return id.get_future().get();
  }
  Runtime blocking_{1};
  std::shared_ptr<FakeRecogniser> fake_ = std::make_shared<FakeRecogniser>();
  Registry registry_;
};

TEST_F(OcrCommands, DecodeOnTheTaskRecogniseOnTheBlockingPool) {
  EXPECT_EQ(registry_.run_on("ocr_image_observations_b64"), RunOn::Worker);
  EXPECT_EQ(registry_.run_on("ocr_image_b64"), RunOn::Worker);
  fake_->answer = std::vector<OcrObservation>{{"牛乳を買う", 0.1, 0.75, 0.3, 0.05},
                                              {"before Friday", 0.5, 0.5, 0.25, 0.04}};
  // The argument decodes to "image", which the fake then records.
  CommandResult obs = call("ocr_image_observations_b64", R"({"b64":"aW1hZ2U="})");
  ASSERT_TRUE(obs) << obs.error();
  EXPECT_EQ(fake_->seen, "image");
  EXPECT_EQ(fake_->thread, blocking_thread());
  // Recognition must not run on the test's own thread, which waits in prepared->run().
  EXPECT_NE(fake_->thread, std::this_thread::get_id());
  EXPECT_EQ(obs->get<std::string>(),
            R"([{"text":"牛乳を買う","x":0.1,"y":0.75,"w":0.3,"h":0.05},)"
            R"({"text":"before Friday","x":0.5,"y":0.5,"w":0.25,"h":0.04}])");
  // The plain text: the lines in the recogniser's order, one line feed between them.
  CommandResult text = call("ocr_image_b64", R"({"b64":"aW1hZ2U="})");
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(text->get<std::string>(), "牛乳を買う\nbefore Friday");
  // With no observations, the JSON form is "[]" and the text form is empty.
  fake_->answer = std::vector<OcrObservation>{};
  EXPECT_EQ(call("ocr_image_observations_b64", R"({"b64":"aW1hZ2U="})")->get<std::string>(), "[]");
  EXPECT_EQ(call("ocr_image_b64", R"({"b64":"aW1hZ2U="})")->get<std::string>(), "");
}

TEST_F(OcrCommands, FailureTexts) {
  static const struct {
    const char* name;
    const char* args;
    std::string error;
  } kCases[] = {
      {"bad base64", R"({"b64":"aW1h!2U="})",
       "base64 デコード失敗: invalid character '!' at offset 4"},
      {"unpadded", R"({"b64":"aW1hZ2U"})", "base64 デコード失敗: length 7 is not a multiple of 4"},
      {"missing", "{}", "invalid args `b64` for command `ocr_image_b64`: missing field `b64`"},
  };
  for (const auto& c : kCases) {
    CommandResult r = call("ocr_image_b64", c.args);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
  // Each of the three cases fails while reading or decoding the argument, so the recogniser is
  // never called.
  EXPECT_TRUE(fake_->seen.empty()) << "nothing reached the recogniser";

  // An error returned by the recogniser reaches the caller unchanged, without the decode or task
  // prefix.
  fake_->answer = std::unexpected(std::string(kHandlerFailed));
  CommandResult r = call("ocr_image_observations_b64", R"({"b64":"aW1hZ2U="})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "OCR ハンドラの生成に失敗（画像形式を確認）");

  // A thrown exception is caught at the future and reported with the task prefix and the
  // exception's text.
  fake_->throw_text = "boom";
  r = call("ocr_image_observations_b64", R"({"b64":"aW1hZ2U="})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "OCR タスク失敗: boom");
}

TEST_F(OcrCommands, OversizedTextIsRefusedBeforeDecoding) {
  // (kMaxImageBytes/3 + 2) * 4 characters give an estimate of kMaxImageBytes/3*3 + 6 bytes, which
  // is at least kMaxImageBytes + 4. That exceeds the kMaxImageBytes + 2 limit, so the text is
  // refused and the recogniser never sees it.
  std::string b64((kMaxImageBytes / 3 + 2) * 4, 'A');
  CommandResult r = registry_.call("ocr_image_b64", Json{{"b64", std::move(b64)}});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("画像が大きすぎます")) << r.error();
  EXPECT_TRUE(fake_->seen.empty());
}

}  // namespace
}  // namespace kova
