// Quitting without losing an edit: the tray's quit item, SIGTERM, SIGINT and the end of the
// session all come here. The pages are told "app-will-quit" and get up to two seconds to
// finish their pending saves and confirm (quit_flush_done); then the main loop is ended.
//
// Main thread only, on a GLib main loop. The object must outlive the main loop's run.
#pragma once

#include <chrono>
#include <functional>

#include "native/app/page_link.h"

namespace kova {

class QuitSequence {
 public:
  static constexpr std::chrono::milliseconds kFlushWait{2000};

  // `end_loop` ends the main loop; it is called once.
  QuitSequence(Bridge& bridge, std::function<void()> end_loop);
  ~QuitSequence();
  QuitSequence(const QuitSequence&) = delete;
  QuitSequence& operator=(const QuitSequence&) = delete;

  // Starts the quit; `why` names the cause in the log. Later calls do nothing.
  void start(const char* why);

 private:
  void finish();
  Bridge& bridge_;
  std::function<void()> end_loop_;
  unsigned timer_ = 0;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace kova
