// A coalescing folder watch: GIO directory monitors (inotify underneath) on the thread-default
// main context, whose events are handed to the owner one path at a time; the owner counts
// the ones that matter (note()), and once a quiet period passes with no further counted event
// the watch reports the burst once. With a longest wait, a steady stream still reports that
// long after its first event.
//
// Used by the live pick-up of note files and by the calendar mirror. Main thread only.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kova {

class FolderWatch {
 public:
  // What happened to a path in a watched folder. A rename inside the folder is the old name
  // gone and the new one come.
  enum class Change { Came, Gone, Written, WriteDone, Attributes };

  struct Options {
    std::chrono::milliseconds quiet{250};
    std::optional<std::chrono::milliseconds> max_wait;  // absent: every event waits anew
  };
  // `key` is the one the folder was added under.
  using OnEvent =
      std::function<void(const std::string& key, const std::filesystem::path& path, Change change)>;

  FolderWatch(Options options, OnEvent on_event, std::function<void()> on_burst);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Starts a monitor on `dir` under `key`, replacing one held under the same key (a folder
  // removed and made again, or moved away, whose old monitor would follow it). Fails with
  // "cannot watch <dir>: <reason>".
  std::expected<void, std::string> add(const std::string& key, const std::filesystem::path& dir);
  // Removes every monitor; a burst already counted still reports.
  void remove_all();
  bool empty() const { return monitors_.empty(); }
  // Removes every monitor and drops a burst not yet reported.
  void stop();

  // Counts an event: the burst reports after the quiet period from now.
  void note();

 private:
  struct Monitor {
    std::string key;
    GFileMonitor* monitor;
  };
  void drop(GFileMonitor* m);
  static void on_changed(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent type,
                         gpointer data);
  static gboolean on_quiet(gpointer data);

  Options options_;
  OnEvent on_event_;
  std::function<void()> on_burst_;
  std::vector<Monitor> monitors_;
  guint timer_ = 0;
  gint64 first_us_ = 0;
};

}  // namespace kova
