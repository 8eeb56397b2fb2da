#include "native/windowing/sim_window_system.h"

#include <cmath>

#include "native/windowing/window_text.h"

namespace kova {

// --- main thread -------------------------------------------------------------------------

void SimMainThread::post(std::function<void()> work) {
  // A refused closure is destroyed without ever running; the check happens before taking the lock.
  if (refuse_posts_) return;
  std::lock_guard lock(mu_);
  queue_.push_back(std::move(work));
}

bool SimMainThread::is_main_thread() const {
  // Both conditions must hold, so set_caller_is_main(false) stops even the constructing thread
  // from counting as main.
  return caller_is_main_ && std::this_thread::get_id() == main_id_;
}

// The lock is released before each closure runs, so a closure can post() again without deadlocking
// on the non-recursive mutex. Work posted that way runs in the same pump, which returns only once
// the queue is found empty. A closure that always re-posts keeps pump from returning.
size_t SimMainThread::pump() {
  size_t ran = 0;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mu_);
      if (queue_.empty()) return ran;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
    ++ran;
  }
}

size_t SimMainThread::pending() const {
  std::lock_guard lock(mu_);
  return queue_.size();
}

// --- window system -----------------------------------------------------------------------

namespace {
std::string b(bool v) { return v ? "true" : "false"; }
std::string label(WindowLabel w) { return std::string(label_name(w)); }

int32_t round_i32(double v) { return static_cast<int32_t>(std::lround(v)); }
// Zero and negative inputs give 0, because converting a negative double to unsigned is undefined.
// lround rounds halves away from zero: 2.5 becomes 3 and -3.4 becomes 0.
uint32_t round_u32(double v) { return v <= 0 ? 0 : static_cast<uint32_t>(std::lround(v)); }

// Returns the area of the intersection. Rectangles that only touch give a width or height of 0,
// hence an area of 0. For example, {0,0,100,100} and {50,50,100,100} give w = 100 - 50 = 50, h =
// 50, area 2500.
double overlap(const ScreenPts& a, const ScreenPts& b) {
  const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return (w > 0 && h > 0) ? w * h : 0;
}
}  // namespace

void SimWindowSystem::record(std::string text) { calls_.push_back(std::move(text)); }

std::optional<std::string> SimWindowSystem::failure(const std::string& op) const {
  auto it = failures_.find(op);
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

// changed() runs before the new screens are stored. The recursive mutex lets a listener that calls
// back in on this same thread lock again instead of deadlocking.
void SimWindowSystem::set_screens(std::vector<ScreenPair> screens, std::vector<double> scales) {
  std::lock_guard lock(mu_);
  changed();
  screens_ = std::move(screens);
  scales_ = std::move(scales);
}

void SimWindowSystem::set_cursor(PointPts p) {
  std::lock_guard lock(mu_);
  // Moves only the main sequence and not layout_sequence_, so readers can tell a pointer-only
  // change from a layout change.
  changed(/*layout=*/false);
  cursor_ = p;
}

// Calls no changed(), so neither sequence moves and the listener is not called.
void SimWindowSystem::warp_cursor(PointPts p) {
  std::lock_guard lock(mu_);
  cursor_ = p;
}

void SimWindowSystem::add_window(WindowLabel w, ScreenPts frame) {
  std::lock_guard lock(mu_);
  changed();
  SimWindow win;
  win.frame = frame;
  // Replaces any existing window under this label with a fresh SimWindow that has default state.
  windows_[w] = win;
}

void SimWindowSystem::remove_window(WindowLabel w) {
  std::lock_guard lock(mu_);
  changed();
  windows_.erase(w);
}

std::optional<SimWindow> SimWindowSystem::window(WindowLabel w) const {
  std::lock_guard lock(mu_);
  auto it = windows_.find(w);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

void SimWindowSystem::tamper(WindowLabel w, const std::function<void(SimWindow&)>& change) {
  std::lock_guard lock(mu_);
  // Moves the sequences even when no window carries the label.
  changed();
  if (SimWindow* win = find(w)) change(*win);
}

void SimWindowSystem::fail(const std::string& op, const std::string& error) {
  std::lock_guard lock(mu_);
  changed();
  failures_[op] = error;
}

void SimWindowSystem::clear_failures() {
  std::lock_guard lock(mu_);
  changed();
  failures_.clear();
}

std::vector<std::string> SimWindowSystem::calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

void SimWindowSystem::clear_calls() {
  std::lock_guard lock(mu_);
  calls_.clear();
}

// The caller must hold mu_. The pointer stays valid until that map entry is erased.
SimWindow* SimWindowSystem::find(WindowLabel w) {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second;
}

double SimWindowSystem::scale_of(size_t screen) const {
  // Falls back to 1.0 when no scale is given or the scale is not positive. With scales {2}, screen
  // 1 gets 1.0.
  return screen < scales_.size() && scales_[screen] > 0 ? scales_[screen] : 1.0;
}

std::vector<MonitorInfo> SimWindowSystem::monitors_locked() const {
  std::vector<MonitorInfo> out;
  if (screens_.empty()) return out;
  // Every y is flipped around the primary screen's height H. With H = 1000 at scale 2, a primary
  // frame {0,0,1920,1000} becomes x 0, y (1000-0-1000)*2 = 0, w 3840. A scale-1 screen at y 1000
  // with h 800 gets y -800, which lies above the primary's top.
  const double H = screens_[0].frame.h;
  for (size_t i = 0; i < screens_.size(); ++i) {
    const double s = scale_of(i);
    const ScreenPts& f = screens_[i].frame;
    const ScreenPts& v = screens_[i].visible;
    MonitorInfo m;
    m.name = "SIM-" + std::to_string(i);
    m.x = round_i32(f.x * s);
    m.y = round_i32((H - f.y - f.h) * s);
    m.w = round_u32(f.w * s);
    m.h = round_u32(f.h * s);
    m.work_area = {round_i32(v.x * s), round_i32((H - v.y - v.h) * s), round_u32(v.w * s),
                   round_u32(v.h * s)};
    m.scale_factor = s;
    out.push_back(m);
  }
  return out;
}

// The screen a window is on: the one it overlaps most (the first on a tie).
std::optional<size_t> SimWindowSystem::screen_of_frame_locked(const ScreenPts& f) const {
  std::optional<size_t> best;
  // best_area starts at 0, so a frame that overlaps no screen returns nullopt. The strict > keeps
  // the first screen when two tie.
  double best_area = 0;
  for (size_t i = 0; i < screens_.size(); ++i) {
    const double a = overlap(f, screens_[i].frame);
    if (a > best_area) {
      best = i;
      best_area = a;
    }
  }
  return best;
}

std::vector<ScreenPair> SimWindowSystem::screens() {
  std::lock_guard lock(mu_);
  record("screens()");
  return screens_;
}

PointPts SimWindowSystem::cursor() {
  std::lock_guard lock(mu_);
  cursor_reads_.fetch_add(1);
  return cursor_;
}

std::optional<uint64_t> SimWindowSystem::change_sequence() {
  // Reads the atomic without the lock, so any thread may call it.
  if (!reports_changes_) return std::nullopt;
  return sequence_.load();
}

void SimWindowSystem::set_change_listener(std::function<void()> listener) {
  std::lock_guard lock(mu_);
  listener_ = std::move(listener);
}

std::optional<uint64_t> SimWindowSystem::layout_sequence() {
  // Present only when both switches are on.
  if (!reports_changes_ || !probes_pointer_) return std::nullopt;
  return layout_sequence_.load();
}

std::unique_ptr<PointerProbe> SimWindowSystem::pointer_probe() {
  if (!probes_pointer_) return nullptr;
  // The probe holds a reference to the simulator and must not outlive it. Each read takes the
  // simulator's lock, counts itself, and always returns the cursor.
  struct Probe final : PointerProbe {
    explicit Probe(SimWindowSystem& sim) : sim(sim) {}
    std::optional<PointPts> read() override {
      std::lock_guard lock(sim.mu_);
      sim.probe_reads_.fetch_add(1);
      return sim.cursor_;
    }
    SimWindowSystem& sim;
  };
  return std::make_unique<Probe>(*this);
}

bool SimWindowSystem::has_window(WindowLabel w) {
  std::lock_guard lock(mu_);
  return find(w) != nullptr;
}

std::optional<ScreenPts> SimWindowSystem::window_screen_frame(WindowLabel w) {
  std::lock_guard lock(mu_);
  SimWindow* win = find(w);
  if (!win) return std::nullopt;
  auto i = screen_of_frame_locked(win->frame);
  // Returns nullopt when the window overlaps no screen.
  if (!i) return std::nullopt;
  return screens_[*i].frame;
}

void SimWindowSystem::set_frame(WindowLabel w, const ScreenPts& frame) {
  std::lock_guard lock(mu_);
  // Records the call and moves the sequences even when the window is missing.
  changed();
  record("set_frame(" + label(w) + ", " + debug_text(frame) + ")");
  if (SimWindow* win = find(w)) win->frame = frame;
}

void SimWindowSystem::set_level(WindowLabel w, int64_t level) {
  std::lock_guard lock(mu_);
  // Chrome setters do not call changed(), because the change sequence does not track level,
  // sharing or collection behaviour.
  record("set_level(" + label(w) + ", " + std::to_string(level) + ")");
  if (SimWindow* win = find(w)) win->level = level;
}

void SimWindowSystem::set_collection_behavior(WindowLabel w, uint64_t behavior) {
  std::lock_guard lock(mu_);
  record("set_collection_behavior(" + label(w) + ", " + std::to_string(behavior) + ")");
  if (SimWindow* win = find(w)) win->collection_behavior = behavior;
}

void SimWindowSystem::set_sharing_type(WindowLabel w, uint64_t sharing_type) {
  std::lock_guard lock(mu_);
  record("set_sharing_type(" + label(w) + ", " + std::to_string(sharing_type) + ")");
  if (SimWindow* win = find(w)) win->sharing_type = sharing_type;
}

void SimWindowSystem::set_alpha(WindowLabel w, double alpha) {
  std::lock_guard lock(mu_);
  record("set_alpha(" + label(w) + ", " + debug_number(alpha) + ")");
  if (SimWindow* win = find(w)) win->alpha = alpha;
}

void SimWindowSystem::set_ignores_mouse(WindowLabel w, bool ignore) {
  std::lock_guard lock(mu_);
  record("set_ignores_mouse(" + label(w) + ", " + b(ignore) + ")");
  if (SimWindow* win = find(w)) win->ignores_mouse = ignore;
}

void SimWindowSystem::refresh_content(WindowLabel w) {
  std::lock_guard lock(mu_);
  record("refresh_content(" + label(w) + ")");
}

void SimWindowSystem::order_front(WindowLabel w) {
  std::lock_guard lock(mu_);
  record("order_front(" + label(w) + ")");
}

void SimWindowSystem::set_hides_on_deactivate(WindowLabel w, bool hides) {
  std::lock_guard lock(mu_);
  record("set_hides_on_deactivate(" + label(w) + ", " + b(hides) + ")");
  if (SimWindow* win = find(w)) win->hides_on_deactivate = hides;
}

void SimWindowSystem::set_movable(WindowLabel w, bool movable) {
  std::lock_guard lock(mu_);
  record("set_movable(" + label(w) + ", " + b(movable) + ")");
  if (SimWindow* win = find(w)) win->movable = movable;
}

void SimWindowSystem::set_restorable(WindowLabel w, bool restorable) {
  std::lock_guard lock(mu_);
  record("set_restorable(" + label(w) + ", " + b(restorable) + ")");
  if (SimWindow* win = find(w)) win->restorable = restorable;
}

void SimWindowSystem::invalidate_restorable_state(WindowLabel w) {
  std::lock_guard lock(mu_);
  record("invalidate_restorable_state(" + label(w) + ")");
}

std::optional<WindowChrome> SimWindowSystem::chrome(WindowLabel w) {
  std::lock_guard lock(mu_);
  SimWindow* win = find(w);
  if (!win) return std::nullopt;
  return WindowChrome{win->level, win->sharing_type, win->collection_behavior};
}

std::expected<void, std::string> SimWindowSystem::set_glass(WindowLabel w, bool on) {
  std::lock_guard lock(mu_);
  record("set_glass(" + label(w) + ", " + b(on) + ")");
  // Only turning glass on consults the armed failure, so turning it off cannot fail.
  if (on) {
    if (auto e = failure("set_glass")) return std::unexpected(*e);
  }
  if (SimWindow* win = find(w)) win->glass = on;
  return {};
}

ShellResult<std::vector<MonitorInfo>> SimWindowSystem::monitors() {
  std::lock_guard lock(mu_);
  if (auto e = failure("monitors")) return std::unexpected(*e);
  return monitors_locked();
}

ShellResult<std::optional<MonitorInfo>> SimWindowSystem::primary_monitor() {
  std::lock_guard lock(mu_);
  if (auto e = failure("primary_monitor")) return std::unexpected(*e);
  auto all = monitors_locked();
  // The primary is the first monitor; with no screens the result is an empty optional rather than
  // an error.
  if (all.empty()) return std::optional<MonitorInfo>{};
  return all.front();
}

ShellResult<std::optional<MonitorInfo>> SimWindowSystem::current_monitor(WindowLabel w) {
  std::lock_guard lock(mu_);
  if (auto e = failure("current_monitor")) return std::unexpected(*e);
  SimWindow* win = find(w);
  // In the shell-level calls a missing window is an error, unlike the native operations, where it
  // is a no-op.
  if (!win) return std::unexpected(std::string("window not found"));
  auto i = screen_of_frame_locked(win->frame);
  if (!i) return std::optional<MonitorInfo>{};
  // Index *i is valid because monitors_locked yields one entry per screen, in the same order.
  return monitors_locked()[*i];
}

ShellResult<PhysPos> SimWindowSystem::outer_position(WindowLabel w) {
  std::lock_guard lock(mu_);
  if (auto e = failure("outer_position")) return std::unexpected(*e);
  SimWindow* win = find(w);
  if (!win) return std::unexpected(std::string("window not found"));
  // With no screens, H is 0. The scale is that of the window's screen, or screen 0's when the
  // window lies off every screen. For example, with H 1000, frame {100,200,300,400} and scale 2,
  // the result is x 200, y (1000-200-400)*2 = 800.
  const double H = screens_.empty() ? 0 : screens_[0].frame.h;
  const double s = scale_of(screen_of_frame_locked(win->frame).value_or(0));
  return PhysPos{round_i32(win->frame.x * s), round_i32((H - win->frame.y - win->frame.h) * s)};
}

ShellResult<PhysSize> SimWindowSystem::outer_size(WindowLabel w) {
  std::lock_guard lock(mu_);
  if (auto e = failure("outer_size")) return std::unexpected(*e);
  SimWindow* win = find(w);
  if (!win) return std::unexpected(std::string("window not found"));
  const double s = scale_of(screen_of_frame_locked(win->frame).value_or(0));
  return PhysSize{round_u32(win->frame.w * s), round_u32(win->frame.h * s)};
}

ShellResult<bool> SimWindowSystem::is_visible(WindowLabel w) {
  std::lock_guard lock(mu_);
  if (auto e = failure("is_visible")) return std::unexpected(*e);
  SimWindow* win = find(w);
  if (!win) return std::unexpected(std::string("window not found"));
  return win->visible;
}

ShellResult<void> SimWindowSystem::show(WindowLabel w) {
  std::lock_guard lock(mu_);
  // The sequence moves and the call is recorded before the failure check, so a failed show still
  // shows up in both.
  changed();
  record("show(" + label(w) + ")");
  if (auto e = failure("show")) return std::unexpected(*e);
  if (SimWindow* win = find(w)) win->visible = true;
  return {};
}

ShellResult<void> SimWindowSystem::hide(WindowLabel w) {
  std::lock_guard lock(mu_);
  changed();
  record("hide(" + label(w) + ")");
  if (auto e = failure("hide")) return std::unexpected(*e);
  if (SimWindow* win = find(w)) {
    win->visible = false;
    // Hiding a window also takes its focus away.
    win->focused = false;
  }
  return {};
}

ShellResult<void> SimWindowSystem::set_focus(WindowLabel w) {
  std::lock_guard lock(mu_);
  record("set_focus(" + label(w) + ")");
  if (auto e = failure("set_focus")) return std::unexpected(*e);
  // Focus is exclusive. A label with no window clears focus on every window.
  for (auto& [l, win] : windows_) win.focused = (l == w);
  return {};
}

ShellResult<void> SimWindowSystem::set_always_on_top(WindowLabel w, bool on) {
  std::lock_guard lock(mu_);
  record("set_always_on_top(" + label(w) + ", " + b(on) + ")");
  if (auto e = failure("set_always_on_top")) return std::unexpected(*e);
  if (SimWindow* win = find(w)) {
    win->always_on_top = on;
    // Follows the shell contract, where on means level 5 and off means level 0.
    win->level = on ? 5 : 0;
  }
  return {};
}

}  // namespace kova
