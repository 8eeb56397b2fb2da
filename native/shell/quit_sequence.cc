/*
 * Runs the quit once. start hands finish to the bridge's begin_quit and, unless that already
 * finished, arms a kFlushWait timer. finish cancels any pending timer and ends the main loop at
 * most once. The timer only asks the bridge to give up and logs the pages that stayed silent.
 */
#include "native/shell/quit_sequence.h"

#include <glib.h>

#include <cstdio>

namespace kova {

QuitSequence::QuitSequence(Bridge& bridge, std::function<void()> end_loop)
    : bridge_(bridge), end_loop_(std::move(end_loop)) {}

QuitSequence::~QuitSequence() {
  // A timer still pending at destruction would otherwise fire with a dangling this.
  if (timer_) g_source_remove(timer_);
}

void QuitSequence::start(const char* why) {
  if (started_) return;
  started_ = true;
  std::fprintf(stderr, "[kova] quit (%s): waiting for the pages to save\n", why);
  bridge_.begin_quit([this] { finish(); });
  // begin_quit may call finish before returning; then no timer is needed.
  if (finished_) return;
  timer_ = g_timeout_add(
      static_cast<guint>(kFlushWait.count()),
      [](gpointer data) -> gboolean {
        auto* self = static_cast<QuitSequence*>(data);
        // Cleared because the source is removed by returning G_SOURCE_REMOVE, so neither finish
        // nor the destructor removes it again.
        self->timer_ = 0;
        std::string silent;
        for (const std::string& label : self->bridge_.give_up_quit()) silent += " " + label;
        if (!silent.empty()) {
          std::fprintf(stderr, "[kova] quit: no word from%s within %lld ms; quitting anyway\n",
                       silent.c_str(), static_cast<long long>(kFlushWait.count()));
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

void QuitSequence::finish() {
  if (finished_) return;
  finished_ = true;
  if (timer_) {
    g_source_remove(timer_);
    timer_ = 0;
  }
  std::fprintf(stderr, "[kova] quit: pages done\n");
  end_loop_();
}

}  // namespace kova
