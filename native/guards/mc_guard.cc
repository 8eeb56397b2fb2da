/*
 * Holds the desktop-switch guard's state: a shared deadline and a drift flag, both atomics, plus a
 * replaceable clock and log writer kept behind one mutex. Triggers push the deadline forward
 * through a compare-and-swap loop that never moves it back, and mc_guard_active compares the clock
 * with that deadline. take_drift_pending_if_clear hands the drift flag out at most once, and only
 * after the deadline has passed. The environment switches are read again on each call, so changing
 * one takes effect on the next call.
 */
#include "native/guards/mc_guard.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>

namespace kova::mc_guard {

std::atomic<int64_t> MC_GUARD_UNTIL{0};
std::atomic<bool> MC_DRIFT_PENDING{false};

namespace {

std::mutex hooks_mu;
EpochClock clock_hook;
LogSink log_hook;

// The hook is read under the mutex so that a concurrent set_clock cannot tear the std::function
// while it is being copied or called.
int64_t now_ms() {
  std::lock_guard lock(hooks_mu);
  return clock_hook ? clock_hook() : system_epoch_ms();
}

// The sink is copied under the lock and called outside it, so the mutex is not held while the sink
// runs.
void log_line(std::string_view line) {
  LogSink sink;
  {
    std::lock_guard lock(hooks_mu);
    sink = log_hook;
  }
  if (sink) {
    sink(line);
  } else {
    log_to_stderr(line);
  }
}

bool env_is_one(const char* name) {
  const char* v = std::getenv(name);
  return v && std::string_view(v) == "1";
}

}  // namespace

// Examples: "+1500" gives 1500; "+-5" and "+" give the default; "15x" stops early and " 15" fails
// to parse, so both give 800; "0" and "-5" fall below 1; a value too large for int64 makes
// from_chars report an error, which also gives 800.
int64_t parse_guard_window(std::optional<std::string_view> text) {
  if (!text || text->empty()) return kDefaultWindowMs;
  std::string_view s = *text;
  // from_chars takes a leading '-' but not '+'.
  if (s.front() == '+') {
    s.remove_prefix(1);
    if (s.empty() || s.front() == '-') return kDefaultWindowMs;
  }
  int64_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || v < 1) return kDefaultWindowMs;
  return v;
}

bool guard_disabled() { return env_is_one("KOVA_DISABLE_MC_GUARD"); }

int64_t guard_window_ms() {
  const char* v = std::getenv("KOVA_MC_GUARD_MS");
  return parse_guard_window(v ? std::optional<std::string_view>(v) : std::nullopt);
}

void mc_guard_extend(int64_t ms) {
  if (guard_disabled()) return;
  int64_t now = now_ms();
  // A negative window adds nothing. The sum saturates at INT64_MAX: with now = 5,000,000 and add =
  // INT64_MAX the check is true, so the end is INT64_MAX and not a wrapped value in the past.
  int64_t add = ms < 0 ? 0 : ms;
  int64_t until = now > std::numeric_limits<int64_t>::max() - add
                      ? std::numeric_limits<int64_t>::max()
                      : now + add;
  // A failed compare_exchange_weak reloads `old`, so the loop stops as soon as another thread has
  // stored an end at or after ours.
  int64_t old = MC_GUARD_UNTIL.load();
  // Only ever extend: a concurrent, later end wins.
  do {
    if (until <= old) return;
  } while (!MC_GUARD_UNTIL.compare_exchange_weak(old, until));
  // `now >= old` means the guard had already ended before this call, so ON is logged only when the
  // guard switches on and not when an active guard is extended.
  if (env_is_one("KOVA_MC_GUARD_LOG") && now >= old) {
    log_line("[kova-mc] guard ON (+" + std::to_string(ms) + "ms)");
  }
}

bool mc_guard_active() {
  if (guard_disabled()) return false;
  return now_ms() < MC_GUARD_UNTIL.load();
}

// The active check comes first, so a flag set during the guard survives until the guard ends.
// exchange makes taking the flag atomic: of several callers, only one gets true. When the guard is
// disabled, mc_guard_active is false, so the flag is taken at once.
bool take_drift_pending_if_clear() {
  if (mc_guard_active()) return false;
  if (!MC_DRIFT_PENDING.exchange(false)) return false;
  if (env_is_one("KOVA_MC_GUARD_LOG")) log_line("[kova-mc] guard OFF → drift catch-up");
  return true;
}

void mark_drift_pending() { MC_DRIFT_PENDING.store(true); }

void set_clock(EpochClock clock) {
  std::lock_guard lock(hooks_mu);
  clock_hook = std::move(clock);
}

void set_log_sink(LogSink sink) {
  std::lock_guard lock(hooks_mu);
  log_hook = std::move(sink);
}

}  // namespace kova::mc_guard
