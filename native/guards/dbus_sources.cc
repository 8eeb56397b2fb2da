/*
 * Watches logind on the system bus and screen savers on the session bus, and turns their signals
 * into PowerEvents for a sink. The constructor opens one new connection per bus and subscribes to
 * signals filtered by each service's well-known name. It records every subscription so the
 * destructor can unsubscribe before closing and releasing the connections. Static GDBus callbacks
 * get the object as user data, check the argument type and forward through emit or the shutdown
 * callback. A missing bus, service or session is logged, and the other observers still start.
 */
#include "native/guards/dbus_sources.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace kova {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManagerIface = "org.freedesktop.login1.Manager";
constexpr const char* kSessionIface = "org.freedesktop.login1.Session";
// Bounds each synchronous bus call made during construction to one second.
constexpr int kCallTimeoutMs = 1000;

struct ScreenSaverName {
  const char* name;
  const char* iface;
};
// The freedesktop name (most desktops) and the one GNOME-based desktops own.
constexpr ScreenSaverName kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "org.gnome.ScreenSaver"},
};

// Takes ownership of err and frees it; a null err gives a fixed text.
std::string take_error(GError* err) {
  std::string s = err ? err->message : "unknown error";
  if (err) g_error_free(err);
  return s;
}

// A private connection to the bus of `type`, or the reason there is none.
GDBusConnection* connect_bus(GBusType type, std::string* why) {
  // Resolves the address separately so that a failure can be reported as text;
  // g_dbus_connection_new_for_address_sync makes a new connection rather than the shared one, so
  // the destructor's close affects only this object.
  GError* err = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(type, nullptr, &err);
  if (!address) {
    *why = take_error(err);
    return nullptr;
  }
  // MESSAGE_BUS_CONNECTION makes GDBus register with the daemon and add match rules, which the
  // signal subscriptions rely on.
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* c =
      g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, &err);
  g_free(address);
  if (!c) *why = take_error(err);
  return c;
}

bool name_has_owner(GDBusConnection* c, const char* name) {
  GVariant* r = g_dbus_connection_call_sync(
      c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
      nullptr, nullptr);
  // A failed or timed-out call reads as not owned.
  if (!r) return false;
  gboolean owned = FALSE;
  g_variant_get(r, "(b)", &owned);
  g_variant_unref(r);
  return owned;
}

// The object path of this process's login session: by XDG_SESSION_ID, else by our pid.
std::optional<std::string> session_path(GDBusConnection* c) {
  const char* id = std::getenv("XDG_SESSION_ID");
  GVariant* r = nullptr;
  if (id && *id) {
    r = g_dbus_connection_call_sync(c, kLogind, kLogindPath, kManagerIface, "GetSession",
                                    g_variant_new("(s)", id), G_VARIANT_TYPE("(o)"),
                                    G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
  }
  // Falls back to the pid lookup both when XDG_SESSION_ID is unset or empty and when GetSession
  // fails.
  if (!r) {
    r = g_dbus_connection_call_sync(c, kLogind, kLogindPath, kManagerIface, "GetSessionByPID",
                                    g_variant_new("(u)", static_cast<guint32>(getpid())),
                                    G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                    nullptr, nullptr);
  }
  if (!r) return std::nullopt;
  const gchar* path = nullptr;
  // The &o format borrows the path from r, so it is copied before r is released.
  g_variant_get(r, "(&o)", &path);
  std::string out = path;
  g_variant_unref(r);
  return out;
}

class DbusPowerSource final : public PowerEventSource {
 public:
  DbusPowerSource(PowerEventSink sink, LogSink log, std::function<void()> on_shutdown)
      : sink_(std::move(sink)), log_(std::move(log)), on_shutdown_(std::move(on_shutdown)) {
    // The system bus comes first, then the session bus; each step logs its own failure and returns
    // without stopping the other.
    start_system();
    start_session();
  }

  ~DbusPowerSource() override {
    // Subscriptions are removed before the connections they belong to are closed and unreffed.
    for (auto& [conn, id] : subs_) g_dbus_connection_signal_unsubscribe(conn, id);
    for (GDBusConnection* c : {system_, session_}) {
      if (!c) continue;
      g_dbus_connection_close_sync(c, nullptr, nullptr);
      g_object_unref(c);
    }
  }

 private:
  void emit(PowerEvent e) {
    if (sink_) sink_(e);
  }

  void subscribe(GDBusConnection* c, const char* sender, const char* iface, const char* member,
                 const char* path, const char* arg0, GDBusSignalCallback cb) {
    // `this` is passed as user data with no destroy notify, which is why the destructor
    // unsubscribes every recorded id.
    guint id = g_dbus_connection_signal_subscribe(c, sender, iface, member, path, arg0,
                                                  G_DBUS_SIGNAL_FLAGS_NONE, cb, this, nullptr);
    // The connection is kept with the id because unsubscribing needs both.
    subs_.emplace_back(c, id);
  }

  void start_system() {
    std::string why;
    system_ = connect_bus(G_BUS_TYPE_SYSTEM, &why);
    if (!system_) {
      log_("[kova-power] system bus unavailable (" + why +
           "); sleep, lock and session not observed");
      return;
    }
    // Subscribe even when logind is not running yet: the bus routes its signals once it is.
    subscribe(system_, kLogind, kManagerIface, "PrepareForSleep", kLogindPath, nullptr,
              &DbusPowerSource::on_prepare_for_sleep);
    subscribe(system_, kLogind, kManagerIface, "PrepareForShutdown", kLogindPath, nullptr,
              &DbusPowerSource::on_prepare_for_shutdown);
    // Without logind no session can be looked up, so lock and activity observers are skipped; the
    // sleep and shutdown subscriptions above stay in place.
    if (!name_has_owner(system_, kLogind)) {
      log_(
          "[kova-power] org.freedesktop.login1 not on the system bus; sleep, lock and session not "
          "observed");
      return;
    }
    auto path = session_path(system_);
    if (!path) {
      log_("[kova-power] login session not found; lock and session activity not observed");
      // Sleep and shutdown observers work without a session, which this second line reports.
      log_("[kova-power] logind observers installed (sleep)");
      return;
    }
    // Lock and Unlock share one callback, which tells them apart by member name.
    subscribe(system_, kLogind, kSessionIface, "Lock", path->c_str(), nullptr,
              &DbusPowerSource::on_session_lock);
    subscribe(system_, kLogind, kSessionIface, "Unlock", path->c_str(), nullptr,
              &DbusPowerSource::on_session_lock);
    // arg0 limits PropertiesChanged to changes of the Session interface on this session's path.
    subscribe(system_, kLogind, "org.freedesktop.DBus.Properties", "PropertiesChanged",
              path->c_str(), kSessionIface, &DbusPowerSource::on_session_properties);
    log_("[kova-power] logind observers installed (sleep, session " + *path + ")");
  }

  void start_session() {
    std::string why;
    session_ = connect_bus(G_BUS_TYPE_SESSION, &why);
    if (!session_) {
      log_("[kova-power] session bus unavailable (" + why + "); screen saver not observed");
      return;
    }
    bool any = false;
    for (const auto& s : kScreenSavers) {
      // Both names are subscribed whether or not they are owned, so a screen saver that starts
      // later is still heard; `any` only picks the log line.
      subscribe(session_, s.name, s.iface, "ActiveChanged", nullptr, nullptr,
                &DbusPowerSource::on_screensaver_active);
      // Once one name is found owned, || skips the remaining NameHasOwner calls.
      any = any || name_has_owner(session_, s.name);
    }
    if (!any) {
      log_(
          "[kova-power] no screen saver on the session bus; ActiveChanged observed once one "
          "starts");
      return;
    }
    log_("[kova-power] screen-saver observers installed");
  }

  static DbusPowerSource* self(gpointer p) { return static_cast<DbusPowerSource*>(p); }

  static void on_prepare_for_sleep(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar*, GVariant* params, gpointer user) {
    // Signals with unexpected arguments are dropped rather than read with the wrong format.
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
    gboolean sleeping = FALSE;
    g_variant_get(params, "(b)", &sleeping);
    self(user)->emit(sleeping ? PowerEvent::ScreensSleep : PowerEvent::ScreensWake);
  }

  static void on_prepare_for_shutdown(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar*, GVariant* params, gpointer user) {
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
    gboolean going = FALSE;
    g_variant_get(params, "(b)", &going);
    // PrepareForShutdown(false), a cancelled shutdown, is ignored, and the callback may be empty.
    if (going && self(user)->on_shutdown_) self(user)->on_shutdown_();
  }

  static void on_session_lock(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar* member, GVariant*, gpointer user) {
    // Any member other than Lock gives ScreenUnlocked, which with the two subscriptions above
    // means Unlock.
    self(user)->emit(g_strcmp0(member, "Lock") == 0 ? PowerEvent::ScreenLocked
                                                    : PowerEvent::ScreenUnlocked);
  }

  static void on_session_properties(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar*, GVariant* params, gpointer user) {
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    // Child 1 is the dictionary of changed values; the invalidated names in child 2 are not read,
    // so an Active that is only invalidated emits nothing.
    GVariant* changed = g_variant_get_child_value(params, 1);
    gboolean active = FALSE;
    // A change that does not include Active, such as one touching only other session properties,
    // emits nothing.
    if (g_variant_lookup(changed, "Active", "b", &active)) {
      self(user)->emit(active ? PowerEvent::SessionBecomeActive : PowerEvent::SessionResignActive);
    }
    g_variant_unref(changed);
  }

  static void on_screensaver_active(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar*, GVariant* params, gpointer user) {
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
    gboolean on = FALSE;
    g_variant_get(params, "(b)", &on);
    self(user)->emit(on ? PowerEvent::ScreenLocked : PowerEvent::ScreenUnlocked);
  }

  PowerEventSink sink_;
  LogSink log_;
  std::function<void()> on_shutdown_;
  // Null when the bus could not be reached; the destructor skips null connections.
  GDBusConnection* system_ = nullptr;
  GDBusConnection* session_ = nullptr;
  // One entry per subscribe call, on either connection.
  std::vector<std::pair<GDBusConnection*, guint>> subs_;
};

}  // namespace

std::unique_ptr<PowerEventSource> start_dbus_power_source(PowerEventSink sink, LogSink log,
                                                          std::function<void()> on_shutdown) {
  // An empty log falls back to stderr, so every log_ call in the constructor has a target.
  if (!log) log = log_to_stderr;
  return std::make_unique<DbusPowerSource>(std::move(sink), std::move(log), std::move(on_shutdown));
}

}  // namespace kova
