#include "native/windowing/x11_window_system.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace kova {

namespace {

// One monitor in device pixels, X root coordinates.
struct Head {
  GdkRectangle rect{};
  GdkRectangle work{};
  std::string name;
  bool primary = false;
};

// The monitors with the primary first, and what converts to and from the spaces above.
struct Layout {
  std::vector<Head> heads;
  int scale = 1;  // device pixels per point (GDK's window scale)

  int ox() const { return heads[0].rect.x; }
  int oy() const { return heads[0].rect.y; }
  int primary_h() const { return heads[0].rect.height; }

  ScreenPts to_pts(const GdkRectangle& r) const {
    const double s = scale;
    return {(r.x - ox()) / s, (primary_h() - (r.y - oy()) - r.height) / s, r.width / s,
            r.height / s};
  }
  PhysRect to_phys(const GdkRectangle& r) const {
    return {r.x - ox(), r.y - oy(), static_cast<uint32_t>(std::max(r.width, 0)),
            static_cast<uint32_t>(std::max(r.height, 0))};
  }
  MonitorInfo monitor(const Head& h) const {
    MonitorInfo m;
    if (!h.name.empty()) m.name = h.name;
    const PhysRect r = to_phys(h.rect);
    m.x = r.x;
    m.y = r.y;
    m.w = r.w;
    m.h = r.h;
    m.work_area = to_phys(h.work);
    m.scale_factor = scale;
    return m;
  }
  // The head a device rectangle overlaps most (the first on a tie); -1 for none.
  int head_of(const GdkRectangle& r) const {
    int best = -1;
    long best_area = 0;
    for (size_t i = 0; i < heads.size(); ++i) {
      GdkRectangle inter;
      if (!gdk_rectangle_intersect(&r, &heads[i].rect, &inter)) continue;
      const long area = long(inter.width) * inter.height;
      if (area > best_area) {
        best = static_cast<int>(i);
        best_area = area;
      }
    }
    return best;
  }
};

// What turns root coordinates into cursor points, for pointer probes on other threads: set
// whenever the layout is read.
struct PointerSpace {
  std::mutex mu;
  bool known = false;  // guarded by mu, like the rest
  int scale = 1;
  int ox = 0;
  int oy = 0;
  int primary_h = 0;
};

Display* xdisplay() {
  GdkDisplay* d = gdk_display_get_default();
  if (!d || !GDK_IS_X11_DISPLAY(d)) return nullptr;
  return GDK_DISPLAY_XDISPLAY(d);
}

int gdk_scale() {
  GdkDisplay* d = gdk_display_get_default();
  if (!d || gdk_display_get_n_monitors(d) == 0) return 1;
  return std::max(1, gdk_monitor_get_scale_factor(gdk_display_get_monitor(d, 0)));
}

std::vector<long> root_cardinals(Display* dpy, const char* name) {
  std::vector<long> out;
  Atom atom = XInternAtom(dpy, name, True);
  if (atom == None) return out;
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), atom, 0, 1024, False, XA_CARDINAL, &type,
                         &format, &n, &after, &data) == Success &&
      data && format == 32) {
    const long* v = reinterpret_cast<const long*>(data);
    out.assign(v, v + n);
  }
  if (data) XFree(data);
  return out;
}

// RandR 1.5 monitors include splits the user defined without outputs of their own, which
// GDK leaves out; GDK's list is the fall-back.
std::vector<Head> read_heads(Display* dpy, int scale) {
  std::vector<Head> heads;
  int ev = 0, err = 0, major = 0, minor = 0;
  if (dpy && XRRQueryExtension(dpy, &ev, &err) && XRRQueryVersion(dpy, &major, &minor) &&
      (major > 1 || (major == 1 && minor >= 5))) {
    int n = 0;
    XRRMonitorInfo* mons = XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &n);
    for (int i = 0; mons && i < n; ++i) {
      Head h;
      h.rect = {mons[i].x, mons[i].y, mons[i].width, mons[i].height};
      char* name = XGetAtomName(dpy, mons[i].name);
      if (name) {
        h.name = name;
        XFree(name);
      }
      h.primary = mons[i].primary;
      heads.push_back(h);
    }
    if (mons) XRRFreeMonitors(mons);
  }
  if (heads.empty()) {
    GdkDisplay* d = gdk_display_get_default();
    const int n = d ? gdk_display_get_n_monitors(d) : 0;
    for (int i = 0; i < n; ++i) {
      GdkMonitor* m = gdk_display_get_monitor(d, i);
      GdkRectangle g;
      gdk_monitor_get_geometry(m, &g);
      Head h;
      h.rect = {g.x * scale, g.y * scale, g.width * scale, g.height * scale};
      if (const char* model = gdk_monitor_get_model(m)) h.name = model;
      h.primary = gdk_monitor_is_primary(m);
      heads.push_back(h);
    }
  }
  return heads;
}

Layout read_layout() {
  Layout l;
  l.scale = gdk_scale();
  Display* dpy = xdisplay();
  l.heads = read_heads(dpy, l.scale);
  if (l.heads.empty()) {
    Head h;
    if (dpy)
      h.rect = {0, 0, DisplayWidth(dpy, DefaultScreen(dpy)),
                DisplayHeight(dpy, DefaultScreen(dpy))};
    l.heads.push_back(h);
  }
  auto primary =
      std::find_if(l.heads.begin(), l.heads.end(), [](const Head& h) { return h.primary; });
  if (primary != l.heads.end() && primary != l.heads.begin())
    std::rotate(l.heads.begin(), primary, primary + 1);

  // The work area of the current desktop, clipped to each monitor.
  std::vector<long> wa = dpy ? root_cardinals(dpy, "_NET_WORKAREA") : std::vector<long>{};
  std::vector<long> desk = dpy ? root_cardinals(dpy, "_NET_CURRENT_DESKTOP") : std::vector<long>{};
  const size_t d = desk.empty() ? 0 : static_cast<size_t>(desk[0]);
  for (Head& h : l.heads) {
    h.work = h.rect;
    if (wa.size() >= 4 * (d + 1)) {
      GdkRectangle area{int(wa[4 * d]), int(wa[4 * d + 1]), int(wa[4 * d + 2]), int(wa[4 * d + 3])};
      GdkRectangle inter;
      if (gdk_rectangle_intersect(&area, &h.rect, &inter)) h.work = inter;
    }
  }
  return l;
}

std::vector<Atom> window_atoms(Display* dpy, Window w, const char* name) {
  std::vector<Atom> out;
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 64, False, XA_ATOM, &type,
                         &format, &n, &after, &data) == Success &&
      data && format == 32) {
    const Atom* a = reinterpret_cast<const Atom*>(data);
    out.assign(a, a + n);
  }
  if (data) XFree(data);
  return out;
}

bool wm_supports(const char* hint) {
  GdkScreen* screen = gdk_screen_get_default();
  return screen && GDK_IS_X11_SCREEN(screen) &&
         gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string(hint));
}

}  // namespace

// How long a read kept against unreported changes may serve. The health check reads the
// layout and the windows' frames every second; most of those reads come from the caches.
constexpr std::chrono::seconds kCacheAge{3};

struct X11WindowSystem::Impl {
  struct State {
    int64_t level = 0;
    uint64_t sharing_type = 1;
    uint64_t collection_behavior = 0;
    bool glass = false;
    bool hides_on_deactivate = true;
    bool movable = true;
    bool restorable = true;
  };
  std::array<State, 3> state;

  // The monitor layout is read from the server on demand and kept until RandR or the work
  // area reports a change (the polling task reads the cursor and the strip's monitor up to
  // 30 times a second while the pointer moves). An age of kCacheAge bounds the damage of a
  // change that went unreported.
  std::optional<Layout> layout;
  std::chrono::steady_clock::time_point layout_at;
  bool watching = false;
  int randr_event_base = -1;
  Atom workarea = None;
  Atom current_desktop = None;
  Atom frame_extents = None;
  gulong monitors_changed = 0;
  int xi_opcode = -1;  // XInput 2 raw motion moves `sequence` on every pointer move

  // Moves on every event after which the per-tick reads may differ; see change_sequence().
  std::atomic<uint64_t> sequence{0};
  std::atomic<uint64_t> layout_sequence{0};    // the same without the pointer's moves
  std::atomic<bool> sequence_complete{false};  // the pointer's moves are seen too
  std::function<void()> on_change;             // main thread, like every bump
  // `layout`: more than the pointer may have changed.
  void bump(bool layout = true) {
    if (layout) layout_sequence.fetch_add(1);
    sequence.fetch_add(1);
    if (on_change) on_change();
  }

  std::shared_ptr<PointerSpace> pointer_space = std::make_shared<PointerSpace>();

  // The strip's outer rectangle, which the polling task maps to a monitor on every tick, costs
  // server round trips to read. It is kept until any window is configured, mapped, unmapped or
  // reparented, its frame extents change, or we move or show it ourselves; kCacheAge bounds it too.
  struct Frame {
    GdkRectangle rect{};
    std::chrono::steady_clock::time_point at;
  };
  std::array<std::optional<Frame>, 3> frames;
  GdkRectangle cached_rect(GtkWindow* win, size_t i, int scale);

  // Each window's _NET_WM_STATE as the window manager last wrote it, which the health check
  // reads every second: kept until a change of that property, a map, unmap or reparent.
  Atom net_wm_state = None;
  std::array<std::optional<std::vector<Atom>>, 3> wm_states;

  const Layout& get() {
    const auto now = std::chrono::steady_clock::now();
    if (!layout || now - layout_at >= kCacheAge) {
      watch();
      layout = read_layout();
      layout_at = now;
      std::lock_guard lock(pointer_space->mu);
      pointer_space->known = true;
      pointer_space->scale = layout->scale;
      pointer_space->ox = layout->ox();
      pointer_space->oy = layout->oy();
      pointer_space->primary_h = layout->primary_h();
    }
    return *layout;
  }

  void watch() {
    if (watching) return;
    Display* dpy = xdisplay();
    if (!dpy) return;
    watching = true;
    int error_base = 0;
    if (!XRRQueryExtension(dpy, &randr_event_base, &error_base)) randr_event_base = -1;
    workarea = XInternAtom(dpy, "_NET_WORKAREA", False);
    current_desktop = XInternAtom(dpy, "_NET_CURRENT_DESKTOP", False);
    frame_extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
    net_wm_state = XInternAtom(dpy, "_NET_WM_STATE", False);
    const Window root = DefaultRootWindow(dpy);
    XWindowAttributes attrs;
    if (XGetWindowAttributes(dpy, root, &attrs)) {
      XSelectInput(dpy, root, attrs.your_event_mask | PropertyChangeMask | StructureNotifyMask);
    }
    if (randr_event_base >= 0) {
      XRRSelectInput(dpy, root,
                     RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
    // Raw motion reaches this client wherever the pointer is and whoever grabs it. The swipe
    // monitor selects the same mask on the root window; a second selection changes nothing.
    // GDK has already agreed on an XInput 2 version for this connection (asking again for an
    // older one is an error).
    int xi_event_base = 0, xi_error_base = 0;
    if (XQueryExtension(dpy, "XInputExtension", &xi_opcode, &xi_event_base, &xi_error_base)) {
      unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
      XISetMask(bits, XI_RawMotion);
      XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
      XISelectEvents(dpy, root, &mask, 1);
      sequence_complete = true;
    } else {
      xi_opcode = -1;
    }
    gdk_window_add_filter(nullptr, &Impl::filter, this);
    monitors_changed = g_signal_connect_swapped(gdk_screen_get_default(), "monitors-changed",
                                                G_CALLBACK(+[](Impl* self) {
                                                  self->layout.reset();
                                                  self->bump();
                                                }),
                                                this);
  }

  void unwatch() {
    if (!watching) return;
    gdk_window_remove_filter(nullptr, &Impl::filter, this);
    if (monitors_changed) g_signal_handler_disconnect(gdk_screen_get_default(), monitors_changed);
    watching = false;
  }

  // Raw motion on the root, and the pointer crossing into or out of one of our windows
  // (which GDK selects on them anyway).
  static bool pointer_moved(const XEvent* ev, int xi_opcode) {
    if (ev->type == EnterNotify || ev->type == LeaveNotify) return true;
    if (ev->type != GenericEvent || ev->xcookie.extension != xi_opcode) return false;
    const int t = ev->xcookie.evtype;
    return t == XI_RawMotion || t == XI_Enter || t == XI_Leave;
  }

  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const XEvent* ev = static_cast<const XEvent*>(native);
    const bool randr =
        self->randr_event_base >= 0 && (ev->type == self->randr_event_base + RRScreenChangeNotify ||
                                        ev->type == self->randr_event_base + RRNotify);
    const bool area = ev->type == PropertyNotify && (ev->xproperty.atom == self->workarea ||
                                                     ev->xproperty.atom == self->current_desktop);
    const bool root_resized =
        ev->type == ConfigureNotify && ev->xconfigure.window == DefaultRootWindow(ev->xany.display);
    if (randr || area || root_resized) self->layout.reset();
    const bool moved = ev->type == ConfigureNotify || ev->type == MapNotify ||
                       ev->type == UnmapNotify || ev->type == ReparentNotify ||
                       (ev->type == PropertyNotify && ev->xproperty.atom == self->frame_extents);
    if (moved || (ev->type == PropertyNotify && ev->xproperty.atom == self->net_wm_state)) {
      self->wm_states = {};
    }
    if (randr || area || root_resized || moved) {
      self->frames = {};
      self->bump();
    } else if (pointer_moved(ev, self->xi_opcode)) {
      self->bump(/*layout=*/false);
    }
    return GDK_FILTER_CONTINUE;
  }
};

X11WindowSystem::X11WindowSystem() : impl_(std::make_unique<Impl>()) {}
X11WindowSystem::~X11WindowSystem() { impl_->unwatch(); }

namespace {
size_t idx(WindowLabel w) { return static_cast<size_t>(w); }

// The window's outer rectangle in device pixels, root coordinates.
std::optional<GdkRectangle> device_rect(GtkWindow* win, int scale) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(win));
  GdkRectangle r{};
  if (gw && gtk_widget_get_realized(GTK_WIDGET(win))) {
    gdk_window_get_frame_extents(gw, &r);
  } else {
    gtk_window_get_position(win, &r.x, &r.y);
    gtk_window_get_size(win, &r.width, &r.height);
  }
  return GdkRectangle{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}
}  // namespace

// The window's outer rectangle for per-tick reads, from `frames` while it holds.
GdkRectangle X11WindowSystem::Impl::cached_rect(GtkWindow* win, size_t i, int scale) {
  watch();
  auto& slot = frames[i];
  const auto now = std::chrono::steady_clock::now();
  if (!slot || now - slot->at >= kCacheAge) {
    const GdkRectangle r = *device_rect(win, scale);
    // Only a realized window's frame is kept: before that GTK answers from memory anyway.
    if (!watching || !gtk_widget_get_realized(GTK_WIDGET(win))) return r;
    slot = Frame{r, now};
  }
  return slot->rect;
}

namespace {
// Sets or removes the blur-behind hint on a realized window.
void apply_blur_hint(GtkWindow* win, bool on) {
  Display* dpy = xdisplay();
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(win));
  if (!dpy || !gw) return;
  // Only a compositor that blurs behind windows has interned this atom.
  Atom blur = XInternAtom(dpy, "_KDE_NET_WM_BLUR_BEHIND_REGION", True);
  if (blur == None) return;
  const Window xid = GDK_WINDOW_XID(gw);
  if (on) {
    // An empty region means the whole window.
    XChangeProperty(dpy, xid, blur, XA_CARDINAL, 32, PropModeReplace, nullptr, 0);
  } else {
    XDeleteProperty(dpy, xid, blur);
  }
}
}  // namespace

void X11WindowSystem::attach(WindowLabel w, GtkWindow* window) {
  windows_[idx(w)] = window;
  // Glass chosen before the window exists on the server is applied once it does.
  struct Link {
    X11WindowSystem* self;
    WindowLabel label;
  };
  g_signal_connect_data(
      window, "realize", G_CALLBACK(+[](GtkWidget* widget, Link* link) {
        apply_blur_hint(GTK_WINDOW(widget), link->self->impl_->state[idx(link->label)].glass);
      }),
      new Link{this, w}, [](gpointer data, GClosure*) { delete static_cast<Link*>(data); },
      GConnectFlags(0));
}

GtkWindow* X11WindowSystem::gtk_window(WindowLabel w) const { return windows_[idx(w)].load(); }

bool X11WindowSystem::has_window(WindowLabel w) { return gtk_window(w) != nullptr; }

std::optional<uint64_t> X11WindowSystem::change_sequence() {
  if (!impl_->sequence_complete.load()) return std::nullopt;
  return impl_->sequence.load();
}

void X11WindowSystem::set_change_listener(std::function<void()> listener) {
  impl_->on_change = std::move(listener);
}

std::optional<uint64_t> X11WindowSystem::layout_sequence() {
  if (!impl_->sequence_complete.load()) return std::nullopt;
  return impl_->layout_sequence.load();
}

namespace {
// The pointer through a server connection of its own: one round trip, and GDK's connection
// and the main thread stay out of it.
class X11PointerProbe final : public PointerProbe {
 public:
  X11PointerProbe(Display* dpy, int device, std::shared_ptr<PointerSpace> space)
      : dpy_(dpy), device_(device), space_(std::move(space)) {}
  ~X11PointerProbe() override { XCloseDisplay(dpy_); }

  std::optional<PointPts> read() override {
    int scale, ox, oy, primary_h;
    {
      std::lock_guard lock(space_->mu);
      if (!space_->known) return std::nullopt;
      scale = space_->scale;
      ox = space_->ox;
      oy = space_->oy;
      primary_h = space_->primary_h;
    }
    Window root_ret, child;
    double rx = 0, ry = 0, wx, wy;
    XIButtonState buttons{};
    XIModifierState mods;
    XIGroupState group;
    const Bool same_screen = XIQueryPointer(dpy_, device_, DefaultRootWindow(dpy_), &root_ret,
                                            &child, &rx, &ry, &wx, &wy, &buttons, &mods, &group);
    if (buttons.mask) XFree(buttons.mask);
    if (!same_screen) return std::nullopt;
    // cursor() asks GDK, which rounds the root position to its scaled units first.
    const int x = static_cast<int>(std::round(rx / scale));
    const int y = static_cast<int>(std::round(ry / scale));
    const double s = scale;
    return PointPts{(x * scale - ox) / s, (primary_h - (y * scale - oy)) / s};
  }

 private:
  Display* dpy_;
  int device_;  // the client's master pointer, as GDK's seat reads it
  std::shared_ptr<PointerSpace> space_;
};
}  // namespace

std::unique_ptr<PointerProbe> X11WindowSystem::pointer_probe() {
  Display* gdk_dpy = xdisplay();
  if (!gdk_dpy) return nullptr;
  Display* own = XOpenDisplay(DisplayString(gdk_dpy));
  if (!own) return nullptr;
  int opcode, event_base, error_base, major = 2, minor = 0, device = 0;
  if (!XQueryExtension(own, "XInputExtension", &opcode, &event_base, &error_base) ||
      XIQueryVersion(own, &major, &minor) != Success) {
    XCloseDisplay(own);
    return nullptr;
  }
  // The client pointer where one was chosen, else the first master pointer (GDK's seat
  // pointer either way).
  if (!XIGetClientPointer(own, None, &device) || device <= 0) {
    int n = 0;
    XIDeviceInfo* info = XIQueryDevice(own, XIAllMasterDevices, &n);
    for (int i = 0; info && i < n && device <= 0; ++i) {
      if (info[i].use == XIMasterPointer) device = info[i].deviceid;
    }
    if (info) XIFreeDeviceInfo(info);
  }
  if (device <= 0) {
    XCloseDisplay(own);
    return nullptr;
  }
  return std::make_unique<X11PointerProbe>(own, device, impl_->pointer_space);
}

std::vector<ScreenPair> X11WindowSystem::screens() {
  const Layout& l = impl_->get();
  std::vector<ScreenPair> out;
  for (const Head& h : l.heads) out.push_back({l.to_pts(h.rect), l.to_pts(h.work)});
  return out;
}

PointPts X11WindowSystem::cursor() {
  const Layout& l = impl_->get();
  GdkDisplay* d = gdk_display_get_default();
  int x = 0, y = 0;
  if (d) {
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
    if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  }
  const double s = l.scale;
  return {(x * l.scale - l.ox()) / s, (l.primary_h() - (y * l.scale - l.oy())) / s};
}

std::optional<ScreenPts> X11WindowSystem::window_screen_frame(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::nullopt;
  const Layout& l = impl_->get();
  const int i = l.head_of(impl_->cached_rect(win, idx(w), l.scale));
  if (i < 0) return std::nullopt;
  return l.to_pts(l.heads[i].rect);
}

void X11WindowSystem::set_frame(WindowLabel w, const ScreenPts& f) {
  GtkWindow* win = gtk_window(w);
  if (!win) return;
  const Layout& l = impl_->get();
  const double s = l.scale;
  // Device root coordinates of the top-left corner, then GTK's (scaled) units.
  const double dx = f.x * s + l.ox();
  const double dy = l.oy() + l.primary_h() - (f.y + f.h) * s;
  const int x = static_cast<int>(std::lround(dx / s));
  const int y = static_cast<int>(std::lround(dy / s));
  const int width = std::max(1, static_cast<int>(std::lround(f.w)));
  const int height = std::max(1, static_cast<int>(std::lround(f.h)));
  impl_->frames[idx(w)].reset();
  impl_->bump();
  gtk_window_move(win, x, y);
  gtk_window_resize(win, width, height);
}

void X11WindowSystem::set_level(WindowLabel w, int64_t level) {
  GtkWindow* win = gtk_window(w);
  if (!win) return;
  impl_->state[idx(w)].level = level;
  gtk_window_set_keep_above(win, level > 0);
}

void X11WindowSystem::set_collection_behavior(WindowLabel w, uint64_t behavior) {
  GtkWindow* win = gtk_window(w);
  if (!win) return;
  impl_->state[idx(w)].collection_behavior = behavior;
  // Sticky sets _NET_WM_STATE_STICKY and asks for desktop 0xFFFFFFFF (at map time for a
  // window not yet mapped).
  if (behavior & kCollectionAllDesktops) {
    gtk_window_stick(win);
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(win));
    if (gw && gtk_widget_get_mapped(GTK_WIDGET(win)) && wm_supports("_NET_WM_DESKTOP")) {
      gdk_x11_window_move_to_desktop(gw, 0xFFFFFFFF);
    }
  } else {
    gtk_window_unstick(win);
  }
}

void X11WindowSystem::set_sharing_type(WindowLabel w, uint64_t sharing_type) {
  if (!gtk_window(w)) return;
  impl_->state[idx(w)].sharing_type = sharing_type;
}

void X11WindowSystem::set_alpha(WindowLabel w, double alpha) {
  if (GtkWindow* win = gtk_window(w)) gtk_widget_set_opacity(GTK_WIDGET(win), alpha);
}

void X11WindowSystem::set_ignores_mouse(WindowLabel w, bool ignore) {
  GtkWindow* win = gtk_window(w);
  if (!win) return;
  if (ignore) {
    cairo_region_t* empty = cairo_region_create();
    gtk_widget_input_shape_combine_region(GTK_WIDGET(win), empty);
    cairo_region_destroy(empty);
  } else {
    gtk_widget_input_shape_combine_region(GTK_WIDGET(win), nullptr);
  }
}

void X11WindowSystem::order_front(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return;
  if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(win))) gdk_window_raise(gw);
}

// No window-manager counterpart: hiding on deactivation, user moves (the windows are
// undecorated) and session restore do not happen to these windows. Kept for chrome reads.
void X11WindowSystem::set_hides_on_deactivate(WindowLabel w, bool hides) {
  if (gtk_window(w)) impl_->state[idx(w)].hides_on_deactivate = hides;
}
void X11WindowSystem::set_movable(WindowLabel w, bool movable) {
  if (gtk_window(w)) impl_->state[idx(w)].movable = movable;
}
void X11WindowSystem::set_restorable(WindowLabel w, bool restorable) {
  if (gtk_window(w)) impl_->state[idx(w)].restorable = restorable;
}
void X11WindowSystem::invalidate_restorable_state(WindowLabel) {}

std::optional<WindowChrome> X11WindowSystem::chrome(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::nullopt;
  const Impl::State& st = impl_->state[idx(w)];
  WindowChrome c{st.level, st.sharing_type, st.collection_behavior};
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(win));
  // Only a mapped window under a window manager that handles the states tells the truth.
  Display* dpy = xdisplay();
  if (dpy && gw && gtk_widget_get_mapped(GTK_WIDGET(win))) {
    // Read from the server (GDK's cached state can lag behind the window manager's), or from
    // the copy kept since the last change the server reported.
    impl_->watch();
    auto& kept = impl_->wm_states[idx(w)];
    if (!kept || !impl_->watching) kept = window_atoms(dpy, GDK_WINDOW_XID(gw), "_NET_WM_STATE");
    const std::vector<Atom>& state = *kept;
    auto in_state = [&](const char* name) {
      return std::find(state.begin(), state.end(), XInternAtom(dpy, name, False)) != state.end();
    };
    if (c.level > 0 && wm_supports("_NET_WM_STATE_ABOVE") && !in_state("_NET_WM_STATE_ABOVE"))
      c.level = 0;
    if ((c.collection_behavior & kCollectionAllDesktops) && wm_supports("_NET_WM_STATE_STICKY") &&
        !in_state("_NET_WM_STATE_STICKY")) {
      c.collection_behavior &= ~kCollectionAllDesktops;
    }
  }
  return c;
}

std::expected<void, std::string> X11WindowSystem::set_glass(WindowLabel w, bool on) {
  GtkWindow* win = gtk_window(w);
  if (!win) return {};
  impl_->state[idx(w)].glass = on;
  if (gtk_widget_get_realized(GTK_WIDGET(win))) apply_blur_hint(win, on);
  return {};
}

ShellResult<std::vector<MonitorInfo>> X11WindowSystem::monitors() {
  const Layout& l = impl_->get();
  std::vector<MonitorInfo> out;
  for (const Head& h : l.heads) out.push_back(l.monitor(h));
  return out;
}

ShellResult<std::optional<MonitorInfo>> X11WindowSystem::primary_monitor() {
  const Layout& l = impl_->get();
  return std::optional<MonitorInfo>{l.monitor(l.heads[0])};
}

ShellResult<std::optional<MonitorInfo>> X11WindowSystem::current_monitor(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  const Layout& l = impl_->get();
  const int i = l.head_of(impl_->cached_rect(win, idx(w), l.scale));
  if (i < 0) return std::optional<MonitorInfo>{};
  return std::optional<MonitorInfo>{l.monitor(l.heads[i])};
}

ShellResult<PhysPos> X11WindowSystem::outer_position(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  const Layout& l = impl_->get();
  const GdkRectangle r = impl_->cached_rect(win, idx(w), l.scale);
  return PhysPos{r.x - l.ox(), r.y - l.oy()};
}

ShellResult<PhysSize> X11WindowSystem::outer_size(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  const GdkRectangle r = impl_->cached_rect(win, idx(w), impl_->get().scale);
  return PhysSize{static_cast<uint32_t>(std::max(r.width, 0)),
                  static_cast<uint32_t>(std::max(r.height, 0))};
}

ShellResult<bool> X11WindowSystem::is_visible(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(win)));
}

ShellResult<void> X11WindowSystem::show(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  impl_->frames[idx(w)].reset();
  impl_->bump();
  gtk_widget_show(GTK_WIDGET(win));
  return {};
}

ShellResult<void> X11WindowSystem::hide(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  impl_->frames[idx(w)].reset();
  impl_->bump();
  gtk_widget_hide(GTK_WIDGET(win));
  return {};
}

ShellResult<void> X11WindowSystem::set_focus(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  // Outside an input event there is no event time; the server's current time keeps window
  // managers with focus-stealing prevention from refusing the request.
  guint32 when = gtk_get_current_event_time();
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(win));
  if (when == GDK_CURRENT_TIME && gw && GDK_IS_X11_WINDOW(gw)) when = gdk_x11_get_server_time(gw);
  gtk_window_present_with_time(win, when);
  return {};
}

ShellResult<void> X11WindowSystem::set_always_on_top(WindowLabel w, bool on) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  gtk_window_set_keep_above(win, on);
  impl_->state[idx(w)].level = on ? 5 : 0;
  return {};
}

}  // namespace kova
