/*
 * Drives PageLink with a fake page. Its post queues closures and its send parses and records each
 * message, so the test thread stands in for the main thread, and work posted from other threads
 * appears only once pump runs it. The cases cover call outcomes as result messages and worker
 * replies sent only on the pumping thread. They also cover silence after close, page emissions
 * reaching every link including the sender, and malformed input answered by nothing. The rest
 * check UTF-8 replacement in encoded messages and the page URI prefix test.
 */
#include "native/shell/desktop_bridge.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kova {
namespace {

// A page end whose "main thread" is the test thread: posted closures queue until pumped,
// sent messages are recorded as parsed JSON.
struct FakePage {
  explicit FakePage(AppCore& core, std::string label = "sticky")
      : link(
            core, std::move(label),
            [this](std::function<void()> work) {
              // Worker threads post while the test thread pumps, so the queue needs the lock.
              std::lock_guard lock(mu);
              posted.push_back(std::move(work));
            },
            [this](const Outgoing& out) {
              // Parsing throws on text that is not JSON, failing the test. The checks below tie
              // Outgoing.event to the message: the event name for events, empty for results.
              Json m = Json::parse(out.text);
              if (m["kind"] == "event")
                EXPECT_EQ(out.event, m["event"].get<std::string>());
              else
                EXPECT_TRUE(out.event.empty());
              sent.push_back(std::move(m));
            }) {}

  // Runs what worker threads posted, until `n` closures ran or a second passed.
  void pump(size_t n) {
    // The one-second bound means a post that never comes leaves sent empty and the following
    // assertion fails instead of the test hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    size_t ran = 0;
    while (ran < n && std::chrono::steady_clock::now() < deadline) {
      std::function<void()> work;
      {
        std::lock_guard lock(mu);
        if (!posted.empty()) {
          work = std::move(posted.front());
          posted.pop_front();
        }
      }
      if (work) {
        work();
        ++ran;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }

  std::mutex mu;
  std::deque<std::function<void()>> posted;
  std::vector<Json> sent;
  PageLink link;
};

// Args are passed as a JSON text string, as the wire format requires, not as an object.
Json call(long long id, std::string command, std::string args) {
  return {{"kind", "call"}, {"id", id}, {"command", command}, {"args", args}};
}

class DesktopBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // echo runs on the main thread, so its reply is sent within receive; slow_echo runs on a
    // worker, so its reply only arrives through post.
    core.registry.add("echo", RunOn::Main, [](const Args& a) -> CommandResult {
      auto text = a.text("text");
      if (!text) return std::unexpected(text.error());
      return Json(*text);
    });
    core.registry.add("slow_echo", RunOn::Worker, [](const Args& a) -> CommandResult {
      auto text = a.text("text");
      if (!text) return std::unexpected(text.error());
      return Json(*text);
    });
  }
  AppCore core;
};

TEST_F(DesktopBridgeTest, CallOutcomesComeBackAsResultMessages) {
  static const struct {
    const char* label;
    Json message;
    // Only the listed keys are compared, so cases 3 and 4 check ok is false and that an error
    // string exists, not its wording.
    Json expected;  // the whole reply
  } kCases[] = {
      {"main command",
       call(1, "echo", R"({"text":"hé"})"),
       {{"kind", "result"}, {"id", 1}, {"ok", true}, {"result", "hé"}}},
      {"argument error keeps the registry's text",
       call(2, "echo", R"({"text":5})"),
       {{"kind", "result"},
        {"id", 2},
        {"ok", false},
        {"error",
         "invalid args `text` for command `echo`: invalid type: integer `5`, expected a string"}}},
      {"duplicate key in the argument text",
       call(3, "echo", R"({"text":"a","text":"b"})"),
       {{"kind", "result"}, {"id", 3}, {"ok", false}}},
      {"unknown command",
       call(4, "no_such_command", ""),
       {{"kind", "result"}, {"id", 4}, {"ok", false}}},
      {"args as an object instead of text",
       {{"kind", "call"}, {"id", 5}, {"command", "echo"}, {"args", {{"text", "x"}}}},
       {{"kind", "result"},
        {"id", 5},
        {"ok", false},
        {"error", "invalid bridge call: args must be a JSON text"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // A fresh page per case, so sent holds only that case's reply.
    FakePage page(core);
    page.link.receive(c.message.dump());
    ASSERT_EQ(page.sent.size(), 1u);
    const Json& got = page.sent[0];
    for (auto& [key, value] : c.expected.items()) EXPECT_EQ(got[key], value) << key;
    if (!got["ok"].get<bool>()) {
      EXPECT_TRUE(got["error"].is_string());
    }
  }
}

TEST_F(DesktopBridgeTest, WorkerResultIsSentOnlyFromTheMainThread) {
  FakePage page(core);
  page.link.receive(call(7, "slow_echo", R"({"text":"w"})").dump());
  // The worker may already have finished, but its reply sits in the post queue until pump runs it.
  EXPECT_TRUE(page.sent.empty());  // not sent from the worker thread
  page.pump(1);
  ASSERT_EQ(page.sent.size(), 1u);
  EXPECT_EQ(page.sent[0]["id"], 7);
  EXPECT_EQ(page.sent[0]["result"], "w");
}

TEST_F(DesktopBridgeTest, NothingIsSentAfterClose) {
  FakePage page(core);
  page.link.receive(call(8, "slow_echo", R"({"text":"late"})").dump());
  // Closing before pumping: pump still runs the worker's posted closure, and its open check drops
  // the reply.
  page.link.close();
  page.pump(1);
  EXPECT_TRUE(page.sent.empty());
  (void)core.bus.emit("notes-changed", Json::object());
  page.link.receive(call(9, "echo", R"({"text":"x"})").dump());
  EXPECT_TRUE(page.sent.empty());
}

TEST_F(DesktopBridgeTest, PageEmissionReachesEveryPageIncludingTheSender) {
  // Both links subscribe to the same core's bus; an emission on the test thread is sent to both at
  // once, without pumping.
  FakePage strip(core, "sticky"), board(core, "workspace");
  Json payload = {{"source", "sticky"}};
  strip.link.receive(
      Json({{"kind", "emit"}, {"event", "notes-changed"}, {"payload", payload}}).dump());
  for (FakePage* p : {&strip, &board}) {
    ASSERT_EQ(p->sent.size(), 1u) << p->link.label();
    EXPECT_EQ(p->sent[0],
              Json({{"kind", "event"}, {"event", "notes-changed"}, {"payload", payload}}));
  }
}

TEST_F(DesktopBridgeTest, NativeEmissionFromAnotherThreadIsDeliveredOnTheMainThread) {
  FakePage page(core);
  // join makes sure the post happened before the checks; the emitting thread is not the link's
  // main thread, so nothing is sent yet.
  std::thread([&] { (void)core.bus.emit("quick-new-note", Json()); }).join();
  EXPECT_TRUE(page.sent.empty());
  page.pump(1);
  ASSERT_EQ(page.sent.size(), 1u);
  EXPECT_EQ(page.sent[0]["event"], "quick-new-note");
  EXPECT_TRUE(page.sent[0]["payload"].is_null());
}

TEST_F(DesktopBridgeTest, MalformedMessagesAndRefusedEmissionsAreAnsweredByNothing) {
  FakePage page(core);
  // A call with no id, an unknown kind, a name the bus refuses and an emission without a name are
  // each only logged.
  for (const char* text :
       {"not json", "[1,2]", R"({"kind":"call","command":"echo"})", R"({"kind":"other"})",
        R"({"kind":"emit","event":"bad name!"})", R"({"kind":"emit","payload":1})"}) {
    SCOPED_TRACE(text);
    page.link.receive(text);
  }
  EXPECT_TRUE(page.sent.empty());
}

TEST(DesktopBridgeMessages, InvalidUtf8IsReplacedInsteadOfFailing) {
  // Split so that the hex escape \xff does not swallow the following b, which is a hex digit.
  std::string bad =
      "a\xff"
      "b";
  Json m = Json::parse(event_message("x", Json(bad)));
  // EF BF BD is U+FFFD, the replacement character, in UTF-8.
  EXPECT_EQ(m["payload"],
            "a\xEF\xBF\xBD"
            "b");
  Json r = Json::parse(result_message(3, std::unexpected(bad)));
  EXPECT_EQ(r["error"],
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

TEST(DesktopBridgePages, OnlyTheEmbeddedPagesCount) {
  static const struct {
    const char* uri;
    bool page;
  } kCases[] = {
      {"kova://app/index.html", true},
      {"kova://app/workspace.html?x=1#y", true},
      {"kova://app/", true},
      {"kova://app", false},
      {"kova://application/index.html", false},
      {"kova://app.example/index.html", false},
      {"kova://app:1/index.html", false},
      {"kova://other/app/index.html", false},
      {"https://kova.example/", false},
      {"file:///tmp/kova://app/x.html", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(is_page_uri(c.uri), c.page) << c.uri;
}

}  // namespace
}  // namespace kova
