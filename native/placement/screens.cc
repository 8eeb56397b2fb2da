/*
 * Placement's screen and cursor queries. The *_main_unchecked methods read ws_ directly and are
 * reached through dispatch_to_main or post_to_main. The dispatching methods turn a failed dispatch
 * into nullopt, an error or an empty list. Screen lists are cut to kMaxScreens.
 * ns_screen_frames_pts_safe keeps the last frames in cache_, guarded by cache_mu_, and reuses them
 * for three seconds and whenever a dispatch fails.
 */
#include <chrono>

#include "native/placement/placement.h"

namespace kova {

// --- screens -----------------------------------------------------------------------------

std::vector<ScreenPts> Placement::ns_screen_frames_pts_main_unchecked() {
  std::vector<ScreenPts> out;
  for (const ScreenPair& p : ws_.screens()) {
    // Screens past kMaxScreens are dropped in the order ws_ lists them.
    if (out.size() == kMaxScreens) break;
    out.push_back(p.frame);
  }
  return out;
}

std::vector<ScreenPair> Placement::ns_screens_full_visible_pts_main_unchecked() {
  std::vector<ScreenPair> all = ws_.screens();
  if (all.size() > kMaxScreens) all.resize(kMaxScreens);
  return all;
}

std::optional<ScreenPts> Placement::window_screen_frame_pts_main_unchecked(WindowLabel w) {
  if (!ws_.has_window(w)) return std::nullopt;
  return ws_.window_screen_frame(w);
}

std::optional<ScreenPts> Placement::window_screen_frame_pts(WindowLabel w) {
  // The expected result is flattened: a dispatch error and a window without a screen both become
  // nullopt.
  auto r = dispatch_to_main(main_, [this, w] { return window_screen_frame_pts_main_unchecked(w); });
  if (!r) return std::nullopt;
  return *r;
}

std::expected<std::vector<ScreenPair>, MainErr> Placement::screen_pairs() {
  return dispatch_to_main(main_, [this] { return ns_screens_full_visible_pts_main_unchecked(); });
}

std::optional<PointPts> Placement::cursor_pts() {
  auto r = dispatch_to_main(main_, [this] { return ws_.cursor(); });
  if (!r) return std::nullopt;
  return *r;
}

std::vector<ScreenPts> Placement::ns_screen_frames_pts_safe() {
  {
    std::lock_guard lock(cache_mu_);
    // Seconds are truncated, so an entry aged 2.9 s counts as 2 and is still used; one aged 3.0 s
    // is refreshed.
    if (cache_ &&
        std::chrono::duration_cast<std::chrono::seconds>(clock_.steady_now() - cache_->at).count() <
            3) {
      return cache_->frames;
    }
  }
  // The lock is not held across the dispatch, so two callers that both miss may both dispatch;
  // whichever stores last wins.
  auto r = dispatch_to_main(main_, [this] { return ns_screen_frames_pts_main_unchecked(); });
  std::lock_guard lock(cache_mu_);
  if (r) {
    cache_ = CachedFrames{clock_.steady_now(), *r};
    return std::move(*r);
  }
  // When the dispatch fails, stale frames of any age are better than none; with no cache at all
  // the list is empty.
  if (cache_) return cache_->frames;
  return {};
}

std::optional<ScreenPair> Placement::find_screen_pts_for_monitor(const MonitorInfo& m) {
  auto pairs = screen_pairs();
  if (!pairs) return std::nullopt;
  return match_screen_for_monitor(*pairs, m);
}

std::optional<PhysRect> Placement::ns_screen_visible_frame_for_monitor(const MonitorInfo& m) {
  auto pairs = screen_pairs();
  if (!pairs) return std::nullopt;
  return visible_frame_phys_for_monitor(*pairs, m);
}

void Placement::set_window_frame_pts(WindowLabel w, const ScreenPts& frame) {
  post_to_main(main_, [this, w, frame] {
    // The window is checked again when the posted task runs, since it may be gone by then; the
    // caller never waits.
    if (ws_.has_window(w)) ws_.set_frame(w, frame);
  });
}

}  // namespace kova
