/*
 * Turns touchpad scroll reports into at most one "left" or "right" emission per gesture.
 * handle_swipe_event drops imprecise and momentum events and resets its totals when a began phase
 * arrives or after more than 180 ms without events. It then adds deltas in hundredths of a point
 * and fires once when horizontal travel reaches 120 points and is more than three times the
 * vertical travel. The global entry point decides at each began phase whether the gesture is
 * blocked. ScrollPhaser creates began phases for reports that have none, and cursor_over_other_app
 * performs the hit test behind that blocking decision.
 */
#include "native/swipe/swipe.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "native/base/text.h"

namespace kova {

namespace {

bool env_text_set(const char* name) {
  const char* v = std::getenv(name);
  return v && text::is_valid_utf8(v);
}

std::string one_decimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

bool swipe_log_enabled() {
  return env_text_set("TEVRA_SYNC_LOG") || env_text_set("KOVA_SWIPE_DEBUG");
}

void swipe_log(std::string_view line) {
  // The environment is read again for every line, so logging can be switched on or off at run
  // time.
  if (!swipe_log_enabled()) return;
  log_to_stderr("[kova-swipe] " + std::string(line));
}

SwipeRecognizer::SwipeRecognizer(EpochClock clock, Emit emit,
                                 std::function<void(std::string_view)> log)
    : clock_(std::move(clock)), emit_(std::move(emit)), log_(std::move(log)) {}

void SwipeRecognizer::log(std::string_view line) {
  // An injected logger gets the line without the "[kova-swipe] " tag; only swipe_log adds it.
  if (log_) {
    log_(line);
  } else {
    swipe_log(line);
  }
}

void SwipeRecognizer::handle_global_event(const ScrollEvent& ev,
                                          const std::function<bool()>& over_other_app) {
  // The blocked value only changes on began events, and events in between reuse it. Without a
  // callback, the gesture is never blocked.
  if (ev.phase & kPhaseBegan) global_blocked_.store(over_other_app ? over_other_app() : false);
  if (!global_blocked_.load()) handle_swipe_event(ev);
}

void SwipeRecognizer::handle_swipe_event(const ScrollEvent& ev) {
  // fetch_add returns the earlier count, so n runs from 0 to 3 and the first four raw events are
  // logged as raw#1 to raw#4.
  uint64_t n = raw_count_.fetch_add(1);
  if (n <= 3) {
    log("raw#" + std::to_string(n + 1) + " precise=" + (ev.precise ? "true" : "false") +
        " dx=" + one_decimal(ev.dx) + " dy=" + one_decimal(ev.dy) +
        " phase=" + std::to_string(ev.phase) + " mom=" + std::to_string(ev.momentum_phase));
  }
  // Mouse-wheel and momentum events are still counted and logged above, but they never move the
  // totals.
  if (!ev.precise || ev.momentum_phase != 0) return;

  int64_t now_signed = clock_();
  // A negative clock reading is clamped to 0. If the clock goes backwards, the gap is 0 rather
  // than wrapping around.
  uint64_t now = now_signed < 0 ? 0 : static_cast<uint64_t>(now_signed);
  uint64_t last = last_event_ms_.exchange(now);
  uint64_t gap = now >= last ? now - last : 0;

  // For example, an event 200 ms after the previous one starts a new gesture even without a began
  // phase. The first event after start-up sees last = 0, so its gap is large.
  if ((ev.phase & kPhaseBegan) || gap > 180) {
    bool fired_was = fired_.exchange(false);
    acc_x_.store(0);
    acc_y_.store(0);
    log("BEGIN phase=" + std::to_string(ev.phase) + " gap=" + std::to_string(gap) +
        " firedWas=" + (fired_was ? "true" : "false"));
  }
  if (ev.phase & (kPhaseEnded | kPhaseCancelled)) {
    acc_x_.store(0);
    acc_y_.store(0);
    fired_.store(false);
    log("END phase=" + std::to_string(ev.phase));
    return;
  }
  if (fired_.load()) return;

  // fetch_add returns the old total, so the delta is added again to get the new total. Deltas are
  // truncated toward zero: a dx of 1.239 adds 123.
  int64_t ax = acc_x_.fetch_add(static_cast<int64_t>(std::trunc(ev.dx * 100))) +
               static_cast<int64_t>(std::trunc(ev.dx * 100));
  int64_t ay = acc_y_.fetch_add(static_cast<int64_t>(std::trunc(ev.dy * 100))) +
               static_cast<int64_t>(std::trunc(ev.dy * 100));
  int64_t abs_x = ax < 0 ? -ax : ax;
  int64_t abs_y = ay < 0 ? -ay : ay;
  // 12000 hundredths is 120 points. For ax = 12500, ay = 4000 gives 12000 < 12500, which passes,
  // while ay = 4200 gives 12600, which is rejected.
  if (abs_x < 12000 || 3 * abs_y >= abs_x) return;

  // Only the first event past the threshold fires, even if both monitors race here.
  if (fired_.exchange(true)) return;
  std::string dir = ax > 0 ? "right" : "left";
  log("FIRE dir=" + dir + " ax=" + std::to_string(ax) + " ay=" + std::to_string(ay) +
      " phase=" + std::to_string(ev.phase));
  // With an empty emit_, the swipe is only logged.
  if (emit_) emit_(dir);
}

ScrollEvent ScrollPhaser::to_event(const ScrollDevice& device, double dx, double dy,
                                   uint64_t now_ms) {
  ScrollEvent ev;
  ev.precise = device.touchpad;
  ev.dx = device.natural ? -dx : dx;
  ev.dy = device.natural ? -dy : dy;
  ev.phase = kPhaseChanged;
  if (device.touchpad) {
    // A touchpad report starts a gesture when there is no earlier report, when the clock went
    // backwards, or after a gap of more than 180 ms. Mouse reports never update last_ms_.
    if (!last_ms_ || now_ms < *last_ms_ || now_ms - *last_ms_ > 180) ev.phase = kPhaseBegan;
    last_ms_ = now_ms;
  }
  return ev;
}

bool cursor_over_other_app(double cx, double cy, double primary_height,
                           std::span<const StackedWindow> front_to_back, int64_t own_pid) {
  if (primary_height == 0) return false;
  // Converts bottom-left y to top-left y: a height of 1080 with cy = 80 gives ty = 1000.
  double ty = primary_height - cy;
  for (const StackedWindow& w : front_to_back) {
    // Skips windows on other layers, windows with an unknown owner, and this process's own
    // windows.
    if (w.layer != 0 || w.pid < 0 || w.pid == own_pid) continue;
    if (!w.x || !w.y || !w.w || !w.h) continue;
    // Edges count as inside. The first qualifying window that contains the point answers true.
    if (*w.x <= cx && cx <= *w.x + *w.w && *w.y <= ty && ty <= *w.y + *w.h) return true;
  }
  return false;
}

}  // namespace kova
