#include "native/app/notes_watch.h"

#include <gio/gio.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "native/store/store.h"

namespace kova {

namespace {

constexpr const char* kScopes[] = {"sticky", "workspace", "archive", "trash"};

}  // namespace

bool is_watched_note_name(std::string_view name) {
  if (name.size() <= 3 || !name.ends_with(".md")) return false;
  return name.front() != '.' && name.front() != '#';
}

struct NotesWatch::Impl {
  Changed on_changed;
  Options options;
  std::vector<GFileMonitor*> monitors;
  std::map<GFileMonitor*, std::string> scope_of;  // "" for the notes folder itself
  std::map<std::string, std::string> pending;     // path -> scope
  std::set<std::string> appeared;                 // scope folders made again since the last report
  guint timer = 0;
  gint64 first_pending_us = 0;

  ~Impl() {
    if (timer) g_source_remove(timer);
    for (GFileMonitor* m : monitors) drop(m);
  }

  void drop(GFileMonitor* m) {
    g_signal_handlers_disconnect_by_data(m, this);
    g_file_monitor_cancel(m);
    g_object_unref(m);
  }

  // Starts a monitor on `dir`; `scope` is "" for the notes folder, whose monitor only looks for
  // scope folders that appear. A scope's earlier monitor (of a folder since removed) is replaced.
  std::expected<void, std::string> watch(const std::filesystem::path& dir,
                                         const std::string& scope) {
    GFile* file = g_file_new_for_path(dir.c_str());
    GError* error = nullptr;
    GFileMonitor* monitor =
        g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
    g_object_unref(file);
    if (!monitor) {
      std::string why = error ? error->message : "unknown error";
      g_clear_error(&error);
      return std::unexpected("cannot watch " + dir.native() + ": " + why);
    }
    // inotify reports every write; the quiet period does the coalescing.
    g_file_monitor_set_rate_limit(monitor, 0);
    g_signal_connect(monitor, "changed", G_CALLBACK(&Impl::on_event), this);
    for (auto it = monitors.begin(); it != monitors.end(); ++it) {
      if (!scope.empty() && scope_of[*it] == scope) {
        scope_of.erase(*it);
        drop(*it);
        monitors.erase(it);
        break;
      }
    }
    monitors.push_back(monitor);
    scope_of[monitor] = scope;
    return {};
  }

  // A scope folder made again (or moved in) after the old one went: watch the new one, and
  // report the scope, whose notes are those of the new folder now.
  void scope_folder_appeared(GFile* file) {
    if (!file) return;
    gchar* base = g_file_get_basename(file);
    gchar* path = g_file_get_path(file);
    std::string name = base ? base : "", where = path ? path : "";
    g_free(base);
    g_free(path);
    for (const char* scope : kScopes) {
      if (name != scope || !std::filesystem::is_directory(where)) continue;
      if (auto st = watch(where, scope); !st) {
        std::fprintf(stderr, "[kova] live pick-up of %s is off: %s\n", scope, st.error().c_str());
      }
      appeared.insert(scope);
      arm();
    }
  }

  void mark(GFileMonitor* monitor, GFile* file) {
    if (!file) return;
    gchar* base = g_file_get_basename(file);
    bool note = base && is_watched_note_name(base);
    g_free(base);
    if (!note) return;
    gchar* path = g_file_get_path(file);
    if (!path) return;
    // Moves between scope folders report the file's new path through the other folder's
    // monitor; record the scope by the folder the path lies in.
    pending.insert_or_assign(path, scope_of[monitor]);
    g_free(path);
    arm();
  }

  void arm() {
    const gint64 now = g_get_monotonic_time();
    if (timer) {
      // A steady stream of events still reports once max_wait has passed.
      if (now - first_pending_us >= options.max_wait.count() * 1000) return;
      g_source_remove(timer);
    } else {
      first_pending_us = now;
    }
    timer = g_timeout_add(static_cast<guint>(options.quiet.count()), &Impl::on_quiet, this);
  }

  static gboolean on_quiet(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->timer = 0;
    self->settle();
    return G_SOURCE_REMOVE;
  }

  void settle() {
    std::set<std::string> scopes = std::move(appeared);
    appeared.clear();
    auto marked = std::move(pending);
    pending.clear();
    // Only a stat per file: the files are read once, by the listing the report leads to.
    for (const auto& [path, scope] : marked) {
      if (!scopes.contains(scope) && !is_own_state(path)) scopes.insert(scope);
    }
    if (!scopes.empty() && on_changed) on_changed({scopes.begin(), scopes.end()});
  }

  static void on_event(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent type,
                       gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->scope_of[monitor].empty()) {
      if (type == G_FILE_MONITOR_EVENT_CREATED || type == G_FILE_MONITOR_EVENT_MOVED_IN) {
        self->scope_folder_appeared(file);
      } else if (type == G_FILE_MONITOR_EVENT_RENAMED) {
        self->scope_folder_appeared(other);
      }
      return;
    }
    switch (type) {
      case G_FILE_MONITOR_EVENT_CHANGED:
      case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
      case G_FILE_MONITOR_EVENT_CREATED:
      case G_FILE_MONITOR_EVENT_DELETED:
      case G_FILE_MONITOR_EVENT_MOVED_IN:
      case G_FILE_MONITOR_EVENT_MOVED_OUT:
      case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
        self->mark(monitor, file);
        break;
      case G_FILE_MONITOR_EVENT_RENAMED:
        self->mark(monitor, file);
        self->mark(monitor, other);
        break;
      default:
        break;
    }
  }
};

NotesWatch::NotesWatch(Changed on_changed, Options options) : impl_(std::make_unique<Impl>()) {
  impl_->on_changed = std::move(on_changed);
  impl_->options = options;
}

NotesWatch::~NotesWatch() = default;

std::expected<void, std::string> NotesWatch::start() {
  if (auto st = ensure_dirs(); !st) return st;
  for (const char* scope : kScopes) {
    // The same resolved folder as the store's note paths, so the paths compare equal.
    auto probe = note_path_for(scope, "x");
    if (!probe) return std::unexpected(probe.error());
    if (auto st = impl_->watch(probe->parent_path(), scope); !st) return st;
    if (scope == std::string_view(kScopes[0])) {
      if (auto st = impl_->watch(probe->parent_path().parent_path(), ""); !st) return st;
    }
  }
  return {};
}

std::unique_ptr<NotesWatch> start_notes_watch(EventBus& bus, NotesWatch::Options options) {
  auto watch = std::make_unique<NotesWatch>(
      [&bus](const std::vector<std::string>& scopes) {
        Json list = Json::array();
        for (const std::string& s : scopes) list.push_back(s);
        (void)bus.emit("notes-changed", Json{{"source", "disk"}, {"scopes", list}});
      },
      options);
  if (auto st = watch->start(); !st) {
    std::fprintf(stderr, "[kova] live pick-up of outside edits is off: %s\n", st.error().c_str());
  }
  return watch;
}

}  // namespace kova
