/*
 * Implements FolderWatch on GIO. add() creates one directory monitor per key, and its "changed"
 * signal lands in on_changed. on_changed maps the GIO event type to a Change and passes each path
 * to on_event_. Coalescing is separate: note() re-arms a GLib timeout for the quiet period, and
 * on_quiet calls on_burst_ once and clears timer_. stop(), also run by the destructor, removes the
 * timer and every monitor.
 */
#include "native/base/folder_watch.h"

#include <utility>

namespace kova {

FolderWatch::FolderWatch(Options options, OnEvent on_event, std::function<void()> on_burst)
    : options_(options), on_event_(std::move(on_event)), on_burst_(std::move(on_burst)) {}

FolderWatch::~FolderWatch() { stop(); }

// Handlers are disconnected before the cancel, so the cancelled monitor sends nothing more to this
// object; the unref releases the reference g_file_monitor_directory returned.
void FolderWatch::drop(GFileMonitor* m) {
  g_signal_handlers_disconnect_by_data(m, this);
  g_file_monitor_cancel(m);
  g_object_unref(m);
}

std::expected<void, std::string> FolderWatch::add(const std::string& key,
                                                  const std::filesystem::path& dir) {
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
  g_signal_connect(monitor, "changed", G_CALLBACK(&FolderWatch::on_changed), this);
  // The old monitor under the same key is dropped only after the new one is set up, so a failed
  // add leaves the previous watch in place.
  for (auto it = monitors_.begin(); it != monitors_.end(); ++it) {
    if (it->key == key) {
      drop(it->monitor);
      monitors_.erase(it);
      break;
    }
  }
  monitors_.push_back({key, monitor});
  return {};
}

void FolderWatch::remove_all() {
  for (const Monitor& m : monitors_) drop(m.monitor);
  monitors_.clear();
}

void FolderWatch::stop() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  remove_all();
}

void FolderWatch::note() {
  const gint64 now = g_get_monotonic_time();
  if (timer_) {
    // A steady stream of events still reports once max_wait has passed.
    if (options_.max_wait && now - first_us_ >= options_.max_wait->count() * 1000) return;
    g_source_remove(timer_);
  } else {
    first_us_ = now;
  }
  timer_ = g_timeout_add(static_cast<guint>(options_.quiet.count()), &FolderWatch::on_quiet, this);
}

gboolean FolderWatch::on_quiet(gpointer data) {
  auto* self = static_cast<FolderWatch*>(data);
  // Cleared before the callback, so a note() made from on_burst_ starts a new burst rather than
  // removing this source; G_SOURCE_REMOVE makes each timeout fire once.
  self->timer_ = 0;
  if (self->on_burst_) self->on_burst_();
  return G_SOURCE_REMOVE;
}

void FolderWatch::on_changed(GFileMonitor* monitor, GFile* file, GFile* other,
                             GFileMonitorEvent type, gpointer data) {
  auto* self = static_cast<FolderWatch*>(data);
  std::string key;
  // The key is found by monitor pointer; a monitor not in the list leaves it empty.
  for (const Monitor& m : self->monitors_) {
    if (m.monitor == monitor) key = m.key;
  }
  auto pass = [&](GFile* f, Change change) {
    if (!f || !self->on_event_) return;
    gchar* path = g_file_get_path(f);
    // g_file_get_path returns null for a file with no local path; such events are skipped.
    if (!path) return;
    const std::filesystem::path p(path);
    g_free(path);
    self->on_event_(key, p, change);
  };
  switch (type) {
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
      pass(file, Change::Came);
      break;
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
      pass(file, Change::Gone);
      break;
    // With G_FILE_MONITOR_WATCH_MOVES, a rename inside the folder arrives as one event carrying
    // both names.
    case G_FILE_MONITOR_EVENT_RENAMED:
      pass(file, Change::Gone);
      pass(other, Change::Came);
      break;
    case G_FILE_MONITOR_EVENT_CHANGED:
      pass(file, Change::Written);
      break;
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
      pass(file, Change::WriteDone);
      break;
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
      pass(file, Change::Attributes);
      break;
    default:
      break;
  }
}

}  // namespace kova
