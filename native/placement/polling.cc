#include "native/placement/polling.h"

#include <pthread.h>

#include <algorithm>
#include <asio/steady_timer.hpp>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "native/guards/mc_guard.h"
#include "native/placement/flags.h"

namespace kova {

namespace {

constexpr WindowLabel kAllWindows[] = {WindowLabel::Sticky, WindowLabel::Workspace,
                                       WindowLabel::EdgeZone};

// Whole points, halves away from zero.
int64_t round_pts(double v) { return std::llround(v); }

bool inside(double v, double lo, double hi) { return lo <= v && v <= hi; }

}  // namespace

std::string debug_text(const ZoneRectPts& z) {
  return "ZoneRectPts { x: " + debug_number(z.x) + ", y: " + debug_number(z.y) +
         ", w: " + debug_number(z.w) + ", h: " + debug_number(z.h) + " }";
}

std::optional<ZoneRectPts> plan_edge_zone_pts(std::span<const ScreenPts> frames,
                                              std::optional<size_t> strip_index, double cx,
                                              double cy) {
  for (size_t i = 0; i < frames.size(); ++i) {
    if (strip_index && *strip_index == i) continue;
    const ScreenPts& f = frames[i];
    const double zh = std::round(0.4 * f.h);
    const double zy = f.y + (f.h - zh) * 0.5;
    if (!inside(cy, zy, zy + zh)) continue;
    double x;
    if (inside(cx, f.x, f.x + 24)) {
      x = f.x;
    } else if (inside(cx, f.x + f.w - 24, f.x + f.w)) {
      x = f.x + f.w - 16;
    } else {
      continue;
    }
    return ZoneRectPts{x, zy, 16, zh};
  }
  return std::nullopt;
}

namespace {

// The plan's monitor in points: its left and right edges, its top, and the height of the
// primary screen, from whose bottom the cursor's y counts up.
struct MonitorPts {
  double left;
  double right;
  double top;
  double primary_h;
};

MonitorPts monitor_pts(const CursorInputs& in) {
  const MonitorInfo& m = in.monitor;
  const double s = m.scale_factor > 0 ? m.scale_factor : 1.0;
  const double left = m.x / s;
  double p = m.h / s;
  if (in.primary) {
    const double ps = in.primary->scale_factor > 0 ? in.primary->scale_factor : 1.0;
    p = in.primary->h / ps;
  }
  return {left, left + m.w / s, m.y / s, p};
}

}  // namespace

CursorDecision plan_cursor(const CursorInputs& in) {
  const auto [left, right, top, p] = monitor_pts(in);
  const double cx = in.cursor.x;
  const double dy = p - in.cursor.y - top;

  CursorPlan plan;
  if (in.collapsed) {
    const bool in_tab = in.dock_left ? inside(cx, left, left + 26) : inside(cx, right - 26, right);
    if (in_tab) {
      plan.ws_ignore = true;
      plan.tab_hover = true;
    } else {
      plan.sticky_ignore = true;
      plan.ws_ignore = true;
    }
  } else {
    const bool in_strip = in.dock_left ? inside(cx, left, left + kStickyWidthPts)
                                       : inside(cx, right - kStickyWidthPts, right);
    if (in_strip && 0 <= dy && dy < 32) {
      plan.sticky_ignore = true;
      plan.ws_ignore = true;
      plan.menu_area = true;
    } else if (!in.ws_visible) {
      plan.ws_ignore = true;
    } else {
      // The opaque board stands beside the strip, 2 points into it.
      const double w = in.ws_visible_width;
      const bool in_board = in.dock_left ? inside(cx, left + 268, left + 268 + w)
                                         : inside(cx, right - 268 - w, right - 268);
      plan.ws_ignore = !in_board;
    }
  }
  if (in.ws_visible && in.ws_gesture) plan.ws_ignore = false;
  return {plan, p};
}

namespace {

// Within this of a tested line a cursor counts as on it: the menu band's lines are tested on
// a difference of coordinates, which may round either way.
constexpr double kLineSlack = 1e-6;

// The closed span around v that no line in `lines` cuts; [v, v] when v is on one.
std::pair<double, double> span_around(double v, std::span<const double> lines) {
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  for (double l : lines) {
    if (std::abs(l - v) <= kLineSlack) return {v, v};
    if (l < v) {
      lo = std::max(lo, l + kLineSlack);
    } else {
      hi = std::min(hi, l - kLineSlack);
    }
  }
  return {lo, hi};
}

}  // namespace

// Every comparison plan_cursor and plan_edge_zone_pts make is of one coordinate against one
// line, each line computed here as they compute it; between neighbouring lines none of them
// can change.
StableRegion plan_stable_region(const CursorInputs& in, std::span<const ScreenPts> zone_frames,
                                std::optional<size_t> strip_index) {
  const auto [left, right, top, p] = monitor_pts(in);
  std::vector<double> xs;
  std::vector<double> ys;
  if (in.collapsed) {
    xs = in.dock_left ? std::vector<double>{left, left + 26}
                      : std::vector<double>{right - 26, right};
  } else {
    xs = in.dock_left ? std::vector<double>{left, left + kStickyWidthPts}
                      : std::vector<double>{right - kStickyWidthPts, right};
    // dy = p - y - top at 0 and 32.
    ys = {p - top, p - top - 32};
    if (in.ws_visible) {
      const double w = in.ws_visible_width;
      if (in.dock_left) {
        xs.insert(xs.end(), {left + 268, left + 268 + w});
      } else {
        xs.insert(xs.end(), {right - 268 - w, right - 268});
      }
    }
  }
  for (size_t i = 0; i < zone_frames.size(); ++i) {
    if (strip_index && *strip_index == i) continue;
    const ScreenPts& f = zone_frames[i];
    const double zh = std::round(0.4 * f.h);
    const double zy = f.y + (f.h - zh) * 0.5;
    ys.insert(ys.end(), {zy, zy + zh});
    xs.insert(xs.end(), {f.x, f.x + 24, f.x + f.w - 24, f.x + f.w});
  }
  const auto [x0, x1] = span_around(in.cursor.x, xs);
  const auto [y0, y1] = span_around(in.cursor.y, ys);
  return {x0, x1, y0, y1};
}

void reset_polling_values() {
  EDGE_ZONE_GRACE_UNTIL = 0;
  PRIMARY_HEIGHT_BITS = 0;
  IGNORE_HOLD_UNTIL = 0;
  STICKY_CURRENT_IGNORE = false;
  LAST_TAB_HOVER = false;
  LAST_MENU_AREA = false;
}

PollingTask::PollingTask(Placement& placement, std::shared_ptr<StateBus> bus, Options options)
    : placement_(placement), bus_(std::move(bus)), opt_(std::move(options)) {
  if (!opt_.power_log) opt_.power_log = log_to_stderr;
  sub_ = bus_->subscribe(opt_.wake);
  last_state_ = bus_->current();
  probe_ = placement_.window_system().pointer_probe();
  if (opt_.wake) {
    placement_.set_plan_inputs_listener(opt_.wake);
    placement_.window_system().set_change_listener(opt_.wake);
  }
}

PollingTask::~PollingTask() {
  if (opt_.wake) {
    placement_.window_system().set_change_listener(nullptr);
    placement_.set_plan_inputs_listener(nullptr);
  }
}

std::chrono::milliseconds PollingTask::next_delay() const {
  return is_dormant(bus_->current()) ? kTickDormant : kTickActive;
}

bool PollingTask::waits_for_changes() const {
  if (is_dormant(bus_->current())) return false;
  if (!placement_.window_system().change_sequence()) return false;
  const int64_t now = now_ms();
  return now >= IGNORE_HOLD_UNTIL.load() && now >= EDGE_ZONE_GRACE_UNTIL.load() &&
         !mc_guard::MC_DRIFT_PENDING.load();
}

void PollingTask::post(std::function<void(WindowSystem&)> work) {
  WindowSystem& ws = placement_.window_system();
  post_to_main(placement_.main_thread(), [&ws, work = std::move(work)] { work(ws); });
}

void PollingTask::hide_edge_zone() {
  post([](WindowSystem& ws) {
    if (ws.has_window(WindowLabel::EdgeZone)) (void)ws.hide(WindowLabel::EdgeZone);
  });
  EDGE_ZONE_LAST_X = kEdgeZoneUnset;
  EDGE_ZONE_LAST_Y = kEdgeZoneUnset;
}

void PollingTask::handle_power_transition(PowerState prev, PowerState next) {
  const PowerTransitionPlan p = plan_power_transition(prev, next, CLOAK_PREF.load());
  if (p.cloak) {
    post([](WindowSystem& ws) {
      for (WindowLabel w : kAllWindows) {
        if (!ws.has_window(w)) continue;
        ws.set_sharing_type(w, 0);
        ws.set_alpha(w, 0.0);
        ws.set_ignores_mouse(w, true);
      }
    });
    opt_.power_log(cloak_line(prev, next));
  }
  if (p.wake) {
    post([](WindowSystem& ws) {
      for (WindowLabel w : kAllWindows) {
        if (!ws.has_window(w)) continue;
        ws.set_ignores_mouse(w, false);
        ws.set_alpha(w, 1.0);
        ws.set_sharing_type(w, kHealthySharingType);
      }
    });
    // The levels a wake restores leave out the open-board level on purpose: the health check
    // raises them again once the screens have settled.
    const bool floating = ALWAYS_FLOATING.load();
    placement_.reassert_window_chrome(
        WindowLabel::Sticky, STICKY_COLLAPSED.load() || floating ? kLevelFloating : kLevelNormal);
    placement_.reassert_window_chrome(WindowLabel::Workspace,
                                      floating ? kLevelFloating : kLevelNormal);
    placement_.reassert_window_chrome(WindowLabel::EdgeZone, kLevelFloating);
    const int64_t now = now_ms();
    IGNORE_HOLD_UNTIL = now + 300;
    EDGE_ZONE_GRACE_UNTIL = now + 1500;
    auto mon = placement_.shell<std::optional<MonitorInfo>>(
        [](WindowSystem& ws) { return ws.current_monitor(WindowLabel::Sticky); });
    if (mon && *mon) {
      placement_.place_sticky_on(**mon);
      placement_.place_workspace_max_on(**mon);
    }
    opt_.power_log(wake_line(prev));
  }
}

void PollingTask::apply_plan(const CursorPlan& plan) {
  const bool hold = now_ms() < IGNORE_HOLD_UNTIL.load();
  const bool sticky = plan.sticky_ignore && !hold;
  const bool ws = plan.ws_ignore && !hold;
  if (STICKY_CURRENT_IGNORE.exchange(sticky) != sticky) {
    post([sticky](WindowSystem& w) {
      if (w.has_window(WindowLabel::Sticky)) w.set_ignores_mouse(WindowLabel::Sticky, sticky);
    });
  }
  if (WS_CURRENT_IGNORE.exchange(ws) != ws) {
    post([ws](WindowSystem& w) {
      if (w.has_window(WindowLabel::Workspace)) w.set_ignores_mouse(WindowLabel::Workspace, ws);
    });
  }
  if (LAST_TAB_HOVER.exchange(plan.tab_hover) != plan.tab_hover && opt_.emit) {
    opt_.emit("tab-hover", plan.tab_hover);
  }
  if (LAST_MENU_AREA.exchange(plan.menu_area) != plan.menu_area && opt_.emit) {
    opt_.emit("menu-area", plan.menu_area);
  }
}

PollingTask::CursorReads PollingTask::read_cursor(WindowSystem& ws, bool collapsed) {
  CursorReads r{ws.cursor(), ws.current_monitor(WindowLabel::Sticky), ws.primary_monitor(), false,
                std::nullopt};
  auto vis = ws.is_visible(WindowLabel::Workspace);
  r.ws_visible = vis && *vis;
  if (collapsed) r.strip_screen = ws.window_screen_frame(WindowLabel::Sticky);
  return r;
}

void PollingTask::tick(uint32_t periods) {
  periods = std::max<uint32_t>(periods, 1);
  MainThread& main = placement_.main_thread();
  WindowSystem& window_system = placement_.window_system();

  // 2. Windows (readable from this thread: the set is fixed once start-up made them).
  if (!window_system.has_window(WindowLabel::Sticky) ||
      !window_system.has_window(WindowLabel::Workspace)) {
    return;
  }

  // 3. Power state: bursts collapse into one transition from the last state seen.
  sub_->drain();
  const PowerState state = bus_->current();
  bool touched = false;  // work done since step 2 that may move windows
  if (state != last_state_) {
    touched = true;
    handle_power_transition(last_state_, state);
    last_state_ = state;
  }

  // 4. Chrome changes deferred by the guard.
  if (mc_guard::take_drift_pending_if_clear()) {
    Placement* p = &placement_;
    auto catch_up = [p] {
      const bool floating = ALWAYS_FLOATING.load();
      p->configure_ns_window_inner(
          WindowLabel::Sticky, STICKY_COLLAPSED.load() || floating ? kLevelFloating : kLevelNormal,
          /*bypass_guard=*/true);
      p->configure_ns_window_inner(WindowLabel::Workspace, floating ? kLevelFloating : kLevelNormal,
                                   /*bypass_guard=*/true);
    };
    if (opt_.later) {
      opt_.later(std::chrono::milliseconds(16), catch_up);
    } else {
      touched = true;
      catch_up();
    }
  }

  // 5. Screens asleep or session locked.
  if (is_dormant(state)) {
    if (EDGE_ZONE_SHOWN.exchange(false)) hide_edge_zone();
    return;
  }

  // 6. A workspace drag keeps every click.
  if (WS_DRAG_ACTIVE.load()) {
    if (WS_CURRENT_IGNORE.exchange(false)) {
      post([](WindowSystem& ws) {
        if (ws.has_window(WindowLabel::Workspace))
          ws.set_ignores_mouse(WindowLabel::Workspace, false);
      });
    }
    planned_flags_.reset();  // the drag's end must plan again, pointer still or not
    return;
  }

  // 7. Health check, in one visit to the main thread (its reads then run in place there) that
  // also takes the cursor reads it may have changed. One still waiting there for a busy main
  // thread is not queued twice.
  const bool collapsed = STICKY_COLLAPSED.load();
  const std::optional<uint64_t> seq = window_system.change_sequence();
  std::optional<CursorReads> fresh;
  bool fresh_taken = false;
  const uint32_t ticks_before = HEALTH_CHECK_TICKS.fetch_add(periods);
  const int64_t since_change = now_ms() - static_cast<int64_t>(bus_->last_change_ms());
  if (Placement::health_check_due(state == PowerState::Active, ticks_before, since_change) &&
      !health_->pending.exchange(true)) {
    Placement* p = &placement_;
    auto r = dispatch_to_main(
        main,
        [p, health = health_, collapsed] {
          p->health_check(health->state);
          health->pending = false;
          return read_cursor(p->window_system(), collapsed);
        },
        kShellWaitBound);
    fresh_taken = true;
    if (r) fresh = std::move(*r);
  }

  // 8. Cursor plan. The reads cost a visit to the main thread, so they are taken again only
  // when the window system reports a change since the last ones (the pointer moved, a window
  // or a screen changed), after work that may have moved a window, when the strip folds or
  // unfolds, and at least every kRereadTicks periods for changes nobody reports. A move of the
  // pointer alone, where a probe reads it, needs them only once it has left the stable region.
  reads_age_ += periods;
  const int64_t now = now_ms();
  const PlanFlags flags{collapsed,
                        DOCK_LEFT.load(),
                        WS_GESTURE_ACTIVE.load(),
                        now < IGNORE_HOLD_UNTIL.load(),
                        now < EDGE_ZONE_GRACE_UNTIL.load(),
                        WS_VISIBLE_WIDTH.load()};
  const std::optional<uint64_t> layout_seq =
      probe_ && seq ? window_system.layout_sequence() : std::nullopt;
  const bool regional = layout_seq.has_value();
  bool reread =
      touched || !reads_ || !seq || collapsed != reads_collapsed_ || reads_age_ >= kRereadTicks;
  if (!fresh_taken && !reread && seq != reads_seq_) {
    reread = true;
    // A region drawn on cached screen frames is given up at the first move once they may
    // have been refreshed.
    if (stable_until_ != 0 && now >= stable_until_) stable_.reset();
    if (regional && layout_seq == reads_layout_seq_ && layout_seq == planned_layout_seq_ &&
        flags == planned_flags_ && stable_) {
      const std::optional<PointPts> p = probe_->read();
      if (p && stable_->contains(*p)) {
        reads_seq_ = seq;
        planned_seq_ = seq;
        return;  // the same plan: nothing to read, run or send
      }
    }
  }
  if (!fresh_taken && reread) {
    auto r = dispatch_to_main(
        main, [&window_system, collapsed] { return read_cursor(window_system, collapsed); });
    fresh_taken = true;
    if (r) fresh = std::move(*r);
  }
  // A plan run is due when anything it reads may differ from the last run's: a reported
  // change, work done above, fresh reads that differ, or the flags and timed spells. With a
  // probe, the pointer's moves count only where they leave the stable region.
  bool due = touched || !seq || flags != planned_flags_ ||
             (regional ? layout_seq != planned_layout_seq_ || !stable_ : seq != planned_seq_);
  if (fresh_taken) {
    if (!fresh) {
      reads_.reset();
      planned_flags_.reset();
      return;
    }
    if (regional && reads_) {
      CursorReads moved = *reads_;
      moved.cursor = fresh->cursor;
      due = due || !(*fresh == moved) || !stable_->contains(fresh->cursor);
    } else {
      due = due || !reads_ || !(*fresh == *reads_);
    }
    reads_ = std::move(*fresh);
    reads_seq_ = seq;
    reads_layout_seq_ = layout_seq;
    reads_collapsed_ = collapsed;
    reads_age_ = 0;
  }
  if (!due) return;
  const CursorReads& reads = *reads_;
  if (!reads.monitor || !*reads.monitor) {
    planned_flags_.reset();  // planned at the next read that finds the monitor
    return;
  }
  planned_flags_ = flags;
  planned_seq_ = seq;
  planned_layout_seq_ = layout_seq;
  const uint64_t runs = plan_runs_.fetch_add(1) + 1;
  if (opt_.plan_trace) opt_.plan_trace("[kova] cursor plan " + std::to_string(runs));

  CursorInputs in;
  in.cursor = reads.cursor;
  in.monitor = **reads.monitor;
  if (reads.primary && *reads.primary) in.primary = **reads.primary;
  in.ws_visible = reads.ws_visible;
  in.dock_left = flags.dock_left;
  in.collapsed = collapsed;
  in.ws_visible_width = flags.ws_visible_width;
  in.ws_gesture = flags.gesture;
  const CursorDecision d = plan_cursor(in);
  PRIMARY_HEIGHT_BITS = std::bit_cast<uint64_t>(d.primary_height);
  apply_plan(d.plan);
  const RegionShape shape{collapsed, flags.dock_left, flags.ws_visible_width};
  if (region_shape_ && *region_shape_ != shape) {
    post([sticky = STICKY_CURRENT_IGNORE.load(), ws = WS_CURRENT_IGNORE.load()](WindowSystem& w) {
      if (w.has_window(WindowLabel::Sticky)) w.set_ignores_mouse(WindowLabel::Sticky, sticky);
      if (w.has_window(WindowLabel::Workspace)) w.set_ignores_mouse(WindowLabel::Workspace, ws);
    });
  }
  region_shape_ = shape;

  // 9. Edge zone.
  std::vector<ScreenPts> zone_frames;
  std::optional<size_t> strip_index;
  if (window_system.has_window(WindowLabel::EdgeZone)) {
    edge_zone(collapsed, reads.cursor, reads.strip_screen, zone_frames, strip_index);
  }
  stable_ = plan_stable_region(in, zone_frames, strip_index);
  // Screen frames come from a cache that may lag a change by up to 3 s: a region drawn on
  // them holds no longer than that.
  stable_until_ = zone_frames.empty() ? 0 : now + 3000;
}

void PollingTask::edge_zone(bool collapsed, PointPts cursor,
                            const std::optional<ScreenPts>& strip_screen,
                            std::vector<ScreenPts>& zone_frames,
                            std::optional<size_t>& strip_index) {
  std::optional<ZoneRectPts> zone;
  std::optional<size_t> index;
  if (collapsed && now_ms() >= EDGE_ZONE_GRACE_UNTIL.load()) {
    // Plan runs are far apart where a probe reads the pointer: the frames are taken at each
    // (from the placement's cache).
    if (refresh_counter_ == 0 || probe_) cached_frames_ = placement_.ns_screen_frames_pts_safe();
    refresh_counter_ = (refresh_counter_ + 1) % 15;
    if (strip_screen) index = screen_index_of_frame(cached_frames_, *strip_screen);
    if (index && cached_frames_.size() > 1) {
      zone = plan_edge_zone_pts(cached_frames_, index, cursor.x, cursor.y);
      zone_frames = cached_frames_;
      strip_index = index;
    }
  } else {
    refresh_counter_ = 0;
  }

  ++tick_counter_;
  if (collapsed && tick_counter_ % 30 == 0) {
    placement_.zone_log("tick cursor_pts=(" + std::to_string(round_pts(cursor.x)) + "," +
                        std::to_string(round_pts(cursor.y)) +
                        ") kova_idx=" + (index ? std::to_string(*index) : "-1") +
                        " dock_left=" + (DOCK_LEFT.load() ? "true" : "false") +
                        " plan=" + (zone ? "Some(" + debug_text(*zone) + ")" : "None") +
                        " screens=" + debug_text(std::span<const ScreenPts>(cached_frames_)));
  }

  if (zone) {
    const int64_t rx = round_pts(zone->x);
    const int64_t ry = round_pts(zone->y);
    const int64_t px = EDGE_ZONE_LAST_X.exchange(rx);
    const int64_t py = EDGE_ZONE_LAST_Y.exchange(ry);
    const ScreenPts frame{zone->x, zone->y, zone->w, zone->h};
    if (px != rx || py != ry) placement_.set_window_frame_pts(WindowLabel::EdgeZone, frame);
    if (!EDGE_ZONE_SHOWN.exchange(true)) {
      placement_.zone_log("show zone_pts=(" + std::to_string(rx) + "," + std::to_string(ry) + " " +
                          std::to_string(round_pts(zone->w)) + "x" +
                          std::to_string(round_pts(zone->h)) + ")");
      post([](WindowSystem& ws) {
        if (ws.has_window(WindowLabel::EdgeZone)) (void)ws.show(WindowLabel::EdgeZone);
      });
      placement_.set_window_frame_pts(WindowLabel::EdgeZone, frame);
    }
  } else if (EDGE_ZONE_SHOWN.exchange(false)) {
    hide_edge_zone();
  }
}

// --- the task on its thread ----------------------------------------------------------------

namespace {

// The task ticks on a thread of its own that sleeps in one timed wait between ticks. On the
// runtime's pool an Asio timer woke two threads per tick (one to run it, one to go back to
// the reactor) and cost an epoll round and timer-descriptor updates besides.
//
// The wait ends at the tick's due time or, while the task waits for changes, at the first
// wake, which makes the next tick due 33 ms after the last one ended. The thread listens for
// wakes only while it waits for one: a wake during the 33 ms after a tick, or while the flag
// is already set, costs the main thread an atomic exchange and the thread no extra rise, so
// a pointer that keeps moving costs one timed wait per tick.
class ThreadPolling final : public CursorPolling {
 public:
  ThreadPolling(Placement& placement, std::shared_ptr<StateBus> bus, PollingTask::Options options)
      : waker_(std::make_shared<Waker>()),
        task_(placement, std::move(bus), with_wake(std::move(options), waker_)),
        thread_([this] { run(); }) {}

  ~ThreadPolling() override {
    stop();
    if (thread_.joinable()) thread_.join();
  }

  void stop() override {
    {
      std::lock_guard lock(waker_->mu);
      waker_->stopped = true;
    }
    waker_->cv.notify_all();
  }

 private:
  // Shared with the listeners, which may be called after the thread has gone.
  struct Waker {
    std::mutex mu;
    std::condition_variable cv;
    std::atomic<bool> pending{false};
    std::atomic<bool> listening{false};  // the thread waits for a wake
    bool stopped = false;                // guarded by mu
    void wake() {
      // Either this sees `listening` or the listener, which sets it first, sees `pending`.
      if (pending.exchange(true) || !listening.load()) return;
      // Taking the lock orders this against a waiter between its check and its sleep.
      { std::lock_guard lock(mu); }
      cv.notify_one();
    }
  };

  static PollingTask::Options with_wake(PollingTask::Options o, const std::shared_ptr<Waker>& w) {
    o.wake = [w] { w->wake(); };
    return o;
  }

  void run() {
    // Named so that its wakes can be told apart from the rest (top -H, /proc/.../task).
    pthread_setname_np(pthread_self(), "kova-polling");
    using Clock = std::chrono::steady_clock;
    Waker& w = *waker_;
    std::unique_lock lock(w.mu);
    Clock::time_point last_start = Clock::now();
    Clock::time_point last_end = last_start;
    auto stopped = [&] { return w.stopped; };
    bool moving = false;  // the last tick followed a wake: more are likely within 33 ms
    while (!w.stopped) {
      if (task_.waits_for_changes()) {
        // After a wake the next tick is 33 ms on at the soonest: wait that out unheard.
        if (moving && w.cv.wait_until(lock, last_end + kTickActive, stopped)) break;
        moving = w.pending.load();
        if (!moving) {
          w.listening = true;
          moving = w.cv.wait_until(lock, last_end + kTickQuiet,
                                   [&] { return w.stopped || w.pending.load(); });
          w.listening = false;
          // Woken: the rest of 33 ms is waited out.
          if (moving && w.cv.wait_until(lock, last_end + kTickActive, stopped)) break;
        }
      } else if (w.cv.wait_until(lock, last_end + task_.next_delay(), stopped)) {
        break;
      }
      if (w.stopped) break;
      w.pending = false;
      const Clock::time_point start = Clock::now();
      const auto periods = (start - last_start) / kTickActive;
      lock.unlock();
      task_.tick(static_cast<uint32_t>(std::clamp<int64_t>(periods, 1, 1000)));
      lock.lock();
      last_start = start;
      last_end = Clock::now();
    }
  }

  std::shared_ptr<Waker> waker_;
  PollingTask task_;
  std::thread thread_;  // last: starts once the rest exists
};

}  // namespace

std::unique_ptr<CursorPolling> start_cursor_polling(asio::io_context& io, Placement& placement,
                                                    std::shared_ptr<StateBus> bus,
                                                    PollingTask::Options options) {
  if (!options.later) options.later = asio_delayed_runner(io);
  return std::make_unique<ThreadPolling>(placement, std::move(bus), std::move(options));
}

DelayedRunner asio_delayed_runner(asio::io_context& io) {
  return [&io](std::chrono::milliseconds delay, std::function<void()> work) {
    auto timer = std::make_shared<asio::steady_timer>(io, delay);
    timer->async_wait([timer, work = std::move(work)](const std::error_code& ec) {
      if (!ec) work();
    });
  };
}

}  // namespace kova
