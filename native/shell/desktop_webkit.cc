#include "native/shell/desktop_webkit.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "native/app/page_link.h"
#include "native/shell/assets.h"
#include "native/shell/reload_budget.h"

namespace kova {

namespace {

constexpr const char* kScheme = "kova";
constexpr const char* kHost = "app";
constexpr const char* kHandlerName = "kova";
constexpr const char* kStepHandlerName = "kovaStart";

// The desktop's text scaling (Xft.dpi, GDK_DPI_SCALE, a desktop's "large text" switch), as GTK
// applies it to its own text: the screen's font resolution against the usual 96 dpi.
double text_scale() {
  GdkScreen* screen = gdk_screen_get_default();
  const double dpi = screen ? gdk_screen_get_resolution(screen) : -1;
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

// The pages' text grows and shrinks with the desktop's, also when it changes while KOVA runs.
void follow_text_scaling(WebKitWebView* view) {
  webkit_web_view_set_zoom_level(view, text_scale());
  if (GdkScreen* screen = gdk_screen_get_default()) {
    g_signal_connect_object(screen, "notify::resolution",
                            G_CALLBACK(+[](GdkScreen*, GParamSpec*, WebKitWebView* v) {
                              webkit_web_view_set_zoom_level(v, text_scale());
                            }),
                            view, G_CONNECT_DEFAULT);
  }
}

bool debug_events() {
  const char* v = std::getenv("KOVA_DEBUG_EVENTS");
  return v && std::strcmp(v, "1") == 0;
}

// Serves kova://app/<path> from the embedded assets. Other hosts and unknown paths fail as
// "not found"; nothing is ever read from disk.
void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<Asset> asset;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed && g_strcmp0(g_uri_get_host(parsed), kHost) == 0 && path) {
    asset = find_page_asset(path);
  }
  if (parsed) g_uri_unref(parsed);
  if (!asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The asset data is static, so the stream can point at it without a copy.
  GInputStream* stream = g_memory_input_stream_new_from_data(asset->data, asset->size, nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, asset->size);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, asset->mime);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", page_csp().c_str());
  soup_message_headers_append(headers, "Content-Type", asset->mime);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

bool is_own_page(const char* uri) { return uri && is_page_uri(uri); }

}  // namespace

std::string page_content_security_policy() { return page_csp(); }

// One view with its bridge end.
struct View {
  const std::function<void(const char*)>* on_step = nullptr;  // the host's
  std::string waiting_uri;                                    // the page to load at load_waiting()
  std::string label;
  WebKitWebView* view = nullptr;
  std::unique_ptr<PageLink> link;
  ReloadBudget reloads;
};

struct WebHost::Impl {
  AppCore& core;
  Bridge& bridge;
  bool debug;
  WebKitWebContext* context = nullptr;
  WebKitSettings* settings = nullptr;
  std::vector<std::unique_ptr<View>> views;
  unsigned debug_sink = 0;
  std::function<void(const char*)> on_step;

  Impl(AppCore& c, Bridge& b, bool d) : core(c), bridge(b), debug(d) {}

  // A start step marked by one of our pages: a short word of lower-case letters and "-".
  static void on_start_step(WebKitUserContentManager*, WebKitJavascriptResult* result, View* v) {
    if (!is_own_page(webkit_web_view_get_uri(v->view))) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    const std::string_view step(text);
    const bool plain = !step.empty() && step.size() <= 32 &&
                       std::all_of(step.begin(), step.end(),
                                   [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
    if (plain && v->on_step && *v->on_step) (*v->on_step)(text);
    g_free(text);
  }

  void send(View* v, const Outgoing& out) {
    std::string script =
        "window.__kovaBridgeReceive&&(window.__kovaBridgeReceive(" + out.text + "),true)";
    if (!debug_events() || out.event.empty()) {
      webkit_web_view_evaluate_javascript(v->view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
      return;
    }
    // In the event log, a delivery counts once the page's receiver has run.
    struct Pending {
      std::string label, event;
    };
    auto* p = new Pending{v->label, out.event};
    webkit_web_view_evaluate_javascript(
        v->view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          std::unique_ptr<Pending> p(static_cast<Pending*>(data));
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
          bool delivered = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
          std::fprintf(stderr, "[kova] %s %s %s\n", delivered ? "delivered" : "undelivered",
                       p->label.c_str(), p->event.c_str());
          if (value) g_object_unref(value);
          if (error) g_error_free(error);
        },
        p);
  }

  // Event log only: reports "[kova] page <label> bridge ready" once the page's receiver
  // exists (its modules may still be running when the load finishes), so a watcher knows
  // from when on an event can reach the page. Gives up after about ten seconds.
  static void probe_bridge(View* v, int attempt) {
    struct Probe {
      View* v;
      int attempt;
    };
    webkit_web_view_evaluate_javascript(
        v->view, "typeof window.__kovaBridgeReceive === 'function'", -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          std::unique_ptr<Probe> p(static_cast<Probe*>(data));
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, nullptr);
          bool ready = value && jsc_value_to_boolean(value);
          if (value) g_object_unref(value);
          if (ready) {
            std::fprintf(stderr, "[kova] page %s bridge ready\n", p->v->label.c_str());
          } else if (p->attempt < 200) {
            g_timeout_add(
                50,
                [](gpointer data) -> gboolean {
                  std::unique_ptr<Probe> p(static_cast<Probe*>(data));
                  probe_bridge(p->v, p->attempt + 1);
                  return G_SOURCE_REMOVE;
                },
                p.release());
          }
        },
        new Probe{v, attempt});
  }

  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, View* v) {
    // Only our own pages may use the bridge; a view that somehow left kova://app/ is ignored.
    if (!is_own_page(webkit_web_view_get_uri(v->view))) {
      std::fprintf(stderr, "[kova] bridge: message from a foreign page in %s ignored\n",
                   v->label.c_str());
      return;
    }
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) {
      std::fprintf(stderr, "[kova] bridge: non-text message from %s ignored\n", v->label.c_str());
      return;
    }
    char* text = jsc_value_to_string(value);
    v->link->receive(std::string(text));
    g_free(text);
  }

  // Keeps every view on the embedded pages: links elsewhere and new windows are refused.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, View* v) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_page(uri)) return FALSE;
    std::fprintf(stderr, "[kova] %s: navigation to %s refused\n", v->label.c_str(),
                 uri ? uri : "(none)");
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
};

WebHost::WebHost(AppCore& core, Bridge& bridge, const std::string& data_dir, bool debug,
                 std::function<void(const char* step)> on_step)
    : impl_(std::make_unique<Impl>(core, bridge, debug)) {
  impl_->on_step = std::move(on_step);
  // Local storage must persist (the pages keep their settings there). The pages come from
  // the binary, so the disk cache holds nothing of worth; the memory cache of the browser
  // model below is what lets a module fetched for a page's preload list serve its import
  // (without it every module is fetched twice) and the board reuse the strip's modules.
  std::string cache_dir = data_dir + "/cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  webkit_website_data_manager_set_itp_enabled(data, FALSE);
  impl_->context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  WebKitWebContext* ctx = impl_->context;
  webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  webkit_web_context_set_spell_checking_enabled(ctx, FALSE);

  webkit_web_context_register_uri_scheme(ctx, kScheme, serve_asset, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
  // Secure so the pages count as a secure context; CORS-enabled so ES modules load.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  WebKitSettings* s = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_html5_local_storage(s, TRUE);
  webkit_settings_set_enable_html5_database(s, FALSE);
  webkit_settings_set_enable_page_cache(s, FALSE);
  webkit_settings_set_enable_webgl(s, FALSE);
  webkit_settings_set_enable_webaudio(s, FALSE);
  webkit_settings_set_enable_webrtc(s, FALSE);
  webkit_settings_set_enable_media(s, FALSE);
  webkit_settings_set_enable_mediasource(s, FALSE);
  webkit_settings_set_enable_media_stream(s, FALSE);
  webkit_settings_set_enable_encrypted_media(s, FALSE);
  webkit_settings_set_enable_media_capabilities(s, FALSE);
  webkit_settings_set_enable_fullscreen(s, FALSE);
  webkit_settings_set_enable_site_specific_quirks(s, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
  // The desktop's text scaling is a text zoom (follow_text_scaling): a CSS pixel stays one
  // point of the window, which the strip's fixed width, the board's click-through bounds and
  // the drags between the two windows rely on.
  webkit_settings_set_zoom_text_only(s, TRUE);
  webkit_settings_set_enable_developer_extras(s, debug);
  webkit_settings_set_enable_write_console_messages_to_stdout(s, debug);
  impl_->settings = s;

  if (debug_events()) {
    impl_->debug_sink = core.bus.subscribe([](const std::string& name, const Json& payload) {
      std::string text = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
      std::fprintf(stderr, "[kova] event %s %s\n", name.c_str(), text.c_str());
    });
  }
}

WebHost::~WebHost() {
  close_all();
  if (impl_->debug_sink) impl_->core.bus.unsubscribe(impl_->debug_sink);
  g_clear_object(&impl_->settings);
  g_clear_object(&impl_->context);
}

GtkWidget* WebHost::create_view(const std::string& label, std::string_view page, bool load_now) {
  auto v = std::make_unique<View>();
  v->label = label;
  v->on_step = &impl_->on_step;
  View* raw = v.get();

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, kHandlerName);
  g_signal_connect(content, "script-message-received::kova", G_CALLBACK(Impl::on_message), raw);
  if (impl_->on_step) {
    webkit_user_content_manager_register_script_message_handler(content, kStepHandlerName);
    g_signal_connect(content, "script-message-received::kovaStart", G_CALLBACK(Impl::on_start_step),
                     raw);
  }

  // The first view starts the web process; the others are related to it, so all three pages
  // share one web process (and one network process).
  WebKitWebView* related = impl_->views.empty() ? nullptr : impl_->views.front()->view;
  GObject* obj;
  if (related) {
    obj = static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                             "settings", impl_->settings, "user-content-manager",
                                             content, nullptr));
  } else {
    obj = static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl_->context,
                                             "settings", impl_->settings, "user-content-manager",
                                             content, nullptr));
  }
  g_object_unref(content);
  raw->view = WEBKIT_WEB_VIEW(obj);

  GdkRGBA clear = {0, 0, 0, 0};
  webkit_web_view_set_background_color(raw->view, &clear);
  follow_text_scaling(raw->view);
  g_signal_connect(raw->view, "decide-policy", G_CALLBACK(Impl::on_decide_policy), raw);
  // The windows live for the whole run, so a page whose web process died is loaded again
  // rather than left blank, within a budget that stops a process failing at start from being
  // restarted in a loop. (The reloaded pages no longer share one process: WebKit starts a
  // process per view after a crash.)
  g_signal_connect(
      raw->view, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason reason, View* v) {
        v->link->set_loaded(false);
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
        const char* what =
            reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "exceeded its memory limit";
        if (!v->reloads.take(std::chrono::steady_clock::now())) {
          std::fprintf(stderr,
                       "[kova] %s: web process %s again (%d times within %lld s); the page is "
                       "left unloaded\n",
                       v->label.c_str(), what, ReloadBudget::kMaxReloads + 1,
                       static_cast<long long>(ReloadBudget::kWindow.count()));
          return;
        }
        std::fprintf(stderr, "[kova] %s: web process %s; reloading the page\n", v->label.c_str(),
                     what);
        webkit_web_view_reload(view);
      }),
      raw);
  // A page is waited for at quit only while it is loaded (its scripts can answer).
  g_signal_connect(raw->view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, View* v) {
                     if (event == WEBKIT_LOAD_STARTED) v->link->set_loaded(false);
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     v->link->set_loaded(true);
                     if (debug_events()) Impl::probe_bridge(v, 0);
                   }),
                   raw);

  Impl* impl = impl_.get();
  raw->link = impl_->bridge.open(label, [impl, raw](const Outgoing& out) { impl->send(raw, out); });

  std::string uri = std::string(kPageOrigin) + "/" + std::string(page);
  if (load_now) {
    webkit_web_view_load_uri(raw->view, uri.c_str());
  } else {
    raw->waiting_uri = uri;
  }
  impl_->views.push_back(std::move(v));
  return GTK_WIDGET(raw->view);
}

void WebHost::load_waiting() {
  for (auto& v : impl_->views) {
    if (v->waiting_uri.empty()) continue;
    const std::string uri = std::move(v->waiting_uri);
    v->waiting_uri.clear();
    webkit_web_view_load_uri(v->view, uri.c_str());
  }
}

void WebHost::close_all() {
  for (auto& v : impl_->views) {
    if (v->link) v->link->close();
  }
}

}  // namespace kova
