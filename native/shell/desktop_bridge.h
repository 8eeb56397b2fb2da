// One page's end of the bridge in the desktop app, independent of WebKit: it reads the page's
// messages (command calls and event emissions), runs them against the registry and the bus,
// and hands the replies and every bus event back as message texts.
//
// Wire (JSON texts):
//   page -> native  {"kind":"call","id":N,"command":"name","args":"<JSON text or empty>"}
//                   {"kind":"emit","event":"name","payload":<JSON>}
//   native -> page  {"kind":"result","id":N,"ok":true,"result":<JSON>}
//                   {"kind":"result","id":N,"ok":false,"error":"text"}
//                   {"kind":"event","event":"name","payload":<JSON>}
//
// Threads: construct, call `receive` and destroy on the main thread. Worker commands finish
// and bus sinks run on any thread; their messages are handed to `post`, which must run the
// closure on the main thread, so `send` is only ever called there. Nothing is sent after
// `close` (or destruction), even for replies still in flight.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "native/shell/app_core.h"

namespace kova {

struct Outgoing {
  std::string text;   // the message
  std::string event;  // the event's name for event messages, empty for results
};

class PageLink {
 public:
  using Send = std::function<void(const Outgoing&)>;
  using Post = std::function<void(std::function<void()>)>;

  PageLink(AppCore& core, std::string label, Post post, Send send);
  ~PageLink();
  PageLink(const PageLink&) = delete;
  PageLink& operator=(const PageLink&) = delete;

  // Handles one message text from the page. Malformed messages and refused emissions are
  // logged as "[kova]" lines on stderr and answered by nothing (a malformed call with a
  // readable id is answered with an error so the page's promise settles).
  void receive(std::string_view text);

  // Stops delivery to this page.
  void close();

  const std::string& label() const { return label_; }

 private:
  struct State;
  AppCore& core_;
  std::string label_;
  std::shared_ptr<State> state_;
  unsigned sink_id_ = 0;
};

// True for a URI of the embedded pages, kova://app/<path>: the only pages that may use the
// bridge or be navigated to.
bool is_page_uri(std::string_view uri);

// Encodes a native -> page message. Invalid UTF-8 in strings is replaced rather than failing.
std::string result_message(long long id, const CommandResult& outcome);
std::string event_message(std::string_view name, const Json& payload);

}  // namespace kova
