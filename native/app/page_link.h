// The bridge between the pages and the native side, independent of how a page is reached.
// Both transports (the WebKit message handler of the desktop app and the WebSocket of the
// browser-hosted mode) hand each message text of a page to that page's PageLink and send
// what it gives back, so both answer every message identically.
//
// Wire (JSON texts):
//   page -> native  {"kind":"call","id":N,"command":"name","args":"<JSON text or empty>"}
//                   {"kind":"emit","event":"name","payload":<JSON>}
//   native -> page  {"kind":"result","id":N,"ok":true,"result":<JSON>}
//                   {"kind":"result","id":N,"ok":false,"error":"text"}
//                   {"kind":"event","event":"name","payload":<JSON>}
//
// What happens to a message:
//
//   receive (main) --> parse (worker; size cap, nesting limit, argument text decoded)
//                        |-- main command, emission --> main-thread queue --> run, reply
//                        '-- worker command --------> worker queue -------> run, reply (main)
//
// Every stage is a FairQueue with one lane per page: a page's messages are parsed, and its
// main commands run, in arrival order, while pages take turns, so a page keeping many saves in
// flight delays another page's call by a few saves at most. Replies and events are sent on
// the main thread only; an event emitted inside a command reaches the pages after that
// command's reply.
//
// Quit: Bridge::begin_quit emits "app-will-quit" ({}) to every page and waits until every
// loaded page has called `quit_flush_done` (a page calls it once its pending saves are done),
// or until the shell gives up (give_up_quit). A page that closes or unloads meanwhile is not
// waited for.
//
// Threads: create, use and destroy Bridge and PageLinks on the main thread. Nothing is sent
// to a page after its link is closed (or destroyed), even for replies still in flight.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "native/app/app_core.h"
#include "native/base/main_thread.h"

namespace kova {

// The largest message a page may send: room for a photo, shrunk and base64-encoded, for text
// recognition. A call beyond it is answered with an error without being parsed.
inline constexpr size_t kMaxMessageBytes = 16u << 20;

struct Outgoing {
  std::string text;   // the message
  std::string event;  // the event's name for event messages, empty for results
};

class Bridge;

class PageLink {
 public:
  using Send = std::function<void(const Outgoing&)>;

  ~PageLink();
  PageLink(const PageLink&) = delete;
  PageLink& operator=(const PageLink&) = delete;

  // Handles one message text from the page. Malformed messages and refused emissions are
  // logged as "[kova]" lines on stderr; a malformed call whose id can be read is answered
  // with an error so the page's promise settles.
  void receive(std::string text);

  // Whether the page is loaded and able to answer: only loaded pages are waited for at quit.
  void set_loaded(bool loaded);

  // Stops delivery to this page and drops its queued messages.
  void close();

  const std::string& label() const;

 private:
  friend class Bridge;
  struct State;
  explicit PageLink(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

class Bridge {
 public:
  // Registers `quit_flush_done` into core.registry. `main` posts to the main loop; both
  // outlive the bridge.
  Bridge(AppCore& core, MainThread& main);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // A link for one page; `send` is called on the main thread. `label` names the page in logs.
  std::unique_ptr<PageLink> open(std::string label, PageLink::Send send);

  // Emits "app-will-quit" and calls `done` (on the main thread, once) when every loaded page
  // has confirmed, at once when none is loaded.
  void begin_quit(std::function<void()> done);
  // Stops waiting: calls `done` now if it has not run. Returns the pages not heard from.
  std::vector<std::string> give_up_quit();

 private:
  friend class PageLink;
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// Encodes a native -> page message. Invalid UTF-8 in strings is replaced rather than failing.
std::string result_message(long long id, const CommandResult& outcome);
std::string event_message(std::string_view name, const Json& payload);

}  // namespace kova
