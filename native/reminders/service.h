// The reminder service: keeps the schedule of the notes on disk (strip and board) and shows a
// desktop notification at each moment.
//
//   start() ─┐                      ┌─> notices shown, `handled` = now
//   notes    ├─> tick: read notes ──┤
//   changed ─┘   plan (schedule.h)  └─> one timer for the next moment (or a snooze)
//   timer ───┘
//
// There is one timer, for the next moment only, so nothing wakes while nothing is due. It
// counts wall-clock time (a timerfd on CLOCK_REALTIME): after a sleep or a clock change it fires
// at once and the tick reminds of what fell due meanwhile (at most 12 hours back, grouped when
// more than three). A change of the notes re-plans; a moment that an edit puts into the past is
// not reminded of.
//
// Actions on a notice: "open" calls `open` with the note (an empty id for a group); "done"
// marks the task done through the store, then calls `marked_done`; "snooze" shows it again
// after the snooze time, also after a restart (a snooze that fell due while KOVA was not
// running shows at the next start).
//
// Threads: create, use and destroy on one thread whose default GLib main context runs; every
// callback runs there.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "native/base/json_fwd.h"
#include "native/base/log.h"
#include "native/reminders/notifier.h"
#include "native/reminders/prefs.h"

namespace kova {

struct ReminderServiceOptions {
  std::filesystem::path state_file = reminder_state_path();
  // Wall-clock seconds since 1970. Tests shift it; the timer keeps the same distance to the
  // real clock.
  std::function<int64_t()> now_sec;
  int snooze_sec = 10 * 60;
  std::function<void(const Moment&)> open;
  std::function<void(const Moment&)> marked_done;
  LogSink log = log_to_stderr;
  std::unique_ptr<Notifier> notifier;  // default: the session bus
};

class ReminderService {
 public:
  explicit ReminderService(ReminderServiceOptions options);
  ~ReminderService();  // stops the timer and keeps `handled` on disk
  ReminderService(const ReminderService&) = delete;
  ReminderService& operator=(const ReminderService&) = delete;

  // Reads the kept state, reminds of what was missed, arms the timer.
  void start();
  // The notes changed on disk: re-plans shortly after (several changes in a row re-plan once).
  void notes_changed();
  // `set_reminder_prefs`: takes, keeps and applies the preferences (prefs.h for the form).
  std::expected<void, std::string> set_prefs(const Json& args);

  const ReminderState& state() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kova
