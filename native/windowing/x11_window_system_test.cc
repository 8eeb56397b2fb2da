// The X11 backend against a real X server: frames land where the pair geometry says on a
// two-monitor layout, keep-above and sticky states reach the window manager, and the input
// shape empties and restores. Needs a display it may reconfigure, so it runs only when
// KOVA_X11_TEST=1 (tests/smoke/placement-x11.sh starts a private Xvfb for it).
#include "native/windowing/x11_window_system.h"

// Before Xlib, whose None macro breaks gtest's own None.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "native/placement/flags.h"
#include "native/placement/placement.h"

namespace kova {
namespace {

class GlibMain final : public MainThread {
 public:
  void post(std::function<void()> work) override {
    auto* boxed = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }
  bool is_main_thread() const override { return std::this_thread::get_id() == owner_; }

 private:
  std::thread::id owner_ = std::this_thread::get_id();
};

Display* dpy() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Splits a 2560-wide root into two 1280-wide RandR monitors, as a user's --setmonitor would.
// Monitors already there are left alone.
void split_root_into_two_monitors() {
  Display* d = dpy();
  Window root = DefaultRootWindow(d);
  if (DisplayWidth(d, DefaultScreen(d)) != 2560) return;
  const Atom names[2] = {XInternAtom(d, "KOVA-A", False), XInternAtom(d, "KOVA-B", False)};
  bool present[2] = {false, false};
  int n = 0;
  XRRMonitorInfo* mons = XRRGetMonitors(d, root, False, &n);
  for (int i = 0; mons && i < n; ++i) {
    for (int k = 0; k < 2; ++k) present[k] = present[k] || mons[i].name == names[k];
  }
  if (mons) XRRFreeMonitors(mons);
  XRRScreenResources* res = XRRGetScreenResources(d, root);
  for (int i = 0; i < 2; ++i) {
    if (present[i]) continue;
    XRRMonitorInfo* m = XRRAllocateMonitor(d, 1);
    m->name = names[i];
    m->primary = i == 0;
    m->automatic = False;
    m->x = i * 1280;
    m->y = 0;
    m->width = 1280;
    m->height = DisplayHeight(d, DefaultScreen(d));
    m->mwidth = 338;
    m->mheight = 211;
    m->noutput = (i == 0 && res && res->noutput > 0) ? 1 : 0;
    if (m->noutput) m->outputs[0] = res->outputs[0];
    XRRSetMonitor(d, root, m);
    XFree(m);
  }
  if (res) XRRFreeScreenResources(res);
  XSync(d, False);
}

bool wait_until(const std::function<bool()>& cond, int max_ms = 4000) {
  for (int waited = 0; waited < max_ms; waited += 5) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (cond()) return true;
    g_usleep(5000);
  }
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return cond();
}

Window xid(GtkWindow* w) { return GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(w))); }

// The window's rectangle in root coordinates as the X server has it.
GdkRectangle x_rect(GtkWindow* w) {
  Window child;
  int x = 0, y = 0;
  XTranslateCoordinates(dpy(), xid(w), DefaultRootWindow(dpy()), 0, 0, &x, &y, &child);
  XWindowAttributes a;
  XGetWindowAttributes(dpy(), xid(w), &a);
  return {x, y, a.width, a.height};
}

// GDK's window scale: device pixels per point (GDK_SCALE).
int scale() {
  return gdk_monitor_get_scale_factor(gdk_display_get_monitor(gdk_display_get_default(), 0));
}

// The device rectangle expected for a frame in bottom-left points (primary at 0,0).
GdkRectangle expected_rect(const ScreenPts& f, double primary_h) {
  const double s = scale();
  return {int(std::lround(f.x * s)), int(std::lround((primary_h - f.y - f.h) * s)),
          int(std::lround(f.w * s)), int(std::lround(f.h * s))};
}

std::vector<std::string> atoms_of(Window w, const char* prop) {
  std::vector<std::string> out;
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy(), w, XInternAtom(dpy(), prop, False), 0, 64, False, XA_ATOM, &type,
                         &format, &n, &after, &data) == Success &&
      data) {
    const Atom* a = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < n; ++i) {
      char* name = XGetAtomName(dpy(), a[i]);
      out.emplace_back(name);
      XFree(name);
    }
  }
  if (data) XFree(data);
  return out;
}

std::optional<unsigned long> cardinal_of(Window w, const char* prop) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::optional<unsigned long> out;
  if (XGetWindowProperty(dpy(), w, XInternAtom(dpy(), prop, False), 0, 1, False, XA_CARDINAL, &type,
                         &format, &n, &after, &data) == Success &&
      data && n == 1) {
    out = *reinterpret_cast<const unsigned long*>(data) & 0xFFFFFFFFul;
  }
  if (data) XFree(data);
  return out;
}

Window active_window() {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  Window out = None;
  if (XGetWindowProperty(dpy(), DefaultRootWindow(dpy()),
                         XInternAtom(dpy(), "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                         &type, &format, &n, &after, &data) == Success &&
      data && n == 1) {
    out = *reinterpret_cast<const Window*>(data);
  }
  if (data) XFree(data);
  return out;
}

int input_rects(GtkWindow* w) {
  int count = -1, ordering = 0;
  XRectangle* r = XShapeGetRectangles(dpy(), xid(w), ShapeInput, &count, &ordering);
  if (r) XFree(r);
  return count;
}

bool wm_running() {
  return cardinal_of(DefaultRootWindow(dpy()), "_NET_SUPPORTING_WM_CHECK").has_value() ||
         !atoms_of(DefaultRootWindow(dpy()), "_NET_SUPPORTED").empty();
}

bool has(const std::vector<std::string>& v, const char* s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

class X11PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* on = std::getenv("KOVA_X11_TEST");
    if (!on || std::string(on) != "1")
      GTEST_SKIP() << "set KOVA_X11_TEST=1 on a display the test may reconfigure";
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no X display";
    split_root_into_two_monitors();
    reset_placement_flags();
    dir_ = std::filesystem::temp_directory_path() / ("kova-x11-" + std::to_string(::getpid()));
    const char* titles[] = {"KOVA", "KOVA workspace", "KOVA edge"};
    for (int i = 0; i < 3; ++i) {
      win_[i] = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
      gtk_window_set_title(win_[i], titles[i]);
      gtk_window_set_decorated(win_[i], FALSE);
      ws_.attach(static_cast<WindowLabel>(i), win_[i]);
    }
    p_.set_app_data_dir([this] { return dir_; });
    p_.set_zone_sink([](std::string_view) {});
    p_.set_health_sink([this](std::string_view line) { health_.emplace_back(line); });
  }
  void TearDown() override {
    for (GtkWindow* w : win_) {
      if (w) gtk_widget_destroy(GTK_WIDGET(w));
    }
    wait_until([] { return false; }, 50);
    std::filesystem::remove_all(dir_);
  }

  GtkWindow* sticky() { return win_[0]; }
  GtkWindow* workspace() { return win_[1]; }

  // Waits until both windows stand at the pair's frames on `screen`.
  void expect_pair_on(const ScreenPair& screen, bool left, bool clamped, const char* what) {
    const PairFrames f =
        clamped ? pair_frames_clamped(screen, left) : pair_frames_unclamped(screen, left);
    const double h = ws_.screens()[0].frame.h;
    const GdkRectangle want_s = expected_rect(f.sticky, h);
    const GdkRectangle want_w = expected_rect(f.workspace, h);
    auto same = [](GdkRectangle a, GdkRectangle b) {
      return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    wait_until([&] { return same(x_rect(sticky()), want_s) && same(x_rect(workspace()), want_w); });
    const GdkRectangle s = x_rect(sticky());
    const GdkRectangle w = x_rect(workspace());
    EXPECT_TRUE(same(s, want_s)) << what << ": strip at " << s.x << "," << s.y << " " << s.width
                                 << "x" << s.height << ", want " << want_s.x << "," << want_s.y
                                 << " " << want_s.width << "x" << want_s.height;
    EXPECT_TRUE(same(w, want_w)) << what << ": workspace at " << w.x << "," << w.y << " " << w.width
                                 << "x" << w.height << ", want " << want_w.x << "," << want_w.y
                                 << " " << want_w.width << "x" << want_w.height;
  }

  std::filesystem::path dir_;
  GtkWindow* win_[3] = {};
  X11WindowSystem ws_;
  GlibMain main_;
  Placement p_{ws_, main_};
  std::vector<std::string> health_;
};

TEST_F(X11PlacementTest, ScreensAreReadInBottomLeftPoints) {
  const auto screens = ws_.screens();
  ASSERT_EQ(screens.size(), 2u);
  const double s = scale();
  EXPECT_EQ(screens[0].frame, (ScreenPts{0, 0, 1280 / s, 800 / s}));
  EXPECT_EQ(screens[1].frame, (ScreenPts{1280 / s, 0, 1280 / s, 800 / s}));
  // Monitors as the shell reports them: physical pixels with the scale factor.
  auto mons = ws_.monitors();
  ASSERT_TRUE(mons);
  EXPECT_EQ((*mons)[1].x, 1280);
  EXPECT_EQ((*mons)[1].w, 1280u);
  EXPECT_EQ((*mons)[1].scale_factor, s);

  XWarpPointer(dpy(), None, DefaultRootWindow(dpy()), 0, 0, 0, 0, 1900, 100);
  XSync(dpy(), False);
  const PointPts c = ws_.cursor();
  EXPECT_EQ(c.x, 1900 / s);
  EXPECT_EQ(c.y, 700 / s);
}

TEST_F(X11PlacementTest, ChangeSequenceMovesAndTheListenerHearsWhenThePointerMoves) {
  ASSERT_EQ(ws_.screens().size(), 2u);  // the first read starts watching the server
  int heard = 0;
  ws_.set_change_listener([&] { ++heard; });
  Display* other = XOpenDisplay(DisplayString(dpy()));
  ASSERT_NE(other, nullptr);
  for (int x : {300, 900, 1500}) {
    wait_until([] { return false; }, 20);  // nothing else pending
    const auto seq = ws_.change_sequence();
    const int before = heard;
    ASSERT_TRUE(seq);
    // A device motion, as from a mouse or a touchpad (XTest events are raw events too).
    XTestFakeMotionEvent(other, -1, x, 400, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(wait_until([&] { return ws_.change_sequence() != seq; })) << "x " << x;
    EXPECT_GT(heard, before) << "x " << x;
  }
  // At rest, nothing is heard.
  wait_until([] { return false; }, 100);
  const int settled = heard;
  wait_until([] { return false; }, 300);
  EXPECT_EQ(heard, settled);
  ws_.set_change_listener(nullptr);
  XTestFakeMotionEvent(other, -1, 700, 500, CurrentTime);
  XSync(other, False);
  wait_until([] { return false; }, 100);
  EXPECT_EQ(heard, settled);
  XCloseDisplay(other);
}

// The pointer's moves leave the layout sequence where it is, and a probe on another thread,
// through a connection of its own, reads the pointer exactly as cursor() does (at scale 2,
// odd pixels too).
TEST_F(X11PlacementTest, ProbeReadsThePointerAsCursorDoesAndMovesLeaveTheLayoutSequence) {
  ASSERT_EQ(ws_.screens().size(), 2u);
  auto probe = ws_.pointer_probe();
  ASSERT_NE(probe, nullptr);
  Display* other = XOpenDisplay(DisplayString(dpy()));
  ASSERT_NE(other, nullptr);
  const std::pair<int, int> kAt[] = {{301, 401}, {1900, 100}, {1280, 0}, {2559, 799}};
  for (auto [x, y] : kAt) {
    wait_until([] { return false; }, 20);  // nothing else pending
    const auto seq = ws_.change_sequence();
    const auto layout = ws_.layout_sequence();
    ASSERT_TRUE(layout);
    XTestFakeMotionEvent(other, -1, x, y, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(wait_until([&] { return ws_.change_sequence() != seq; })) << "x " << x;
    EXPECT_EQ(ws_.layout_sequence(), layout) << "x " << x;
    std::optional<PointPts> read;
    std::thread([&] { read = probe->read(); }).join();
    ASSERT_TRUE(read) << "x " << x;
    const PointPts c = ws_.cursor();
    EXPECT_EQ(read->x, c.x) << "x " << x;
    EXPECT_EQ(read->y, c.y) << "x " << x;
  }
  XCloseDisplay(other);
}

TEST_F(X11PlacementTest, LayoutFollowsWorkAreaAndMonitorChanges) {
  ASSERT_EQ(ws_.screens().size(), 2u);
  Display* d = dpy();
  const Window root = DefaultRootWindow(d);
  const Atom workarea = XInternAtom(d, "_NET_WORKAREA", False);

  // A 30-pixel panel along the top: the visible frame loses its top band.
  const long area[4] = {0, 30, 2560, 770};
  XChangeProperty(d, root, workarea, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(area), 4);
  XSync(d, False);
  EXPECT_TRUE(wait_until([&] {
    const double s = scale();
    return ws_.screens()[0].visible == ScreenPts{0, 0, 1280 / s, 770 / s};
  })) << debug_text(ws_.screens()[0].visible);
  XDeleteProperty(d, root, workarea);

  // The second monitor goes away and comes back.
  XRRDeleteMonitor(d, root, XInternAtom(d, "KOVA-B", False));
  XSync(d, False);
  EXPECT_TRUE(wait_until([&] { return ws_.screens().size() == 1; }));
  split_root_into_two_monitors();
  EXPECT_TRUE(wait_until([&] { return ws_.screens().size() == 2; }));
}

TEST_F(X11PlacementTest, PairFollowsCommandsWithStatesAndInputShape) {
  const auto screens = ws_.screens();
  ASSERT_EQ(screens.size(), 2u);

  // Start-up on the monitor under the cursor, docked right (no persisted side).
  XWarpPointer(dpy(), None, DefaultRootWindow(dpy()), 0, 0, 0, 0, 1900, 400);
  XSync(dpy(), False);
  // A glass style from the last run, and a compositor that offers blur behind windows.
  std::filesystem::create_directories(dir_);
  {
    std::FILE* f = std::fopen((dir_ / "tevra_style").c_str(), "w");
    std::fputs("glass", f);
    std::fclose(f);
  }
  const Atom blur = XInternAtom(dpy(), "_KDE_NET_WM_BLUR_BEHIND_REGION", False);
  p_.startup_sticky();
  p_.startup_workspace();
  p_.startup_edge_zone();
  ASSERT_TRUE(p_.show_workspace());
  ASSERT_TRUE(wait_until([&] {
    return gtk_widget_get_mapped(GTK_WIDGET(workspace())) &&
           gtk_widget_get_mapped(GTK_WIDGET(sticky()));
  }));
  expect_pair_on(screens[1], false, true, "start-up");
  auto has_blur = [&](GtkWindow* w) {
    int n = 0;
    Atom* props = XListProperties(dpy(), xid(w), &n);
    const bool found = std::find(props, props + n, blur) != props + n;
    if (props) XFree(props);
    return found;
  };
  EXPECT_TRUE(has_blur(sticky())) << "glass applied before the window existed reaches it";
  EXPECT_FALSE(has_blur(workspace()));
  ASSERT_TRUE(p_.set_tevra_style("black"));
  XSync(dpy(), False);
  EXPECT_FALSE(has_blur(sticky()));

  // Always on every desktop; kept above when a window manager handles the states.
  for (GtkWindow* w : {sticky(), workspace()}) {
    EXPECT_EQ(cardinal_of(xid(w), "_NET_WM_DESKTOP"), 0xFFFFFFFFul);
    if (wm_running()) {
      ASSERT_TRUE(wait_until([&] {
        auto st = atoms_of(xid(w), "_NET_WM_STATE");
        // A manager without the sticky state shows every-desktop windows by desktop alone.
        const bool sticky_known =
            has(atoms_of(DefaultRootWindow(dpy()), "_NET_SUPPORTED"), "_NET_WM_STATE_STICKY");
        return has(st, "_NET_WM_STATE_ABOVE") && (!sticky_known || has(st, "_NET_WM_STATE_STICKY"));
      })) << "window manager states of "
          << gtk_window_get_title(w) << ": "
          << ::testing::PrintToString(atoms_of(xid(w), "_NET_WM_STATE"));
    }
  }

  // The workspace starts click-through: an empty input shape; a drag restores it.
  EXPECT_EQ(input_rects(workspace()), 0);
  EXPECT_GE(input_rects(sticky()), 1);
  p_.set_workspace_drag_active(true);
  wait_until([&] { return input_rects(workspace()) > 0; });
  EXPECT_GE(input_rects(workspace()), 1);
  ws_.set_ignores_mouse(WindowLabel::Workspace, true);
  EXPECT_EQ(input_rects(workspace()), 0);

  // Focus goes to the workspace, also outside any input event.
  if (wm_running()) {
    ASSERT_TRUE(p_.focus_workspace());
    EXPECT_TRUE(wait_until([&] { return active_window() == xid(workspace()); }));
  }

  // Flip sides on the same monitor, then cycle to the other one.
  ASSERT_TRUE(p_.set_dock_edge(true));
  expect_pair_on(screens[1], true, true, "dock left");
  ASSERT_TRUE(p_.move_to_active_monitor());
  expect_pair_on(screens[0], true, false, "cycled");

  // Summon to the cursor's monitor keeping the side.
  XWarpPointer(dpy(), None, DefaultRootWindow(dpy()), 0, 0, 0, 0, 2000, 300);
  XSync(dpy(), False);
  p_.summon_here(std::nullopt);
  expect_pair_on(screens[1], true, false, "summoned");

  // Levels follow the rule; a healthy pair gives the health check nothing to say.
  p_.set_pair_expanded(true);
  wait_until([] { return false; }, 200);
  EXPECT_EQ(ws_.chrome(WindowLabel::Sticky)->level, 22);
  HealthCheckState state;
  p_.health_check(state);
  EXPECT_TRUE(health_.empty()) << health_[0];

  // Keep-above removed behind the app's back reads as drift and is reasserted.
  if (wm_running()) {
    gdk_window_set_keep_above(gtk_widget_get_window(GTK_WIDGET(workspace())), FALSE);
    ASSERT_TRUE(wait_until(
        [&] { return !has(atoms_of(xid(workspace()), "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"); }));
    p_.health_check(state);
    ASSERT_EQ(health_.size(), 1u);
    EXPECT_EQ(health_[0],
              "[tevra] HEALTH: workspace chrome drift level=0 sharing=1 behavior=257 → reassert");
    EXPECT_TRUE(wait_until(
        [&] { return has(atoms_of(xid(workspace()), "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"); }));
  }
}

TEST_F(X11PlacementTest, StripMonitorFollowsMovesMadeOutsideTheApp) {
  const auto screens = ws_.screens();
  ASSERT_EQ(screens.size(), 2u);
  ws_.set_frame(WindowLabel::Sticky, ScreenPts{0, 0, kStickyWidthPts, screens[0].frame.h});
  ASSERT_TRUE(ws_.show(WindowLabel::Sticky));
  auto monitor_x = [&] {
    auto m = ws_.current_monitor(WindowLabel::Sticky);
    return m && *m ? (*m)->x : -1;
  };
  ASSERT_TRUE(wait_until(
      [&] { return gtk_widget_get_mapped(GTK_WIDGET(sticky())) && x_rect(sticky()).x < 1280; }));
  ASSERT_TRUE(wait_until([&] { return monitor_x() == 0; }));
  ASSERT_EQ(ws_.window_screen_frame(WindowLabel::Sticky), screens[0].frame);

  // Another client (a user's tool, the window manager) moves it to the second monitor: the
  // per-tick reads, which keep the frame between server events, see the move.
  const auto seq = ws_.change_sequence();
  const auto layout = ws_.layout_sequence();
  ASSERT_TRUE(seq);
  ASSERT_TRUE(layout);
  Display* other = XOpenDisplay(DisplayString(dpy()));
  ASSERT_NE(other, nullptr);
  XMoveWindow(other, xid(sticky()), 1280 + 100, 50);
  XSync(other, False);
  XCloseDisplay(other);
  EXPECT_TRUE(wait_until([&] { return monitor_x() == 1280; })) << "monitor x " << monitor_x();
  EXPECT_EQ(ws_.window_screen_frame(WindowLabel::Sticky), screens[1].frame);
  // The polling task, which reuses its reads while the change sequence stands, sees it move;
  // and so does its probing of a moving pointer, which reads afresh on a layout change.
  EXPECT_NE(ws_.change_sequence(), seq);
  EXPECT_NE(ws_.layout_sequence(), layout);

  // And a move of our own back to the first.
  ws_.set_frame(WindowLabel::Sticky, ScreenPts{0, 0, kStickyWidthPts, screens[0].frame.h});
  EXPECT_TRUE(wait_until([&] { return monitor_x() == 0; }));
}

}  // namespace
}  // namespace kova
