// Live pick-up of note files that other programs create, change, move or delete.
//
// GIO file monitors (inotify underneath) watch the four scope folders on the thread-default
// main context. Every event that names a note file marks the file; after a quiet period with
// no further event (at most `max_wait` after the first one, so a steady stream still reports)
// each marked file is compared with what the store last read or wrote (is_own_state): the
// store's own writes, moves and deletes fall away, and what is left is reported once, with
// the scopes it touched. A git checkout of many files is one report. The watch only stats
// files: the pages' listing that the report leads to reads them once (and reports the ones
// that are no notes, store_commands.h).
//
// Temporary and backup files of the store and of editors (x.md.tmp, x.md.bak, .x.md.swp,
// x.md~, #x.md#, .#x.md) are not notes and raise nothing. A scope folder removed and made (or
// moved in) again is watched again, and its scope reported, through a monitor on the notes
// folder itself.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "native/app/events.h"

namespace kova {

// A file name the watcher treats as a note: "<something>.md", not hidden, not an editor's lock.
bool is_watched_note_name(std::string_view name);

class NotesWatch {
 public:
  struct Options {
    std::chrono::milliseconds quiet{250};
    std::chrono::milliseconds max_wait{1000};
  };
  using Changed = std::function<void(const std::vector<std::string>& scopes)>;

  NotesWatch(Changed on_changed, Options options);
  ~NotesWatch();
  NotesWatch(const NotesWatch&) = delete;
  NotesWatch& operator=(const NotesWatch&) = delete;

  // Creates the scope folders when missing and starts a monitor on each. Fails with the
  // first folder that cannot be watched (the monitors started stay).
  std::expected<void, std::string> start();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The watcher wired to the event bus: "notes-changed" { source "disk", scopes }.
std::unique_ptr<NotesWatch> start_notes_watch(EventBus& bus,
                                              NotesWatch::Options options = NotesWatch::Options{});

}  // namespace kova
