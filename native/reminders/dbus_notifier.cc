// The freedesktop notification client over GDBus.
#include <gio/gio.h>

#include <string_view>
#include <vector>

#include "native/reminders/notifier.h"

namespace kova {

// Maps the known paper colour keys; "post-blue" and "claude" share a colour, and "" tells notify
// to send no colour hints.
std::string paper_hex(const std::string& color) {
  if (color == "p-yellow") return "#FFF6A8";
  if (color == "ultra-yellow") return "#FFE629";
  if (color == "post-red") return "#FF6F61";
  if (color == "post-green") return "#8FD37A";
  if (color == "post-blue" || color == "claude") return "#6FB6F0";
  return "";
}

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kIface = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 5000;

// Only &, < and > are escaped, which is what body text needs when the server reads it as markup.
std::string escape_markup(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

class DbusNotifier final : public Notifier {
 public:
  // One cancellable serves every call, so the destructor can cancel them all at once.
  explicit DbusNotifier(LogSink log) : log_(std::move(log)), cancel_(g_cancellable_new()) {}

  // Cancelling first makes pending calls finish with CANCELLED, and their callbacks then return
  // without touching this object; signal handlers tied to this object are removed before the proxy
  // is released.
  ~DbusNotifier() override {
    g_cancellable_cancel(cancel_);
    if (proxy_) {
      g_signal_handlers_disconnect_by_data(proxy_, this);
      g_object_unref(proxy_);
    }
    g_object_unref(cancel_);
  }

  void set_handlers(ActionFn on_action, ClosedFn on_closed) override {
    on_action_ = std::move(on_action);
    on_closed_ = std::move(on_closed);
  }

  void show(const Notice& n, const NoticeTexts& t, ShownFn shown) override {
    if (!connect()) {
      shown(std::nullopt);
      return;
    }
    // Until the capabilities are known, notices queue in waiting_, and asking_ keeps
    // GetCapabilities to one call in flight.
    if (!caps_known_) {
      // A server started on demand may take a while: ask without blocking, show when it answers.
      waiting_.push_back({n, t, std::move(shown)});
      if (!asking_) {
        asking_ = true;
        g_dbus_proxy_call(proxy_, "GetCapabilities", nullptr, G_DBUS_CALL_FLAGS_NONE,
                          kCallTimeoutMs, cancel_, &DbusNotifier::on_caps, this);
      }
      return;
    }
    notify(n, t, std::move(shown));
  }

 private:
  struct Waiting {
    Notice notice;
    NoticeTexts texts;
    ShownFn shown;
  };

  void notify(const Notice& n, const NoticeTexts& t, ShownFn shown) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    auto action = [&](const char* key, const std::string& label) {
      g_variant_builder_add(&actions, "s", key);
      g_variant_builder_add(&actions, "s", label.c_str());
    };
    // on_signal turns "default" back into "open", so a click on the notice acts like the open
    // button.
    action("default", t.open);  // a click on the notice itself
    action("open", t.open);
    if (n.can_mark_done) action("done", t.done);
    // Snooze is offered only when group_size is 0.
    if (n.group_size == 0) action("snooze", t.snooze);

    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("kova"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
    // Servers that draw a coloured frame or highlight take these; the others ignore them.
    if (std::string hex = paper_hex(n.color); !hex.empty()) {
      g_variant_builder_add(&hints, "{sv}", "frcolor", g_variant_new_string(hex.c_str()));
      g_variant_builder_add(&hints, "{sv}", "hlcolor", g_variant_new_string(hex.c_str()));
    }
    const std::string body = markup_ ? escape_markup(n.body) : n.body;
    // The Notify arguments: app name, replaces-id 0 for a new notice, icon, summary, body,
    // actions, hints and timeout -1, which leaves the expiry to the server.
    GVariant* args = g_variant_new("(susssasa{sv}i)", "KOVA", 0u, "kova", n.title.c_str(),
                                   body.c_str(), &actions, &hints, -1);
    // Pending lives on the heap until on_notified takes it into a unique_ptr.
    auto* pending = new Pending{this, std::move(shown)};
    g_dbus_proxy_call(proxy_, "Notify", args, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancel_,
                      &DbusNotifier::on_notified, pending);
  }

  struct Pending {
    DbusNotifier* self;
    ShownFn shown;
  };

  // Logs only the first failure until a shown notice clears reported_; the error is always freed.
  void report(const char* what, GError* err) {
    if (!reported_) {
      log_(std::string("[kova-reminders] no desktop notifications (") + what +
           "): " + (err ? err->message : "unknown error") + "; reminders are not shown");
      reported_ = true;
    }
    if (err) g_error_free(err);
  }

  // The proxy; false (logged once) when there is no session bus.
  bool connect() {
    // While there is no proxy, every show tries to connect again.
    if (proxy_) return true;
    GError* err = nullptr;
    proxy_ =
        g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES,
                                      nullptr, kName, kPath, kIface, cancel_, &err);
    if (!proxy_) {
      report("session bus", err);
      return false;
    }
    // this is the signal data, which lets the destructor disconnect it by data.
    g_signal_connect(proxy_, "g-signal", G_CALLBACK(&DbusNotifier::on_signal), this);
    return true;
  }

  static void on_caps(GObject* source, GAsyncResult* res, gpointer data) {
    GError* err = nullptr;
    GVariant* caps = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), res, &err);
    // On cancellation the notifier may already be destroyed, so data is not touched.
    if (!caps && g_error_matches(err, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      g_error_free(err);
      return;  // the notifier is gone
    }
    auto* self = static_cast<DbusNotifier*>(data);
    self->asking_ = false;
    // The queue is moved out first, so callbacks that call show again do not change the list being
    // walked.
    std::vector<Waiting> waiting = std::move(self->waiting_);
    self->waiting_.clear();
    if (!caps) {
      self->report("notification service", err);
      // With no answer, every queued notice reports that it was not shown.
      for (Waiting& w : waiting) w.shown(std::nullopt);
      return;
    }
    GVariantIter* it = nullptr;
    const char* cap = nullptr;
    g_variant_get(caps, "(as)", &it);
    while (g_variant_iter_next(it, "&s", &cap)) {
      if (std::string_view(cap) == "body-markup") self->markup_ = true;
    }
    g_variant_iter_free(it);
    g_variant_unref(caps);
    // caps_known_ is set before the queue is flushed, so each notify goes straight to Notify.
    self->caps_known_ = true;
    for (Waiting& w : waiting) self->notify(w.notice, w.texts, std::move(w.shown));
  }

  static void on_notified(GObject* source, GAsyncResult* res, gpointer data) {
    // The unique_ptr frees Pending on every return path.
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    GError* err = nullptr;
    GVariant* r = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), res, &err);
    if (!r) {
      if (g_error_matches(err, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        g_error_free(err);
        return;  // the notifier is gone
      }
      // The server went away or refused: ask for its capabilities again next time.
      p->self->caps_known_ = false;
      p->self->report("notification service", err);
      p->shown(std::nullopt);
      return;
    }
    guint32 id = 0;
    g_variant_get(r, "(u)", &id);
    g_variant_unref(r);
    // A success re-arms the failure log.
    p->self->reported_ = false;
    p->shown(id);
  }

  static void on_signal(GDBusProxy*, const char*, const char* signal, GVariant* params,
                        gpointer data) {
    auto* self = static_cast<DbusNotifier*>(data);
    std::string_view name = signal;
    // The type checks keep g_variant_get from reading signals of an unexpected shape.
    if (name == "ActionInvoked" && g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) {
      guint32 id = 0;
      const char* key = nullptr;
      g_variant_get(params, "(u&s)", &id, &key);
      std::string action = key;
      if (action == "default") action = "open";
      if (self->on_action_) self->on_action_(id, action);
    } else if (name == "NotificationClosed" &&
               g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) {
      guint32 id = 0, reason = 0;
      g_variant_get(params, "(uu)", &id, &reason);
      // Only the id is passed on; the close reason is read and dropped.
      if (self->on_closed_) self->on_closed_(id);
    }
  }

  LogSink log_;
  GCancellable* cancel_;
  GDBusProxy* proxy_ = nullptr;
  bool caps_known_ = false;
  bool markup_ = false;
  bool reported_ = false;
  bool asking_ = false;
  std::vector<Waiting> waiting_;
  ActionFn on_action_;
  ClosedFn on_closed_;
};

}  // namespace

std::unique_ptr<Notifier> make_dbus_notifier(LogSink log) {
  return std::make_unique<DbusNotifier>(std::move(log));
}

}  // namespace kova
