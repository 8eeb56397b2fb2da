/*
 * Turns each page's message texts into command calls and event emissions, and sends the replies
 * and events back. PageLink::receive pushes the text onto the parse queue; State::handle then runs
 * on a worker, checks size and nesting, parses the text, and pushes the emission or prepared
 * command onto the main-thread queue or the worker queue, always on the page's own lane. Replies
 * go through deliver, which sends on the main thread and only while the link is open.
 * Bridge::Shared holds the three queues and the quit bookkeeping; begin_quit, a successful
 * quit_flush_done, set_loaded(false) and close all settle the same awaited set.
 */
#include "native/app/page_link.h"

#include <malloc.h>

#include <charconv>
#include <cstdio>
#include <set>
#include <thread>

#include "native/app/fair_queue.h"
#include "native/base/log.h"

namespace kova {

namespace {

// An indent of -1 gives compact text. The replace handler writes U+FFFD in place of invalid UTF-8
// instead of throwing.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

void log_line(const std::string& text) { log_to_stderr("[kova] " + text); }

size_t skip_space(std::string_view s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  return i;
}

// Index just past the string starting at s[i] == '"', or npos.
size_t skip_string(std::string_view s, size_t i) {
  // A backslash skips the next character, so an escaped quote does not end the string. Trace for
  // "a\"b" from 0: i=1 'a', i=2 backslash moves to 3, i=4 'b', i=5 '"' returns 6.
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Index just past the value starting at s[i], or npos.
size_t skip_value(std::string_view s, size_t i) {
  if (i >= s.size()) return std::string_view::npos;
  if (s[i] == '"') return skip_string(s, i);
  // Scans to the first comma or closing bracket at depth zero; a nested value returns just past
  // its matching closer. For [1,[2]],x from 0, depth goes 1, 2, back to 1 at index 5 and to 0 at
  // index 6, so it returns 7.
  size_t depth = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      i = skip_string(s, i);
      if (i == std::string_view::npos) return i;
      // skip_string returns one past the closing quote; stepping back one lets the loop's ++i land
      // there.
      --i;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      // A closer at depth zero ends a scalar that is last in its container, such as the 5 in
      // {"a":5}; its index is returned, not passed.
      if (depth == 0) return i;
      if (--depth == 0) return i + 1;
    } else if (c == ',' && depth == 0) {
      return i;
    }
  }
  // A scalar that runs to the end of the text is complete; an unclosed bracket is not.
  return depth == 0 ? i : std::string_view::npos;
}

// The integer "id" member of the top-level object, read without parsing the message: for
// answering a call that is too large to parse.
// A message this large leaves its parsed form's many small blocks free but held by the
// allocator; once it is done they go back to the system.
constexpr size_t kLargeMessageBytes = 1u << 20;

// malloc_trim(0) asks glibc to return free heap memory to the system. It is called only after
// messages of at least kLargeMessageBytes (1 MiB).
void release_free_memory() { ::malloc_trim(0); }

// Walks the top-level members one key at a time without building a tree. For
// {"kind":"call","id":42,...} it skips the "kind" value, reaches "id", reads 42, sees the comma
// after it and returns 42. It gives nullopt for any structure it cannot follow, for a non-integer
// id, or when no "id" comes before the closing brace.
std::optional<long long> scan_call_id(std::string_view s) {
  size_t i = skip_space(s, 0);
  if (i >= s.size() || s[i] != '{') return std::nullopt;
  i = skip_space(s, i + 1);
  while (i < s.size() && s[i] == '"') {
    size_t key_end = skip_string(s, i);
    if (key_end == std::string_view::npos) return std::nullopt;
    // This is the raw text between the quotes with escapes kept, so only a plainly written "id"
    // matches.
    std::string_view key = s.substr(i + 1, key_end - i - 2);
    i = skip_space(s, key_end);
    if (i >= s.size() || s[i] != ':') return std::nullopt;
    i = skip_space(s, i + 1);
    if (key == "id") {
      long long id = 0;
      // from_chars reads an optional minus and digits only. A value such as 4.5 stops at '.', and
      // the check on the next character then fails.
      auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), id);
      if (ec != std::errc()) return std::nullopt;
      size_t after = skip_space(s, static_cast<size_t>(end - s.data()));
      if (after < s.size() && (s[after] == ',' || s[after] == '}')) return id;
      return std::nullopt;
    }
    i = skip_value(s, i);
    if (i == std::string_view::npos) return std::nullopt;
    i = skip_space(s, i);
    if (i >= s.size() || s[i] != ',') return std::nullopt;
    i = skip_space(s, i + 1);
  }
  return std::nullopt;
}

}  // namespace

std::string result_message(long long id, const CommandResult& outcome) {
  Json m = Json::object();
  m["kind"] = "result";
  m["id"] = id;
  m["ok"] = outcome.has_value();
  if (outcome) {
    m["result"] = *outcome;
  } else {
    m["error"] = outcome.error();
  }
  return dump(m);
}

std::string event_message(std::string_view name, const Json& payload) {
  Json m = Json::object();
  m["kind"] = "event";
  m["event"] = std::string(name);
  m["payload"] = payload;
  return dump(m);
}

// What the links of one bridge share. Outlives the Bridge while tasks still hold it.
struct Bridge::Shared {
  // The parse and worker queues post onto core.runtime with two slots each. The main queue posts
  // onto the main loop with one slot, so main commands run one at a time.
  Shared(AppCore& c, MainThread& m)
      : core(c),
        main(m),
        parse([&c](FairQueue::Task t) { c.runtime.post(std::move(t)); }, 2),
        main_queue([&m](FairQueue::Task t) { m.post(std::move(t)); }, 1),
        workers([&c](FairQueue::Task t) { c.runtime.post(std::move(t)); }, 2) {}

  AppCore& core;
  MainThread& main;
  FairQueue parse;
  FairQueue main_queue;
  FairQueue workers;

  // Quit (main thread only).
  std::set<PageLink::State*> links;
  // links holds every link not yet closed; awaited holds the links begin_quit still waits on.
  std::set<PageLink::State*> awaited;
  std::function<void()> quit_done;

  // A link that closes is taken out of both sets, so a page that goes away counts as confirmed.
  void link_gone(PageLink::State* link) {
    links.erase(link);
    confirmed(link);
  }
  void confirmed(PageLink::State* link) {
    // Only the erase that empties awaited finishes the quit. A link that was not awaited, or a
    // second confirmation, changes nothing.
    if (awaited.erase(link) && awaited.empty()) finish_quit();
  }
  void finish_quit() {
    // quit_done is moved out and explicitly cleared before the call, so done runs at most once
    // even when give_up_quit or a late confirmation reaches here again.
    if (auto done = std::move(quit_done)) {
      quit_done = nullptr;
      done();
    }
  }
};

// Shared with tasks that outlive a message: the parse, the command and the reply check `open`
// on the main thread before sending.
struct PageLink::State : std::enable_shared_from_this<State> {
  std::shared_ptr<Bridge::Shared> shared;
  std::string label;
  Send send;
  FairQueue::Lane parse_lane = 0, main_lane = 0, worker_lane = 0;
  EventBus::SinkId sink = 0;
  bool open = true;     // main thread only
  bool loaded = false;  // main thread only

  // Sends on the main thread, later when called elsewhere.
  void deliver(Outgoing out) {
    // Off the main thread the message is posted with a strong reference to the state, and `open`
    // is checked again when it runs, so a link closed in between sends nothing.
    if (shared->main.is_main_thread()) {
      if (open) send(out);
      return;
    }
    shared->main.post([self = shared_from_this(), out = std::move(out)] {
      if (self->open) self->send(out);
    });
  }
  void reply(long long id, const CommandResult& outcome) {
    deliver({result_message(id, outcome), {}});
  }

  // Worker thread: reads one message and queues what it asks for.
  void handle(const std::string& text) {
    // The size is read from the raw text and carried into the queued tasks, so memory is trimmed
    // after those tasks let their large values go.
    const bool big = text.size() >= kLargeMessageBytes;
    // Above kMaxMessageBytes (16 MiB) the text is never parsed. Only scan_call_id reads it: a call
    // whose id it finds gets an error reply, and anything else is only logged.
    if (text.size() > kMaxMessageBytes) {
      const std::string why = "message of " + std::to_string(text.size()) +
                              " bytes is larger than the bridge's limit of " +
                              std::to_string(kMaxMessageBytes) + " bytes";
      log_line("bridge: " + why + " from " + label);
      if (auto id = scan_call_id(text)) reply(*id, std::unexpected("invalid bridge call: " + why));
      return;
    }
    // Depth is checked before parsing, so a text of a million '[' never reaches the parser.
    if (json_too_deep(text)) {
      log_line("bridge: message nested deeper than " + std::to_string(kMaxJsonDepth) +
               " levels from " + label);
      if (auto id = scan_call_id(text)) {
        reply(*id, std::unexpected("invalid bridge call: nested deeper than " +
                                   std::to_string(kMaxJsonDepth) + " levels"));
      }
      return;
    }
    // With exceptions off, malformed text yields a discarded value, which fails is_object and is
    // only logged.
    Json m = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!m.is_object() || !m.contains("kind") || !m["kind"].is_string()) {
      log_line("bridge: unreadable message from " + label);
      return;
    }
    const std::string kind = m["kind"].get<std::string>();

    if (kind == "emit") {
      const Json* name = m.contains("event") ? &m["event"] : nullptr;
      if (!name || !name->is_string()) {
        log_line("bridge: emission without an event name from " + label);
        return;
      }
      // On the main queue, so that a page's emissions and calls keep their order.
      Json payload = m.contains("payload") ? std::move(m["payload"]) : Json();
      shared->main_queue.push(
          main_lane, [self = shared_from_this(), big, name = name->get<std::string>(),
                      payload = std::move(payload)]() mutable {
            if (!self->open) return;
            // The bus may refuse the event. An emission has no id, so the refusal is logged and
            // not answered.
            auto emitted = self->shared->core.bus.emit(name, payload);
            if (!emitted) log_line("refused event from " + self->label + ": " + emitted.error());
            if (big) {
              payload = Json();
              release_free_memory();
            }
          });
      return;
    }

    if (kind != "call") {
      log_line("bridge: unknown message kind \"" + kind + "\" from " + label);
      return;
    }
    // A call without an integer id cannot be answered, so it is only logged. From here on, every
    // failure gets a reply.
    if (!m.contains("id") || !m["id"].is_number_integer()) {
      log_line("bridge: call without an integer id from " + label);
      return;
    }
    const long long id = m["id"].get<long long>();
    if (!m.contains("command") || !m["command"].is_string()) {
      reply(id, std::unexpected("invalid bridge call: missing command name"));
      return;
    }
    std::string args;
    if (m.contains("args") && !m["args"].is_null()) {
      if (!m["args"].is_string()) {
        reply(id, std::unexpected("invalid bridge call: args must be a JSON text"));
        return;
      }
      // args is a JSON text carried as a string. It is moved out and handed to the registry, which
      // decodes it and checks it against the command.
      args = std::move(m["args"].get_ref<std::string&>());
    }
    const std::string command = m["command"].get<std::string>();
    // The parsed message, and then the argument text, are dropped as soon as they are no longer
    // needed. This way a large call does not keep both forms while it waits and runs.
    m = Json();
    auto prepared = shared->core.registry.prepare(command, args);
    args = std::string();
    if (!prepared) {
      reply(id, std::unexpected(prepared.error()));
      return;
    }
    const bool on_main = prepared->run_on == RunOn::Main;
    auto run = [self = shared_from_this(), id, command, big,
                call = std::make_shared<PreparedCall>(std::move(*prepared))]() mutable {
      if (!self->open) return;
      CommandResult outcome = call->run();
      // The call and its arguments are freed before the reply is sent.
      call.reset();
      self->reply(id, outcome);
      if (big) {
        outcome = Json();
        release_free_memory();
      }
      // Only a successful quit_flush_done counts. The confirmation is posted to the main thread,
      // where the quit sets are kept, so it runs after the reply has gone out.
      if (command == "quit_flush_done" && outcome) {
        self->shared->main.post([self] { self->shared->confirmed(self.get()); });
      }
    };
    // Main commands share the main queue lane with the page's emissions, which keeps their
    // relative order.
    if (on_main) {
      shared->main_queue.push(main_lane, std::move(run));
    } else {
      shared->workers.push(worker_lane, std::move(run));
    }
  }
};

PageLink::PageLink(std::shared_ptr<State> state) : state_(std::move(state)) {}

PageLink::~PageLink() { close(); }

void PageLink::receive(std::string text) {
  if (!state_->open) return;
  // The text is moved into the parse task. `open` is checked again when the task runs, because
  // close may come in between.
  state_->shared->parse.push(state_->parse_lane, [self = state_, text = std::move(text)]() mutable {
    if (!self->open) return;
    const bool big = text.size() >= kLargeMessageBytes;
    self->handle(text);
    if (big) {
      text = std::string();
      release_free_memory();
    }
  });
}

void PageLink::set_loaded(bool loaded) {
  if (!state_->open) return;
  state_->loaded = loaded;
  // A page that unloads is treated like one that has confirmed.
  if (!loaded) state_->shared->confirmed(state_.get());
}

void PageLink::close() {
  // A second close, or the destructor after close, stops here.
  if (!state_->open) return;
  State& s = *state_;
  s.open = false;
  // Unsubscribing first stops new events being posted for this page. Replies and events already
  // posted still check `open`.
  s.shared->core.bus.unsubscribe(s.sink);
  // Closing each lane drops its queued tasks. A task already handed to an executor still runs, but
  // finds open false.
  s.shared->parse.close_lane(s.parse_lane);
  s.shared->main_queue.close_lane(s.main_lane);
  s.shared->workers.close_lane(s.worker_lane);
  s.shared->link_gone(&s);
}

const std::string& PageLink::label() const { return state_->label; }

Bridge::Bridge(AppCore& core, MainThread& main) : shared_(std::make_shared<Shared>(core, main)) {
  // The command only checks the page name against the three known pages. The counting happens in
  // State::handle after it succeeds.
  core.registry.add("quit_flush_done", RunOn::Main, [](const Args& a) -> CommandResult {
    auto page = a.text("page");
    if (!page) return std::unexpected(page.error());
    if (*page != "sticky" && *page != "workspace" && *page != "edge-zone") {
      return std::unexpected(a.fail("page", "unknown page \"" + *page + "\""));
    }
    return Json();
  });
}

Bridge::~Bridge() = default;

std::unique_ptr<PageLink> Bridge::open(std::string label, PageLink::Send send) {
  auto state = std::make_shared<PageLink::State>();
  state->shared = shared_;
  state->label = std::move(label);
  state->send = std::move(send);
  state->parse_lane = shared_->parse.open_lane();
  state->main_lane = shared_->main_queue.open_lane();
  state->worker_lane = shared_->workers.open_lane();
  // The subscription holds only a weak pointer, so it does not keep the state alive; an event for
  // a state already freed is skipped.
  std::weak_ptr<PageLink::State> weak = state;
  MainThread* main = &shared_->main;
  // Always through the main loop's queue, even from the main thread: an emission from inside
  // a command reaches the page after that command's reply.
  state->sink =
      shared_->core.bus.subscribe([weak, main](const std::string& name, const Json& payload) {
        main->post([weak, out = Outgoing{event_message(name, payload), name}]() mutable {
          auto self = weak.lock();
          if (self && self->open) self->send(out);
          // A large event message is dropped inside the task and memory is trimmed, as for large
          // calls.
          if (out.text.size() >= kLargeMessageBytes) {
            out = Outgoing{};
            release_free_memory();
          }
        });
      });
  // links holds raw pointers; close, which PageLink's destructor calls, takes the state out again.
  shared_->links.insert(state.get());
  return std::unique_ptr<PageLink>(new PageLink(std::move(state)));
}

void Bridge::begin_quit(std::function<void()> done) {
  Shared& s = *shared_;
  s.quit_done = std::move(done);
  // Only links open and loaded at this moment are awaited; a page that loads later is not added.
  s.awaited.clear();
  for (PageLink::State* link : s.links) {
    if (link->open && link->loaded) s.awaited.insert(link);
  }
  (void)s.core.bus.emit("app-will-quit", Json::object());
  // With no loaded page, done runs before begin_quit returns.
  if (s.awaited.empty()) s.finish_quit();
}

std::vector<std::string> Bridge::give_up_quit() {
  std::vector<std::string> silent;
  // After awaited is cleared, a late confirmation finds nothing to erase and cannot call done
  // again.
  for (PageLink::State* link : shared_->awaited) silent.push_back(link->label);
  shared_->awaited.clear();
  shared_->finish_quit();
  return silent;
}

}  // namespace kova
