/*
 * Turns a page's message texts into registry calls and bus emissions, and turns call outcomes and
 * bus events back into JSON texts for that page. Each PageLink shares one State with the closures
 * it hands out: the main thread's id, the post and send functions, and an open flag. Every reply
 * and every bus event goes through State::deliver. On the main thread it sends at once; on any
 * other thread it posts a closure that checks the flag again when it runs. Once close has cleared
 * the flag, replies still in flight are dropped instead of sent.
 */
#include "native/shell/desktop_bridge.h"

#include <atomic>
#include <cstdio>
#include <thread>

namespace kova {

namespace {

// Compact text with no indentation and non-ASCII kept as is; the replace handler turns invalid
// UTF-8 into U+FFFD instead of throwing, so "a\xff" "b" encodes as "a\xEF\xBF\xBD" "b".
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

void log_line(const std::string& text) { std::fprintf(stderr, "[kova] %s\n", text.c_str()); }

}  // namespace

bool is_page_uri(std::string_view uri) {
  constexpr std::string_view kPrefix = "kova://app/";
  return uri.starts_with(kPrefix);
}

std::string result_message(long long id, const CommandResult& outcome) {
  Json m = Json::object();
  m["kind"] = "result";
  m["id"] = id;
  // Exactly one of "result" or "error" follows, matching "ok".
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

// Shared with closures that outlive a call: worker replies and bus deliveries check `open`
// on the main thread before sending.
struct PageLink::State {
  std::thread::id main_thread;
  Post post;
  Send send;
  // Read and written only on the main thread, so a worker's reply checks it only inside the posted
  // closure, after any close.
  bool open = true;  // main thread only

  // Sends now when on the main thread, otherwise through `post`.
  void deliver(Outgoing out, const std::shared_ptr<State>& self) {
    if (std::this_thread::get_id() == main_thread) {
      if (open) send(out);
      return;
    }
    // The closure holds a shared pointer, so State outlives a PageLink destroyed before the
    // closure runs; the open check then drops the message.
    post([self, out = std::move(out)] {
      if (self->open) self->send(out);
    });
  }
};

PageLink::PageLink(AppCore& core, std::string label, Post post, Send send)
    : core_(core), label_(std::move(label)), state_(std::make_shared<State>()) {
  state_->main_thread = std::this_thread::get_id();
  state_->post = std::move(post);
  state_->send = std::move(send);
  // The bus sink holds only a weak pointer, so the subscription never keeps State alive; once
  // State is gone, lock fails and the event is dropped.
  std::weak_ptr<State> weak = state_;
  sink_id_ = core_.bus.subscribe([weak](const std::string& name, const Json& payload) {
    if (auto self = weak.lock()) self->deliver({event_message(name, payload), name}, self);
  });
}

PageLink::~PageLink() { close(); }

void PageLink::close() {
  // A second close, such as the destructor's after an explicit one, does nothing, so the sink is
  // unsubscribed once.
  if (!state_->open) return;
  state_->open = false;
  core_.bus.unsubscribe(sink_id_);
}

void PageLink::receive(std::string_view text) {
  if (!state_->open) return;
  // Without exceptions, bad text parses to a discarded value that is not an object, so it is
  // logged as unreadable here.
  Json m = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!m.is_object() || !m.contains("kind") || !m["kind"].is_string()) {
    log_line("bridge: unreadable message from " + label_);
    return;
  }
  const std::string kind = m["kind"].get<std::string>();

  if (kind == "emit") {
    const Json* name = m.contains("event") ? &m["event"] : nullptr;
    if (!name || !name->is_string()) {
      log_line("bridge: emission without an event name from " + label_);
      return;
    }
    // A missing payload is emitted as JSON null.
    Json payload = m.contains("payload") ? m["payload"] : Json();
    auto emitted = core_.bus.emit(name->get<std::string>(), payload);
    if (!emitted) log_line("refused event from " + label_ + ": " + emitted.error());
    return;
  }

  if (kind != "call") {
    log_line("bridge: unknown message kind \"" + kind + "\" from " + label_);
    return;
  }
  // Without an integer id no reply could be matched, so this is only logged; from here on each
  // failure is answered with an error result carrying the id.
  if (!m.contains("id") || !m["id"].is_number_integer()) {
    log_line("bridge: call without an integer id from " + label_);
    return;
  }
  const long long id = m["id"].get<long long>();
  auto fail = [&](const std::string& why) {
    state_->deliver({result_message(id, std::unexpected(why)), {}}, state_);
  };
  if (!m.contains("command") || !m["command"].is_string()) {
    fail("invalid bridge call: missing command name");
    return;
  }
  std::string args;
  // A missing or null args leaves the text empty; the registry takes JSON text, so an object is
  // refused.
  if (m.contains("args") && !m["args"].is_null()) {
    if (!m["args"].is_string()) {
      fail("invalid bridge call: args must be a JSON text");
      return;
    }
    args = m["args"].get<std::string>();
  }
  // The completion may run later on a worker, so it keeps State alive itself rather than capturing
  // this.
  std::shared_ptr<State> state = state_;
  core_.registry.dispatch(m["command"].get<std::string>(), args,
                          [state, id](CommandResult outcome) {
                            state->deliver({result_message(id, outcome), {}}, state);
                          });
}

}  // namespace kova
