// The browser-hosted mode's WebSocket bridge, driven by libsoup's own WebSocket client on the
// test's main context: the wire form, main and worker commands, events to every page, and
// that a closed page no longer receives anything.
#include "native/shell/serve.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "native/base/glib_main_thread.h"

namespace kova {
namespace {

// Runs the default main context until `done` holds or five seconds pass.
bool pump_until(const std::function<bool()>& done) {
  // Five seconds bounds every wait, so a reply that never comes fails the assertion instead of
  // hanging the test.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // With FALSE the iteration does not block; when nothing was dispatched, the loop sleeps 1 ms
    // instead of spinning and then checks `done` again.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// One page's end of the bridge, filled in by connect: the handshake outcome and every text message
// the server sent, parsed as JSON in arrival order.
struct Client {
  SoupWebsocketConnection* ws = nullptr;
  std::vector<Json> received;
  bool failed = false;
  // The HTTP status of the handshake, read once connect finishes; the refusal cases expect
  // SOUP_STATUS_FORBIDDEN.
  guint status = 0;

  ~Client() {
    // The Client owns the connection that soup_session_websocket_connect_finish returned and
    // releases it here.
    if (ws) g_object_unref(ws);
  }

  void send(const Json& m) { soup_websocket_connection_send_text(ws, m.dump().c_str()); }
  void send_raw(const char* text) { soup_websocket_connection_send_text(ws, text); }

  // Returns the first result carrying `id`, or null while none has arrived. The pointer points
  // into `received`, so the next push_back may invalidate it.
  const Json* result(int id) const {
    for (const auto& m : received) {
      if (m["kind"] == "result" && m["id"] == id) return &m;
    }
    return nullptr;
  }
  // Collects the payloads of every event named `name`, in arrival order; results and other kinds
  // are passed over.
  std::vector<Json> events(const std::string& name) const {
    std::vector<Json> out;
    for (const auto& m : received) {
      if (m["kind"] == "event" && m["event"] == name) out.push_back(m["payload"]);
    }
    return out;
  }
};

class ServeBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    // echo answers with its `value` argument; an error from reading `value` is passed back as the
    // command's error.
    core_.registry.add("echo", RunOn::Main, [](const Args& a) -> CommandResult {
      auto t = a.text("value");
      if (!t) return std::unexpected(t.error());
      return Json(*t);
    });
    // Answers true only when the handler ran on a thread other than the one that built the
    // fixture, which is the thread that pumps the main context.
    core_.registry.add("off_main", RunOn::Worker, [this](const Args&) -> CommandResult {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return Json(std::this_thread::get_id() != main_id_);
    });
    // Emits from inside a command, so the test can check that events raised by server-side code
    // reach every page.
    core_.registry.add("announce", RunOn::Main, [this](const Args&) -> CommandResult {
      (void)core_.bus.emit("announced", Json{{"by", "command"}});
      return Json();
    });
    // A hand-edited note file may hold bytes that are not UTF-8.
    core_.registry.add("raw_bytes", RunOn::Main, [](const Args&) -> CommandResult {
      return Json(std::string("ok \xff\xfe end"));
    });
    // host_ keeps core_ and *main_ by reference, so both must exist first. The token given here
    // must appear as the path prefix of every accepted URL.
    main_ = make_glib_main_thread();
    host_ = std::make_unique<BrowserHost>(core_, *main_, "tok3n");
    // Port 0 asks for any free port; origin() and connect() read the chosen one through
    // host_->port().
    auto port = host_->listen(0);
    ASSERT_TRUE(port) << port.error();
    session_ = soup_session_new();
  }

  void TearDown() override {
    // The host is destroyed before the session; each test's Clients are locals and are already
    // gone by this point.
    host_.reset();
    if (session_) g_object_unref(session_);
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(host_->port()); }

  void connect(Client& c, const std::string& prefix, const std::string& origin) {
    // Example: with prefix "/tok3n" the path becomes /tok3n/bridge, and an empty prefix gives just
    // /bridge.
    std::string url = "ws://127.0.0.1:" + std::to_string(host_->port()) + prefix + "/bridge";
    SoupMessage* msg = soup_message_new("GET", url.c_str());
    // `origin` is sent as the handshake's Origin header, which is checked together with the token.
    soup_session_websocket_connect_async(
        session_, msg, origin.c_str(), nullptr, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          auto* c = static_cast<Client*>(data);
          GError* error = nullptr;
          c->ws = soup_session_websocket_connect_finish(SOUP_SESSION(source), res, &error);
          // A refused handshake leaves ws null; the error is freed and only the flag records the
          // refusal.
          if (!c->ws) {
            c->failed = true;
            g_error_free(error);
            return;
          }
          // Each text frame is parsed with Json::parse, which throws on malformed text, so every
          // frame the server sends must be valid JSON for the test to go on.
          g_signal_connect(
              c->ws, "message",
              G_CALLBACK(+[](SoupWebsocketConnection*, gint, GBytes* b, gpointer d) {
                gsize n = 0;
                auto* p = static_cast<const char*>(g_bytes_get_data(b, &n));
                static_cast<Client*>(d)->received.push_back(Json::parse(std::string(p, n)));
              }),
              c);
        },
        &c);
    // This waits on the same context that runs the host, so both the handshake and the server's
    // side of it make progress here.
    ASSERT_TRUE(pump_until([&] { return c.ws || c.failed; }));
    c.status = soup_message_get_status(msg);
    g_object_unref(msg);
  }

  // Members are destroyed in reverse order of declaration, so host_ goes before main_ and core_,
  // which it refers to.
  AppCore core_;
  // Initialised when the fixture is built, on the test thread, which is the thread that pumps the
  // main context.
  std::thread::id main_id_ = std::this_thread::get_id();
  std::unique_ptr<MainThread> main_;
  std::unique_ptr<BrowserHost> host_;
  SoupSession* session_ = nullptr;
};

TEST_F(ServeBridge, RefusesWithoutTokenOrFromAForeignOrigin) {
  // Each case breaks one gate: no token prefix, a token one letter off, or the right token from
  // another origin.
  static const struct {
    const char* label;
    const char* prefix;  // the path segment before /bridge
    bool own_origin;
  } kCases[] = {
      {"no token", "", true},
      {"wrong token", "/tok3m", true},
      {"foreign origin", "/tok3n", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    Client client;
    connect(client, c.prefix, c.own_origin ? origin() : "http://evil.example");
    // Each refusal is a 403 sent before the upgrade, so the client sees a failed connect rather
    // than a close.
    EXPECT_TRUE(client.failed);
    EXPECT_EQ(client.status, SOUP_STATUS_FORBIDDEN);
  }
  // No refused attempt may leave a page registered with the host.
  EXPECT_EQ(host_->page_count(), 0u);
}

TEST_F(ServeBridge, CallsAnswerByIdOnMainAndWorkerThreads) {
  Client c;
  connect(c, "/tok3n", origin());
  ASSERT_FALSE(c.failed);

  // A call carries kind, a numeric id that the answer repeats, the command name, and its arguments
  // as JSON text; an empty text is accepted by a command that reads no arguments.
  c.send({{"kind", "call"}, {"id", 1}, {"command", "off_main"}, {"args", ""}});
  c.send({{"kind", "call"}, {"id", 2}, {"command", "echo"}, {"args", R"({"value":"hi"})"}});
  c.send({{"kind", "call"}, {"id", 3}, {"command", "echo"}, {"args", "{}"}});
  c.send({{"kind", "call"}, {"id", 4}, {"command", "nope"}, {"args", ""}});
  // Arguments travel as text; anything else is a malformed call, answered, not dropped.
  c.send({{"kind", "call"}, {"id", 5}, {"command", "echo"}, {"args", {{"value", "x"}}}});
  // off_main runs on a worker and sleeps, so answers can arrive out of order; the wait therefore
  // names the worker call and the last call instead of counting messages.
  ASSERT_TRUE(pump_until([&] { return c.result(1) && c.result(5); }));

  // A success consists of exactly these four members: ok is true and the command's value is under
  // result.
  EXPECT_EQ(*c.result(1), (Json{{"kind", "result"}, {"id", 1}, {"ok", true}, {"result", true}}));
  EXPECT_EQ(*c.result(2), (Json{{"kind", "result"}, {"id", 2}, {"ok", true}, {"result", "hi"}}));
  // Failures put their message under error; here the three causes are a missing argument, an
  // unknown command and args that are not text.
  EXPECT_EQ((*c.result(3))["error"],
            "invalid args `value` for command `echo`: missing field `value`");
  EXPECT_EQ((*c.result(4))["error"], "unknown command `nope`");
  EXPECT_EQ((*c.result(5))["error"], "invalid bridge call: args must be a JSON text");

  // Text that is not UTF-8 reaches the page with replacement characters, and the server
  // lives on.
  c.send({{"kind", "call"}, {"id", 7}, {"command", "raw_bytes"}, {"args", ""}});
  ASSERT_TRUE(pump_until([&] { return c.result(7); }));
  // Each of the two invalid bytes becomes one U+FFFD, and the text around them is kept.
  EXPECT_EQ((*c.result(7))["result"], "ok \uFFFD\uFFFD end");

  // Unreadable messages are dropped and the connection keeps working.
  c.send_raw("not json");
  // A text id makes the message unreadable as a call, so there is no id to answer.
  c.send_raw(R"({"kind":"call","id":"seven","command":"echo","args":""})");
  c.send({{"kind", "call"}, {"id", 6}, {"command", "echo"}, {"args", R"({"value":"still"})"}});
  // Call 6 being answered shows that neither unreadable message closed the connection.
  ASSERT_TRUE(pump_until([&] { return c.result(6); }));
  EXPECT_EQ((*c.result(6))["result"], "still");
}

TEST_F(ServeBridge, EventsReachEveryPageAndStopAtClose) {
  Client a, b;
  connect(a, "/tok3n", origin());
  connect(b, "/tok3n", origin());
  ASSERT_TRUE(a.ws && b.ws);
  // Both pages must be registered before the emits, or one of them could miss the events.
  ASSERT_TRUE(pump_until([&] { return host_->page_count() == 2; }));

  // A page's emit goes to every page, the sender included, with the payload unchanged.
  a.send({{"kind", "emit"}, {"event", "notes-changed"}, {"payload", {{"source", "sticky"}}}});
  // An event name containing a space reaches no page.
  a.send({{"kind", "emit"}, {"event", "bad name"}, {"payload", 1}});
  a.send({{"kind", "call"}, {"id", 1}, {"command", "announce"}, {"args", ""}});
  // The wait is on the last message that a sent; the checks below take the two earlier emits as
  // handled by then.
  ASSERT_TRUE(pump_until(
      [&] { return a.events("announced").size() == 1 && b.events("announced").size() == 1; }));
  for (Client* c : {&a, &b}) {
    EXPECT_EQ(c->events("notes-changed"), (std::vector<Json>{Json{{"source", "sticky"}}}));
    EXPECT_TRUE(c->events("bad name").empty());
  }

  // An emission from another thread is delivered on the main context.
  soup_websocket_connection_close(b.ws, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  ASSERT_TRUE(pump_until([&] { return host_->page_count() == 1; }));
  // Counted once b's page is gone, so any later growth would mean the closed page still received
  // something.
  size_t b_before = b.received.size();
  // The join makes sure the emit has returned before pumping, so delivery can only happen through
  // the main context.
  std::thread([this] { (void)core_.bus.emit("from-worker", Json(7)); }).join();
  ASSERT_TRUE(pump_until([&] { return a.events("from-worker").size() == 1; }));
  EXPECT_EQ(a.events("from-worker")[0], 7);
  EXPECT_EQ(b.received.size(), b_before);
}

TEST_F(ServeBridge, ABusyPageDoesNotHoldBackAnother) {
  // Each save holds the main thread for 20 ms, so eight in a row take about 160 ms.
  core_.registry.add("save", RunOn::Main, [](const Args&) -> CommandResult {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Json();
  });
  Client busy, other;
  connect(busy, "/tok3n", origin());
  connect(other, "/tok3n", origin());
  ASSERT_TRUE(busy.ws && other.ws);
  for (int i = 1; i <= 8; ++i)
    busy.send({{"kind", "call"}, {"id", i}, {"command", "save"}, {"args", ""}});
  // Sent after all eight saves, so its early answer shows the host takes turns between pages
  // instead of draining one page's queue first.
  other.send({{"kind", "call"}, {"id", 1}, {"command", "echo"}, {"args", R"({"value":"v"})"}});
  ASSERT_TRUE(pump_until([&] { return other.result(1) != nullptr; }));
  // Taking turns, the other page's call does not wait for all eight saves.
  EXPECT_EQ(busy.result(8), nullptr);
  // Every save is still answered in the end.
  ASSERT_TRUE(pump_until([&] { return busy.result(8) != nullptr; }));
}

TEST_F(ServeBridge, AnOversizedCallIsAnsweredWithAnError) {
  Client c;
  connect(c, "/tok3n", origin());
  ASSERT_FALSE(c.failed);
  // A value of exactly kMaxMessageBytes, once wrapped in the args text and the call, makes the
  // frame larger than the limit.
  const std::string big(kMaxMessageBytes, 'x');
  c.send({{"kind", "call"}, {"id", 1}, {"command", "echo"}, {"args", Json{{"value", big}}.dump()}});
  // The oversized call is still answered under its id, with ok false, rather than dropped.
  ASSERT_TRUE(pump_until([&] { return c.result(1) != nullptr; }));
  EXPECT_FALSE((*c.result(1))["ok"].get<bool>());
  EXPECT_TRUE(
      (*c.result(1))["error"].get<std::string>().starts_with("invalid bridge call: message of "));
}

TEST_F(ServeBridge, ManyPagesWithManyCallsAreAllAnswered) {
  core_.registry.add("work_echo", RunOn::Worker, [](const Args& a) -> CommandResult {
    auto t = a.text("value");
    if (!t) return std::unexpected(t.error());
    return Json(*t);
  });
  // 20 pages with 50 calls each, 1000 calls in all, are sent before any answer is awaited.
  constexpr int kClients = 20, kCalls = 50;
  std::vector<std::unique_ptr<Client>> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.push_back(std::make_unique<Client>());
    connect(*clients.back(), "/tok3n", origin());
    ASSERT_FALSE(clients.back()->failed);
  }
  // Each expected answer is unique to its page and call: page 3, call 17 expects "3:17".
  auto value = [](int c, int i) { return std::to_string(c) + ":" + std::to_string(i); };
  for (int i = 0; i < kCalls; ++i) {
    for (int c = 0; c < kClients; ++c) {
      // Odd ids use the worker command and even ids the main-thread one: call 17 goes through
      // work_echo and call 16 through echo.
      const char* command = i % 2 ? "work_echo" : "echo";
      clients[c]->send({{"kind", "call"},
                        {"id", i},
                        {"command", command},
                        {"args", Json{{"value", value(c, i)}}.dump()}});
    }
  }
  // Only results are expected here, so at least 50 messages on every client means all of the
  // answers have arrived.
  ASSERT_TRUE(pump_until([&] {
    for (auto& c : clients) {
      if (c->received.size() < kCalls) return false;
    }
    return true;
  }));
  for (int c = 0; c < kClients; ++c) {
    for (int i = 0; i < kCalls; ++i) {
      // Ids repeat across pages, so finding each id on its own page with its own value shows that
      // every answer went back to the page that asked.
      const Json* r = clients[c]->result(i);
      ASSERT_NE(r, nullptr) << value(c, i);
      EXPECT_EQ((*r)["result"], value(c, i));
    }
  }
}

}  // namespace
}  // namespace kova
