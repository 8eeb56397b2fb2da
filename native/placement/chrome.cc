/*
 * Applies and reads window chrome on the main thread, sets always-on-top, and keeps the glass
 * background in step with the placement flags. Each closure first checks that the window still
 * exists, so a window that has gone turns the call into a no-op. configure_ns_window_inner alone
 * honours the guard and clears restorable state. reassert_window_chrome reapplies the rest without
 * either. sync_tevra_glass compares the wanted glass with the APPLIED flags and dispatches only on
 * a difference.
 */
#include <nlohmann/json.hpp>

#include "native/placement/flags.h"
#include "native/placement/placement.h"

namespace kova {

// --- chrome and style ----------------------------------------------------------------------

void Placement::configure_ns_window_inner(WindowLabel w, int64_t level, bool bypass_guard) {
  // While the guard is active and not bypassed, nothing is applied; only the guard's drift-pending
  // callback, when set, is called.
  if (!bypass_guard && guard_active()) {
    if (guard_.set_drift_pending) guard_.set_drift_pending();
    return;
  }
  post_to_main(main_, [this, w, level] {
    if (!ws_.has_window(w)) return;
    ws_.set_level(w, level);
    ws_.set_hides_on_deactivate(w, false);
    ws_.set_movable(w, false);
    ws_.set_restorable(w, false);
    ws_.invalidate_restorable_state(w);
    ws_.set_collection_behavior(w, kHealthyCollectionBehavior);
    ws_.set_sharing_type(w, kHealthySharingType);
  });
}

// The same chrome as configure_ns_window_inner minus the restorable settings, and with no guard
// check, so it runs even while the guard is active.
void Placement::reassert_window_chrome(WindowLabel w, int64_t level) {
  post_to_main(main_, [this, w, level] {
    if (!ws_.has_window(w)) return;
    ws_.set_level(w, level);
    ws_.set_hides_on_deactivate(w, false);
    ws_.set_movable(w, false);
    ws_.set_collection_behavior(w, kHealthyCollectionBehavior);
    ws_.set_sharing_type(w, kHealthySharingType);
  });
}

// A failed dispatch and a missing window both come back as nullopt, so callers cannot tell them
// apart.
std::optional<WindowChrome> Placement::read_window_chrome(WindowLabel w) {
  auto r = dispatch_to_main(main_, [this, w]() -> std::optional<WindowChrome> {
    if (!ws_.has_window(w)) return std::nullopt;
    return ws_.chrome(w);
  });
  if (!r) return std::nullopt;
  return *r;
}

void Placement::set_always_on_top(WindowLabel w, bool on) {
  // Always queued, so it lands after the chrome change of the same command.
  main_.post([this, w, on] {
    if (ws_.has_window(w)) (void)ws_.set_always_on_top(w, on);
  });
}

// Example: glass on, strip collapsed, pair expanded gives want_sticky false and want_ws true. When
// both already match the applied flags, the main thread is not touched.
ShellResult<void> Placement::sync_tevra_glass() {
  const bool glass = TEVRA_STYLE_GLASS.load();
  const bool want_sticky = glass && !STICKY_COLLAPSED.load();
  const bool want_ws = glass && PAIR_EXPANDED.load();
  if (want_sticky == TEVRA_GLASS_APPLIED.load() && want_ws == TEVRA_GLASS_WS_APPLIED.load())
    return {};

  auto r = dispatch_to_main(main_, [this, want_sticky, want_ws] {
    bool ok = true;
    // On a failed apply the flag stays false, so the next sync retries. Removal ignores the result
    // and always clears the flag.
    auto sync_one = [&](WindowLabel w, bool want, std::atomic<bool>& applied) {
      if (!ws_.has_window(w) || want == applied.load()) return;
      if (want) {
        auto done = ws_.set_glass(w, true);
        if (done) {
          applied = true;
        } else {
          health_line("[tevra] glass apply failed: " + nlohmann::json(done.error()).dump());
          ok = false;
        }
      } else {
        (void)ws_.set_glass(w, false);
        applied = false;
      }
    };
    sync_one(WindowLabel::Sticky, want_sticky, TEVRA_GLASS_APPLIED);
    sync_one(WindowLabel::Workspace, want_ws, TEVRA_GLASS_WS_APPLIED);
    return ok;
  });
  // A dispatch failure and a glass failure on either window give different errors.
  if (!r) return std::unexpected("glass dispatch failed: " + std::string(main_err_name(r.error())));
  if (!*r) return std::unexpected("glass apply failed");
  return {};
}

}  // namespace kova
