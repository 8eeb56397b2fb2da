// The desktop-switch guard: while the window manager rearranges windows (a desktop switch, a
// change of the active window), chrome changes are deferred instead of fighting it, and caught
// up by the polling task once the guard window has passed.
//
//   inactive ──trigger──► active ──(now ≥ until)──► inactive
//                 ▲  each trigger extends `until` to now + window (never shortens it)
//   a guarded chrome change while active sets the drift flag; the first polling tick after the
//   guard ends takes the flag and starts the catch-up.
//
// Environment switches, re-read on every use:
//   KOVA_MC_GUARD_MS       guard window in ms (missing, unparsable or below 1 -> 800)
//   KOVA_DISABLE_MC_GUARD  exactly "1" turns the guard off everywhere
//   KOVA_MC_GUARD_LOG      exactly "1" turns on the guard's ON/OFF lines
//
// All values are plain atomics; every function may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "native/guards/power.h"

namespace kova::mc_guard {

inline constexpr int64_t kDefaultWindowMs = 800;

// Epoch ms before which the guard is active.
extern std::atomic<int64_t> MC_GUARD_UNTIL;
// A guarded chrome change was skipped and must be caught up.
extern std::atomic<bool> MC_DRIFT_PENDING;

// Parses a KOVA_MC_GUARD_MS value: a decimal integer with an optional sign.
int64_t parse_guard_window(std::optional<std::string_view> text);

bool guard_disabled();      // KOVA_DISABLE_MC_GUARD is "1"
int64_t guard_window_ms();  // from KOVA_MC_GUARD_MS

void mc_guard_extend(int64_t ms);
bool mc_guard_active();
bool take_drift_pending_if_clear();

// Called by guarded chrome changes that were skipped while the guard was active.
void mark_drift_pending();

// The clock and the log line writer used by the functions above (tests replace them; pass
// nullptr to restore the system clock / standard error).
void set_clock(EpochClock clock);
void set_log_sink(LogSink sink);

// Called for every observed trigger (desktop switch, active-window change).
inline void on_guard_trigger() { mc_guard_extend(guard_window_ms()); }

}  // namespace kova::mc_guard
