/*
 * Drives Bridge and PageLink with the test thread as the main thread. FakeMain queues posted
 * closures until pump_until or settle runs them, while parse and worker tasks run on core.runtime.
 * FakePage records every message its link sends, and checks that each was sent on the main thread
 * and that an Outgoing's event name matches its message. The tests cover the reply to each kind of
 * call, memory given back after large messages, silence for unreadable messages and after close,
 * event order, fairness between pages, the quit handshake, and FairQueue itself on a hand-run
 * executor.
 */
#include "native/app/page_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "native/app/fair_queue.h"

namespace kova {
namespace {

// The test thread as the main thread: posted closures queue until pumped.
class FakeMain : public MainThread {
 public:
  // post is called from worker threads as well as the test thread, so the deque is guarded by the
  // mutex.
  void post(std::function<void()> work) override {
    std::lock_guard lock(mu_);
    posted_.push_back(std::move(work));
  }
  bool is_main_thread() const override { return std::this_thread::get_id() == id_; }

  // Runs posted closures until `done` holds; false after `seconds` without it.
  bool pump_until(const std::function<bool()>& done, int seconds = 5) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Each closure is taken out under the lock and run outside it, so it may post further closures
    // without deadlock.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::function<void()> work;
      {
        std::lock_guard lock(mu_);
        if (!posted_.empty()) {
          work = std::move(posted_.front());
          posted_.pop_front();
        }
      }
      if (work) {
        work();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return true;
  }
  // Runs whatever arrives within `quiet` of the last closure; for checking that nothing comes.
  void settle() {
    // Returns once 50 ms pass with nothing queued. Each closure seen pushes the window back by
    // another 50 ms.
    auto quiet_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    pump_until([&] {
      bool any;
      {
        std::lock_guard lock(mu_);
        any = !posted_.empty();
      }
      if (any) quiet_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
      return !any && std::chrono::steady_clock::now() > quiet_until;
    });
  }

 private:
  std::thread::id id_ = std::this_thread::get_id();
  std::mutex mu_;
  std::deque<std::function<void()>> posted_;
};

// One page: what its link sent, checked to be sent on the main thread.
struct FakePage {
  FakePage(Bridge& bridge, const FakeMain& main, std::string label = "sticky")
      : link(bridge.open(std::move(label), [this, &main](const Outgoing& out) {
          EXPECT_TRUE(main.is_main_thread());
          // A page reads a large event and lets it go: only counted.
          if (!out.event.empty() && out.text.size() >= (1u << 20)) {
            ++large_events;
            return;
          }
          // Json::parse throws on bad text, which fails the test.
          Json m = Json::parse(out.text);
          if (m["kind"] == "event") {
            EXPECT_EQ(out.event, m["event"].get<std::string>());
          } else {
            EXPECT_TRUE(out.event.empty());
          }
          sent.push_back(std::move(m));
        })) {}

  const Json* result(long long id) const {
    for (const Json& m : sent) {
      if (m["kind"] == "result" && m["id"] == id) return &m;
    }
    return nullptr;
  }
  size_t events(const std::string& name) const {
    size_t n = 0;
    // The bool adds as 0 or 1.
    for (const Json& m : sent) n += m["kind"] == "event" && m["event"] == name;
    return n;
  }

  std::vector<Json> sent;
  size_t large_events = 0;
  std::unique_ptr<PageLink> link;
};

std::string call(long long id, std::string command, std::string args) {
  // args is sent as a JSON string value holding the argument text, as the wire format requires.
  return Json{{"kind", "call"}, {"id", id}, {"command", command}, {"args", args}}.dump();
}

// For example, nested(3) is "[[[]]]".
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class PageLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // echo runs on the main thread. slow_echo runs on a worker and fails if it finds itself on the
    // main thread. announce emits an event from inside a command.
    core.registry.add("echo", RunOn::Main, [](const Args& a) -> CommandResult {
      auto text = a.text("text");
      if (!text) return std::unexpected(text.error());
      return Json(*text);
    });
    core.registry.add("slow_echo", RunOn::Worker, [this](const Args& a) -> CommandResult {
      if (main.is_main_thread()) return std::unexpected("a worker command ran on the main thread");
      auto text = a.text("text");
      if (!text) return std::unexpected(text.error());
      return Json(*text);
    });
    core.registry.add("announce", RunOn::Main, [this](const Args&) -> CommandResult {
      (void)core.bus.emit("announced", Json::object());
      return Json("done");
    });
  }
  AppCore core;
  FakeMain main;
  Bridge bridge{core, main};
};

TEST_F(PageLinkTest, EveryMessageIsAnsweredAsOneProtocol) {
  static const struct {
    const char* label;
    std::string message;
    Json expected;  // members of the reply
  } kCases[] = {
      {"main command", call(1, "echo", R"({"text":"hé"})"), {{"ok", true}, {"result", "hé"}}},
      {"worker command", call(1, "slow_echo", R"({"text":"w"})"), {{"ok", true}, {"result", "w"}}},
      {"argument error keeps the registry's text",
       call(1, "echo", R"({"text":5})"),
       {{"ok", false},
        {"error",
         "invalid args `text` for command `echo`: invalid type: integer `5`, expected a string"}}},
      {"duplicate key in the argument text",
       call(1, "echo", R"({"text":"a","text":"b"})"),
       {{"ok", false}}},
      {"unknown command",
       call(1, "no_such_command", ""),
       {{"ok", false}, {"error", "unknown command `no_such_command`"}}},
      {"args as an object instead of text",
       Json{{"kind", "call"}, {"id", 1}, {"command", "echo"}, {"args", {{"text", "x"}}}}.dump(),
       {{"ok", false}, {"error", "invalid bridge call: args must be a JSON text"}}},
      {"no command name",
       R"({"kind":"call","id":1,"args":""})",
       {{"ok", false}, {"error", "invalid bridge call: missing command name"}}},
      {"argument text nested too deep",
       call(1, "echo", "{\"text\":" + nested(100) + "}"),
       {{"ok", false}, {"error", "invalid args for command `echo`: nested deeper than 64 levels"}}},
      {"message nested too deep",
       R"({"kind":"call","id":1,"command":"echo","x":)" + nested(100000) + "}",
       {{"ok", false}, {"error", "invalid bridge call: nested deeper than 64 levels"}}},
  };
  // Each case gets a fresh page. settle after the first message shows that exactly one reply came.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    FakePage page(bridge, main);
    page.link->receive(c.message);
    ASSERT_TRUE(main.pump_until([&] { return !page.sent.empty(); }));
    main.settle();
    ASSERT_EQ(page.sent.size(), 1u);
    const Json& got = page.sent[0];
    EXPECT_EQ(got["kind"], "result");
    EXPECT_EQ(got["id"], 1);
    for (auto& [key, value] : c.expected.items()) EXPECT_EQ(got[key], value) << key;
    if (!got["ok"].get<bool>()) {
      EXPECT_TRUE(got["error"].is_string());
    }
  }
  // A call beyond the size limit is answered without being parsed; one just under it runs.
  FakePage page(bridge, main);
  // The text field alone is kMaxMessageBytes, so the whole message is over the limit; the expected
  // error quotes its exact byte count.
  const std::string huge =
      call(1, "echo", Json{{"text", std::string(kMaxMessageBytes, 'x')}}.dump());
  page.link->receive(huge);
  ASSERT_TRUE(main.pump_until([&] { return page.result(1); }));
  EXPECT_EQ((*page.result(1))["error"], "invalid bridge call: message of " +
                                            std::to_string(huge.size()) +
                                            " bytes is larger than the bridge's limit of " +
                                            std::to_string(kMaxMessageBytes) + " bytes");
  // Leaving 100 bytes for the call envelope keeps this message under the limit, so it is parsed
  // and echoed in full.
  std::string text(kMaxMessageBytes - 100, 'y');
  page.link->receive(call(2, "echo", Json{{"text", text}}.dump()));
  ASSERT_TRUE(main.pump_until([&] { return page.result(2); }));
  EXPECT_EQ((*page.result(2))["result"], text);
}

// Resident memory of this process, in bytes.
size_t resident_bytes() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  const int n = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  // The second field of statm is resident pages, multiplied here by the page size. Any failure
  // gives 0, which the ASSERT below catches.
  return n == 2 ? resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

TEST_F(PageLinkTest, AMessageOfManyValuesGivesItsMemoryBack) {
  FakePage page(bridge, main);
  // A warm-up call comes first, so the allocator's first growth is part of the baseline.
  page.link->receive(call(1, "echo", R"({"text":"warm"})"));
  ASSERT_TRUE(main.pump_until([&] { return page.result(1); }));
  main.settle();
  const size_t before = resident_bytes();
  ASSERT_GT(before, 0u);
  // Just under the limit: an event's payload of millions of empty objects, and calls whose
  // argument holds millions of numbers, each a parsed node far larger than its characters.
  // Each text is made in place and handed over, so that the test itself keeps no large blocks.
  auto filled = [](std::string_view head, std::string_view unit, std::string_view tail) {
    std::string s;
    s.reserve(kMaxMessageBytes);
    s += head;
    while (s.size() + unit.size() + tail.size() < kMaxMessageBytes - 64) s += unit;
    s.pop_back();  // the last separator
    s += tail;
    return s;
  };
  // One large emission, one large main command and one large worker command, so each path's trim
  // is exercised.
  page.link->receive(filled(R"({"kind":"emit","event":"big-payload","payload":[)", "{},", "]}"));
  page.link->receive(
      filled(R"({"kind":"call","id":2,"command":"echo","args":"{\"text\":\"big\",\"pad\":[)", "0,",
             R"(]}"})"));
  page.link->receive(
      filled(R"({"kind":"call","id":3,"command":"slow_echo","args":"{\"text\":\"big\",\"pad\":[)",
             "0,", R"(]}"})"));
  // Parsing them takes seconds on a busy machine: the wait is long, and nothing is timed.
  ASSERT_TRUE(main.pump_until([&] { return page.result(2) && page.result(3); }, 120));
  EXPECT_EQ((*page.result(2))["result"], "big");
  ASSERT_TRUE(main.pump_until([&] { return page.large_events == 1; }, 120));
  main.settle();
  const size_t after = resident_bytes();
  // The 64 MiB allowance is the memory the process may still hold after three messages near 16 MiB
  // each have been parsed and let go.
  EXPECT_LT(after, before + (64u << 20))
      << "held after the messages: " << (after - before) / 1024 << " KiB";
}

TEST_F(PageLinkTest, UnreadableMessagesAndRefusedEmissionsAreAnsweredByNothing) {
  FakePage page(bridge, main);
  // Each text is unreadable or lacks what a reply needs: not an object, no id, a string id, an
  // unknown kind, a refused emission, or one without a name.
  for (const char* text :
       {"not json", "[1,2]", R"({"kind":"call","command":"echo"})",
        R"({"kind":"call","id":"7","command":"echo"})", R"({"kind":"other"})",
        R"({"kind":"emit","event":"bad name!"})", R"({"kind":"emit","payload":1})"}) {
    page.link->receive(text);
  }
  // The million-deep array is refused by the nesting check before parsing.
  page.link->receive(nested(1000000));
  // Call 3 shows the link still works after all of these; its reply is the only message sent.
  page.link->receive(call(3, "echo", R"({"text":"still here"})"));
  ASSERT_TRUE(main.pump_until([&] { return page.result(3); }));
  main.settle();
  EXPECT_EQ(page.sent.size(), 1u);
}

TEST_F(PageLinkTest, NothingIsSentAfterClose) {
  FakePage page(bridge, main);
  // Calls wait on both the worker and main queues at close, and an event is emitted and a call
  // received after it; none of them may reach the page.
  page.link->receive(call(8, "slow_echo", R"({"text":"late"})"));
  page.link->receive(call(9, "echo", R"({"text":"late"})"));
  page.link->close();
  (void)core.bus.emit("notes-changed", Json::object());
  page.link->receive(call(10, "echo", R"({"text":"x"})"));
  main.settle();
  EXPECT_TRUE(page.sent.empty());
}

TEST_F(PageLinkTest, EventsReachEveryPageOnTheMainThreadAfterTheReplyThatCausedThem) {
  FakePage strip(bridge, main, "sticky"), board(bridge, main, "workspace");
  // An emission from one page reaches every page, the sender included.
  strip.link->receive(R"({"kind":"emit","event":"notes-changed","payload":{"source":"sticky"}})");
  ASSERT_TRUE(main.pump_until(
      [&] { return strip.events("notes-changed") && board.events("notes-changed"); }));
  EXPECT_EQ(
      board.sent[0],
      (Json{{"kind", "event"}, {"event", "notes-changed"}, {"payload", {{"source", "sticky"}}}}));

  // Emitted from another thread: the subscription posts to the main thread, where FakePage checks
  // the send happens.
  std::thread([&] { (void)core.bus.emit("quick-new-note", Json()); }).join();
  ASSERT_TRUE(main.pump_until(
      [&] { return strip.events("quick-new-note") && board.events("quick-new-note"); }));

  // announce emits during the command, so the reply with id 4 must come just before the
  // "announced" event.
  strip.link->receive(call(4, "announce", ""));
  ASSERT_TRUE(
      main.pump_until([&] { return strip.events("announced") && board.events("announced"); }));
  ASSERT_GE(strip.sent.size(), 2u);
  EXPECT_EQ(strip.sent[strip.sent.size() - 2]["id"], 4);
  EXPECT_EQ(strip.sent.back()["event"], "announced");
}

TEST_F(PageLinkTest, ABusyPageDoesNotHoldBackAnother) {
  // Each save takes a while on the main thread, as a flushed write does.
  std::vector<std::string> ran;
  core.registry.add("save", RunOn::Main, [&](const Args& a) -> CommandResult {
    ran.push_back(a.text("who").value());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Json();
  });
  FakePage busy(bridge, main, "workspace"), other(bridge, main, "sticky");
  // busy queues 8 saves before other's one. With one slot on the main queue and lanes taking
  // turns, other runs second or soon after.
  for (int i = 1; i <= 8; ++i) busy.link->receive(call(i, "save", R"({"who":"busy"})"));
  other.link->receive(call(1, "save", R"({"who":"other"})"));
  ASSERT_TRUE(main.pump_until([&] { return busy.result(8) && other.result(1); }));
  ASSERT_EQ(ran.size(), 9u);
  // In arrival order the other page would come last; taking turns it comes within a few.
  auto at = std::find(ran.begin(), ran.end(), "other") - ran.begin();
  // at is the index of other's save among the 9 that ran.
  EXPECT_LE(at, 3) << "the other page's call ran after " << at << " saves";
  // A page's own calls keep their order.
  for (int i = 1; i <= 8; ++i) ASSERT_TRUE(busy.result(i));
  std::vector<long long> order;
  for (const Json& m : busy.sent) order.push_back(m["id"].get<long long>());
  // busy's replies arrive in id order.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(PageLinkTest, QuitWaitsForEveryLoadedPageToConfirm) {
  static const struct {
    const char* label;
    bool close_board;  // the board closes instead of confirming
  } kCases[] = {{"both confirm", false}, {"the board goes away", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    FakePage strip(bridge, main, "sticky"), board(bridge, main, "workspace"),
        edge(bridge, main, "edge-zone");
    strip.link->set_loaded(true);
    // Only strip and board are awaited; edge stays unloaded.
    board.link->set_loaded(true);  // the edge zone never finished loading: not waited for
    bool quit = false;
    bridge.begin_quit([&] { quit = true; });
    ASSERT_TRUE(main.pump_until(
        [&] { return strip.events("app-will-quit") && board.events("app-will-quit"); }));
    EXPECT_EQ(strip.sent.back()["payload"], Json::object());

    // Unknown page names are refused and count for nothing.
    strip.link->receive(call(1, "quit_flush_done", R"({"page":"nope"})"));
    ASSERT_TRUE(main.pump_until([&] { return strip.result(1); }));
    EXPECT_EQ((*strip.result(1))["error"],
              "invalid args `page` for command `quit_flush_done`: unknown page \"nope\"");
    // strip's confirmation leaves board outstanding, so done must not run yet.
    strip.link->receive(call(2, "quit_flush_done", R"({"page":"sticky"})"));
    ASSERT_TRUE(main.pump_until([&] { return strip.result(2); }));
    main.settle();
    EXPECT_FALSE(quit);

    // Either path empties the awaited set: closing removes board from it, and a confirmation
    // erases it.
    if (c.close_board) {
      board.link->close();
    } else {
      board.link->receive(call(1, "quit_flush_done", R"({"page":"workspace"})"));
    }
    EXPECT_TRUE(main.pump_until([&] { return quit; }));
  }
}

TEST_F(PageLinkTest, QuitGivesUpOnASilentPage) {
  FakePage strip(bridge, main, "sticky"), board(bridge, main, "workspace");
  strip.link->set_loaded(true);
  board.link->set_loaded(true);
  int quit = 0;
  bridge.begin_quit([&] { ++quit; });
  strip.link->receive(call(1, "quit_flush_done", R"({"page":"sticky"})"));
  ASSERT_TRUE(main.pump_until([&] { return strip.result(1); }));
  main.settle();
  EXPECT_EQ(quit, 0);
  // workspace is the only label still awaited; giving up runs done at once.
  EXPECT_EQ(bridge.give_up_quit(), std::vector<std::string>{"workspace"});
  EXPECT_EQ(quit, 1);
  // A late confirmation does not quit twice.
  board.link->receive(call(1, "quit_flush_done", R"({"page":"workspace"})"));
  main.settle();
  EXPECT_EQ(quit, 1);

  // With no page loaded there is nothing to wait for.
  FakePage alone(bridge, main, "sticky");
  // A separate bridge with no loaded link of its own: its begin_quit runs done before it returns.
  Bridge other(core, main);
  bool done = false;
  other.begin_quit([&] { done = true; });
  EXPECT_TRUE(done);
}

TEST(PageLinkMessages, InvalidUtf8IsReplacedInsteadOfFailing) {
  std::string bad =
      "a\xff"
      "b";
  // \xFF is not valid UTF-8 and becomes U+FFFD, encoded as \xEF\xBF\xBD, in both event and result
  // messages.
  Json m = Json::parse(event_message("x", Json(bad)));
  EXPECT_EQ(m["payload"],
            "a\xEF\xBF\xBD"
            "b");
  Json r = Json::parse(result_message(3, std::unexpected(bad)));
  EXPECT_EQ(r["error"],
            "a\xEF\xBF\xBD"
            "b");
}

// An executor whose posted tasks the test runs one at a time.
struct ManualExecutor {
  std::deque<FairQueue::Task> tasks;
  // The executor only queues; run_one runs the oldest task, so the test decides when each task
  // finishes.
  FairQueue::Post post() {
    return [this](FairQueue::Task t) { tasks.push_back(std::move(t)); };
  }
  void run_one() {
    FairQueue::Task t = std::move(tasks.front());
    tasks.pop_front();
    t();
  }
};

TEST(FairQueueTest, LanesTakeTurnsAndEachLaneRunsInOrderOneAtATime) {
  // A lane's next task is handed over only after its previous one ran. With 3 slots, a1, b1 and c1
  // go out together; finishing a1 hands over a2, and so on. Every slot count gives the same order,
  // and the peak queue size equals the slot count.
  for (unsigned slots : {1u, 2u, 3u}) {
    SCOPED_TRACE(slots);
    ManualExecutor ex;
    FairQueue q(ex.post(), slots);
    auto a = q.open_lane(), b = q.open_lane(), cl = q.open_lane();
    std::string ran;
    auto task = [&ran](std::string name) { return [&ran, name] { ran += name + " "; }; };
    for (int i = 1; i <= 4; ++i) q.push(a, task("a" + std::to_string(i)));
    q.push(b, task("b1"));
    q.push(b, task("b2"));
    q.push(cl, task("c1"));
    // At most `slots` tasks are ever handed to the executor at once, and never two of a lane.
    size_t most = 0;
    while (!ex.tasks.empty()) {
      most = std::max(most, ex.tasks.size());
      ex.run_one();
    }
    EXPECT_EQ(most, slots);
    EXPECT_EQ(ran, "a1 b1 c1 a2 b2 a3 a4 ");
  }
}

TEST(FairQueueTest, AClosedLaneDropsWhatItHadQueued) {
  ManualExecutor ex;
  FairQueue q(ex.post(), 1);
  auto a = q.open_lane(), b = q.open_lane();
  std::string ran;
  q.push(a, [&] { ran += "a1 "; });
  q.push(a, [&] { ran += "a2 "; });
  q.push(b, [&] { ran += "b1 "; });
  // a1 was handed over when it was pushed, because a slot was free. Closing lane a drops a2, and
  // a3, pushed after the close, never runs.
  q.close_lane(a);
  q.push(a, [&] { ran += "a3 "; });
  while (!ex.tasks.empty()) ex.run_one();
  EXPECT_EQ(ran, "a1 b1 ");  // a1 had already been handed over
}

}  // namespace
}  // namespace kova
