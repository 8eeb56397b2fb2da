#include "native/shell/serve.h"

#include <glib-unix.h>
#include <glib.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "native/app/notes_watch.h"
#include "native/app/page_link.h"
#include "native/app/reminder_commands.h"
#include "native/base/glib_main_thread.h"
#include "native/shell/assets.h"
#include "native/shell/quit_sequence.h"
#include "native/shell/serve_auth.h"

namespace kova {

// --- options -----------------------------------------------------------------------------

namespace {

// Trims spaces, but no other whitespace, at both ends, then requires from_chars to consume all
// that is left. So " 12.5" gives 12.5, while "1 2", "" and "+5" give nullopt; the last fails
// because from_chars takes no leading plus.
std::optional<double> parse_number(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::expected<std::vector<ServeScreen>, std::string> parse_screens(std::string_view spec) {
  std::vector<ServeScreen> out;
  while (!spec.empty()) {
    // Cuts one ';'-separated entry off the front; with no ';' left it takes the rest and empties
    // spec, which ends the loop. Entries of spaces only, such as the one after a trailing ';', are
    // skipped.
    size_t semi = spec.find(';');
    std::string_view entry = spec.substr(0, semi);
    spec = semi == std::string_view::npos ? std::string_view() : spec.substr(semi + 1);
    if (entry.find_first_not_of(' ') == std::string_view::npos) continue;
    std::vector<double> v;
    std::string_view rest = entry;
    // Every comma-separated field must parse, so an empty field ("0,,10,10") or a trailing comma
    // fails here rather than being skipped.
    while (true) {
      size_t comma = rest.find(',');
      auto n = parse_number(rest.substr(0, comma));
      if (!n) return std::unexpected("invalid --screens entry \"" + std::string(entry) + "\"");
      v.push_back(*n);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    if (v.size() != 4 && v.size() != 8) {
      return std::unexpected("--screens entry \"" + std::string(entry) + "\" needs 4 or 8 numbers");
    }
    // With four numbers the visible frame repeats the frame, so "0,0,10,10" becomes
    // 0,0,10,10,0,0,10,10.
    if (v.size() == 4) v.insert(v.end(), {v[0], v[1], v[2], v[3]});
    // The widths and heights of both frames must be above zero; positions may be negative, as for
    // a screen to the left of or below the first.
    if (v[2] <= 0 || v[3] <= 0 || v[6] <= 0 || v[7] <= 0) {
      return std::unexpected("--screens entry \"" + std::string(entry) + "\" has an empty size");
    }
    out.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
  }
  return out;
}

// Scans every argument once. Unknown arguments are skipped, and a flag given twice keeps its last
// value.
std::expected<ServeOptions, std::string> parse_serve_options(
    std::span<const std::string_view> args) {
  ServeOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    std::optional<std::string_view> value;
    // Matches name either as an argument of its own, taking the next argument as the value and
    // advancing i past it, or as name=value. It returns an error only when the bare name comes
    // last; a value is taken even if it looks like another flag.
    auto take = [&](std::string_view name) -> std::expected<bool, std::string> {
      if (a == name) {
        if (i + 1 >= args.size()) return std::unexpected(std::string(name) + " needs a value");
        value = args[++i];
        return true;
      }
      // The length test keeps a[name.size()] in range, and "--portal" is not taken because it has
      // no '=' at that position.
      if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=') {
        value = a.substr(name.size() + 1);
        return true;
      }
      return false;
    };
    if (a == "--serve") {
      o.serve = true;
      continue;
    }
    auto port = take("--port");
    if (!port) return std::unexpected(port.error());
    if (*port) {
      unsigned v = 0;
      // The port is parsed as unsigned so that "-1" is refused, and it is checked against 65535
      // before narrowing. "--port=" gives an empty value, which from_chars also refuses.
      auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), v);
      if (ec != std::errc() || end != value->data() + value->size() || v > 65535) {
        return std::unexpected("invalid --port \"" + std::string(*value) + "\"");
      }
      o.port = static_cast<uint16_t>(v);
      continue;
    }
    auto screens = take("--screens");
    if (!screens) return std::unexpected(screens.error());
    if (*screens) {
      auto list = parse_screens(*value);
      if (!list) return std::unexpected(list.error());
      o.screens = std::move(*list);
      continue;
    }
    auto pages = take("--pages-dir");
    if (!pages) return std::unexpected(pages.error());
    // The value is kept as given, without a check; an empty "--pages-dir=" leaves the embedded
    // pages in use.
    if (*pages) o.pages_dir = std::string(*value);
  }
  return o;
}

// --- the server --------------------------------------------------------------------------

namespace {

// Produces one-line JSON for the debug log; the replace handler turns invalid UTF-8 into
// replacement characters instead of throwing.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// One open WebSocket: one page, talking through its PageLink.
struct Page {
  Page() = default;
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  // Drops the link before releasing the connection reference taken in on_websocket, the reverse of
  // the order in which they were set up.
  ~Page() {
    link.reset();
    if (ws) g_object_unref(ws);
  }
  int number = 0;
  SoupWebsocketConnection* ws = nullptr;  // owned reference
  std::unique_ptr<PageLink> link;
};

// Holds the state of one host. Every handler receives a pointer to it as user data, so it must
// stay at one address while the server listens.
struct Server {
  Server(AppCore& c, MainThread& m, std::string t)
      : core(c), main(m), bridge(c, m), token(std::move(t)) {}
  AppCore& core;
  MainThread& main;
  Bridge bridge;
  std::string token;
  // Holds the real listening port, which listen sets before any handler can run; authorize_request
  // compares Host and Origin with it.
  uint16_t port = 0;
  bool debug_events = false;
  std::string pages_dir;  // empty: the embedded pages only
  std::map<int, std::unique_ptr<Page>> pages;
  // Numbers start at 1 and only grow, so a number is never reused and a stale PageHandle never
  // finds a newer page.
  int next_page = 1;
};

// Signal user data: the server and the page's number (the page may be gone).
struct PageHandle {
  Server* server;
  int number;
};

// Returns null when the page has been closed or the host has cleared its pages.
Page* find_page(const PageHandle* h) {
  auto it = h->server->pages.find(h->number);
  return it == h->server->pages.end() ? nullptr : it->second.get();
}

// Unknown numbers are ignored, so a page closed twice or already cleared is left alone. Erasing
// destroys the Page, which releases its connection reference.
void close_page(Server* server, int number) {
  auto it = server->pages.find(number);
  if (it == server->pages.end()) return;
  it->second->link->close();
  server->pages.erase(it);
}

void on_ws_message(SoupWebsocketConnection*, gint type, GBytes* message, gpointer user) {
  auto* handle = static_cast<PageHandle*>(user);
  Page* page = find_page(handle);
  // Binary frames, and frames for a page that is gone, are dropped.
  if (!page || type != SOUP_WEBSOCKET_DATA_TEXT) return;
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(message, &size));
  // GBytes data need not end in a NUL, so the copy uses the size.
  page->link->receive(std::string(data, size));
}

void on_ws_closed(SoupWebsocketConnection*, gpointer user) {
  auto* handle = static_cast<PageHandle*>(user);
  close_page(handle->server, handle->number);
}

// Turns an accepted WebSocket into a Page: it takes its own reference on the connection, opens a
// PageLink whose sender writes to that connection, stores the page, then connects the message and
// closed handlers.
void on_websocket(SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection* ws,
                  gpointer user) {
  auto* server = static_cast<Server*>(user);
  auto page = std::make_unique<Page>();
  page->number = server->next_page++;
  page->ws = SOUP_WEBSOCKET_CONNECTION(g_object_ref(ws));
  // Messages up to the bridge's limit (and a little beyond, so that the bridge answers an
  // oversized call with its error); anything larger closes the connection.
  soup_websocket_connection_set_max_incoming_payload_size(ws, kMaxMessageBytes + (1u << 20));
  // An interval of 0 turns keepalive pings off.
  soup_websocket_connection_set_keepalive_interval(ws, 0);

  // For page 3 the label is "page3"; it names the link and the debug lines.
  const std::string label = "page" + std::to_string(page->number);
  const bool debug = server->debug_events;
  page->link = server->bridge.open(label, [ws = page->ws, label, debug](const Outgoing& out) {
    // Replies produced after the connection has left the open state are dropped rather than sent.
    if (soup_websocket_connection_get_state(ws) != SOUP_WEBSOCKET_STATE_OPEN) return;
    if (debug && !out.event.empty()) {
      std::fprintf(stderr, "[kova] delivered %s %s\n", label.c_str(), out.event.c_str());
    }
    soup_websocket_connection_send_text(ws, out.text.c_str());
  });
  // A connected page has loaded its scripts: quit waits for it.
  page->link->set_loaded(true);
  server->pages[page->number] = std::move(page);

  // page was moved into the map above, so its number is read back from the counter, which has been
  // advanced once.
  const int number = server->next_page - 1;
  // Each handler owns its own PageHandle, which GLib frees through destroy when that handler is
  // disconnected or the connection is finalized.
  auto destroy = [](gpointer p, GClosure*) { delete static_cast<PageHandle*>(p); };
  g_signal_connect_data(ws, "message", G_CALLBACK(on_ws_message), new PageHandle{server, number},
                        destroy, GConnectFlags(0));
  g_signal_connect_data(ws, "closed", G_CALLBACK(on_ws_closed), new PageHandle{server, number},
                        destroy, GConnectFlags(0));
}

// The views point into msg's request headers and into path, so the result is used at once, within
// the same handler call. A missing header stays nullopt, and a null path becomes empty, which
// authorize_request refuses.
RequestFacts facts_of(SoupServerMessage* msg, const char* path) {
  SoupMessageHeaders* h = soup_server_message_get_request_headers(msg);
  auto header = [h](const char* name) -> std::optional<std::string_view> {
    const char* v = soup_message_headers_get_one(h, name);
    if (!v) return std::nullopt;
    return std::string_view(v);
  };
  return RequestFacts{header("Host"), header("Origin"),
                      path ? std::string_view(path) : std::string_view()};
}

// SOUP_MEMORY_STATIC means the body is not copied, so text must be a string literal or other
// static storage.
void respond_text(SoupServerMessage* msg, guint status, const char* text) {
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_STATIC, text,
                                   std::strlen(text));
}

// Runs before the WebSocket upgrade on /<token>/bridge: an unset status lets the upgrade go on.
void on_bridge_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                       gpointer user) {
  auto* server = static_cast<Server*>(user);
  if (!authorize_request(facts_of(msg, path), server->token, server->port)) {
    respond_text(msg, SOUP_STATUS_FORBIDDEN, "forbidden\n");
  }
}

// Serves every path not taken by the bridge handlers: it authorizes the request, allows only GET
// and HEAD, then answers from the pages folder or the embedded assets.
void on_http_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                     gpointer user) {
  auto* server = static_cast<Server*>(user);
  // below is the path under the token: "/<token>/lib/bridge.js" yields "/lib/bridge.js", the path
  // by which page files and assets are looked up.
  auto below = authorize_request(facts_of(msg, path), server->token, server->port);
  if (!below) {
    respond_text(msg, SOUP_STATUS_FORBIDDEN, "forbidden\n");
    return;
  }
  std::string_view method = soup_server_message_get_method(msg);
  if (method != "GET" && method != "HEAD") {
    respond_text(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "method not allowed\n");
    return;
  }
  // Headers of every page and asset: pages change between runs of a developer's session, and the
  // token in their URL must not leak.
  auto send = [msg](const char* mime, SoupMemoryUse use, const char* data, gsize size) {
    SoupMessageHeaders* out = soup_server_message_get_response_headers(msg);
    // The page CSP is added only to HTML responses.
    if (std::string_view(mime).starts_with("text/html")) {
      soup_message_headers_replace(out, "Content-Security-Policy", page_csp().c_str());
    }
    soup_message_headers_replace(out, "Cache-Control", "no-store");
    soup_message_headers_replace(out, "X-Content-Type-Options", "nosniff");
    soup_message_headers_replace(out, "Referrer-Policy", "no-referrer");
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(msg, mime, use, data, size);
  };
  // A developer's pages folder comes first; its file is read on every request.
  if (!server->pages_dir.empty()) {
    // A file that is missing or unreadable in the folder falls through to the embedded asset with
    // the same path.
    if (auto file = page_file_in(server->pages_dir, *below)) {
      gchar* data = nullptr;
      gsize size = 0;
      if (g_file_get_contents(file->c_str(), &data, &size, nullptr)) {
        // SOUP_MEMORY_TAKE hands the buffer from g_file_get_contents to libsoup, which frees it,
        // so it is not freed here.
        send(mime_for_path(*below), SOUP_MEMORY_TAKE, data, size);
        return;
      }
    }
  }
  auto asset = find_asset(*below);
  if (!asset) {
    respond_text(msg, SOUP_STATUS_NOT_FOUND, "not found\n");
    return;
  }
  // Embedded assets live for the whole process, so they are passed without a copy.
  send(asset->mime, SOUP_MEMORY_STATIC, reinterpret_cast<const char*>(asset->data), asset->size);
}

// Returning G_SOURCE_CONTINUE keeps the source installed, so each further SIGTERM or SIGINT calls
// start again.
gboolean on_quit_signal(gpointer quit) {
  static_cast<QuitSequence*>(quit)->start("signal");
  return G_SOURCE_CONTINUE;
}

}  // namespace

// BrowserHost holds this on the heap, so the &server given to libsoup keeps its address for the
// host's lifetime. soup stays null until listen succeeds.
struct BrowserHost::Impl {
  Impl(AppCore& core, MainThread& main, std::string token, bool debug_events)
      : server(core, main, std::move(token)) {
    server.debug_events = debug_events;
  }
  Server server;
  SoupServer* soup = nullptr;
};

BrowserHost::BrowserHost(AppCore& core, MainThread& main, std::string token, bool debug_events)
    : impl_(std::make_unique<Impl>(core, main, std::move(token), debug_events)) {}

BrowserHost::~BrowserHost() {
  Server& server = impl_->server;
  for (auto& [number, page] : server.pages) {
    page->link->close();
    // Their user data points at the server, which is going away.
    for (auto handler :
         {reinterpret_cast<gpointer>(on_ws_closed), reinterpret_cast<gpointer>(on_ws_message)}) {
      // Matching by function removes both handlers and, through their destroy notify, frees their
      // PageHandles. A later closed signal then cannot reach close_page, which would erase from
      // pages during this loop or after the server is gone.
      g_signal_handlers_disconnect_matched(page->ws, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, handler,
                                           nullptr);
    }
    // Only an open connection gets a close frame; GOING_AWAY tells the page that the server is
    // leaving.
    if (soup_websocket_connection_get_state(page->ws) == SOUP_WEBSOCKET_STATE_OPEN) {
      soup_websocket_connection_close(page->ws, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
    }
  }
  // Clearing destroys each Page, which releases its connection reference; after that the listening
  // socket is shut and released.
  server.pages.clear();
  if (impl_->soup) {
    soup_server_disconnect(impl_->soup);
    g_object_unref(impl_->soup);
  }
}

std::expected<uint16_t, std::string> BrowserHost::listen(uint16_t port) {
  Server& server = impl_->server;
  if (impl_->soup) return std::unexpected("already listening");
  SoupServer* soup = soup_server_new("server-header", "kova", nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(soup, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    // On failure the server object is released and nothing is kept, so listen may be called again.
    std::string why = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + error->message;
    g_error_free(error);
    g_object_unref(soup);
    return std::unexpected(why);
  }
  GSList* uris = soup_server_get_uris(soup);
  server.port = uris ? static_cast<uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data))) : 0;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  const std::string bridge_path = "/" + server.token + "/bridge";
  // The nullptr path makes on_http_request the default for every path. The bridge path gets its
  // own request handler, which runs before the WebSocket handler accepts the upgrade.
  soup_server_add_handler(soup, nullptr, on_http_request, &server, nullptr);
  soup_server_add_handler(soup, bridge_path.c_str(), on_bridge_request, &server, nullptr);
  soup_server_add_websocket_handler(soup, bridge_path.c_str(), nullptr, nullptr, on_websocket,
                                    &server, nullptr);
  impl_->soup = soup;
  return server.port;
}

// The folder is read on each request, so a change applies to the requests that follow.
void BrowserHost::set_pages_dir(std::string dir) { impl_->server.pages_dir = std::move(dir); }

uint16_t BrowserHost::port() const { return impl_->server.port; }
Bridge& BrowserHost::bridge() { return impl_->server.bridge; }
const std::string& BrowserHost::token() const { return impl_->server.token; }
size_t BrowserHost::page_count() const { return impl_->server.pages.size(); }

int run_browser_hosted(AppCore& core, int argc, char** argv) {
  // Drops argv[0]; std::min keeps an argc of 0 from reading past argv.
  std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  auto options = parse_serve_options(args);
  if (!options) {
    std::fprintf(stderr, "[kova] serve: %s\n", options.error().c_str());
    // Option errors exit with 2, and other start-up failures with 1.
    return 2;
  }
  auto token = make_token();
  if (!token) {
    std::fprintf(stderr, "[kova] serve: no random token: %s\n", token.error().c_str());
    return 1;
  }

  std::unique_ptr<MainThread> main_ptr = make_glib_main_thread();
  MainThread& main_thread = *main_ptr;
  const char* debug_env = std::getenv("KOVA_DEBUG_EVENTS");
  // Only the exact value "1" turns event logging on, both for bus events here and for delivered
  // events per page.
  const bool debug = debug_env && std::string_view(debug_env) == "1";
  EventBus::SinkId debug_sink = 0;
  if (debug) {
    debug_sink = core.bus.subscribe([](const std::string& name, const Json& payload) {
      std::fprintf(stderr, "[kova] event %s %s\n", name.c_str(), dump(payload).c_str());
    });
  }

  register_core_commands(core);
  // This mode shows no notifications; the preferences are only kept for the desktop app.
  register_reminder_commands(core.registry, nullptr);
  // Declared outside the host's block, the windows outlive the host and are destroyed last, after
  // the runtime stops.
  ServeWindows windows(core, main_thread, *options);

  int code = 0;
  {
    // Scoped to this block, so the pages and the socket are closed before core.runtime.stop runs.
    BrowserHost host(core, main_thread, *token, debug);
    if (!options->pages_dir.empty()) {
      host.set_pages_dir(options->pages_dir);
      std::fprintf(stderr, "[kova] serve: pages from %s\n", options->pages_dir.c_str());
    }
    auto port = host.listen(options->port);
    if (!port) {
      std::fprintf(stderr, "[kova] serve: %s\n", port.error().c_str());
      code = 1;
    } else {
      GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
      QuitSequence quit(host.bridge(), [loop] { g_main_loop_quit(loop); });
      // Both signals go through the same QuitSequence, and the main loop ends when the sequence
      // calls the lambda above.
      guint term = g_unix_signal_add(SIGTERM, on_quit_signal, &quit);
      guint intr = g_unix_signal_add(SIGINT, on_quit_signal, &quit);

      // Files changed by other programs reach the pages as in the desktop app.
      std::unique_ptr<NotesWatch> watch = start_notes_watch(core.bus);
      start_calendar_watch(core);

      const std::string base = "http://127.0.0.1:" + std::to_string(*port) + "/" + host.token();
      // These lines go to stdout and are flushed at once, so a process reading the pipe sees the
      // URLs before it makes any request.
      std::printf("[kova] serve strip %s/index.html\n", base.c_str());
      std::printf("[kova] serve board %s/workspace.html\n", base.c_str());
      std::printf("[kova] serve edge %s/edge-zone.html\n", base.c_str());
      std::fflush(stdout);

      g_main_loop_run(loop);

      // The signal sources hold &quit, so they are removed before quit goes out of scope at the
      // end of this block.
      g_source_remove(term);
      g_source_remove(intr);
      g_main_loop_unref(loop);
    }
  }
  // Worker commands may be using the windows: they finish before the windows go.
  core.runtime.stop();
  // A sink id of 0 means that no sink was subscribed.
  if (debug_sink) core.bus.unsubscribe(debug_sink);
  if (code == 0) std::fprintf(stderr, "[kova] serve: stopped\n");
  return code;
}

}  // namespace kova
