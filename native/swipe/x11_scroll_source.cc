/*
 * Feeds system-wide X11 scrolling to the swipe recogniser and reads the window manager's stacking
 * list. SwipeMonitor selects XInput 2 raw motion on the root window and hooks a GDK event filter.
 * Each raw event is matched to a pointer device recorded by load_devices, reduced to scroll
 * amounts by raw_scroll_amounts, and given a phase by ScrollPhaser. It then goes to the
 * recogniser's local path when one of this process's windows is under the pointer, and otherwise
 * to the global path. The global path's block check, over_other_app, combines the pointer
 * position, the X11WindowList stacking list and cursor_over_other_app. Construction installs the
 * event selection and the filter; destruction removes both.
 */
#include "native/swipe/x11_scroll_source.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kova {
namespace {

Display* x_display() {
  GdkDisplay* d = gdk_display_get_default();
  // Answers null when GDK has no default display or uses a backend other than X11, and every
  // caller then gives up.
  if (!d || !GDK_IS_X11_DISPLAY(d)) return nullptr;
  return GDK_DISPLAY_XDISPLAY(d);
}

// Reads a 32-bit property as longs (Xlib's representation of format 32).
std::optional<std::vector<long>> long_property(Display* dpy, Window w, Atom prop, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads up to 4096 items from offset 0 without deleting the property. A failed call, no data, or
  // a property of another type or format all give nullopt.
  if (XGetWindowProperty(dpy, w, prop, 0, 4096, False, type, &actual, &format, &n, &after, &data) !=
          Success ||
      !data) {
    return std::nullopt;
  }
  std::optional<std::vector<long>> out;
  if (format == 32 && actual == type) {
    // Xlib returns format-32 data as an array of C longs, whatever the width of long, hence the
    // long pointer.
    const long* v = reinterpret_cast<const long*>(data);
    out.emplace(v, v + n);
  }
  XFree(data);
  return out;
}

// --- the window manager's stacking list ---------------------------------------------------

class X11WindowList final : public WindowListSource {
 public:
  // A scale of 0 or below becomes 1, so the divisions below never use zero or a negative scale.
  explicit X11WindowList(double scale) : scale_(scale > 0 ? scale : 1.0) {}

  std::optional<std::vector<StackedWindow>> on_screen_windows() override {
    Display* dpy = x_display();
    if (!dpy) return std::nullopt;
    const Window root = DefaultRootWindow(dpy);
    auto atom = [dpy](const char* name) { return XInternAtom(dpy, name, False); };
    auto stacking = long_property(dpy, root, atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
    // Without the EWMH stacking list (no compliant window manager) there is no answer at all, not
    // an empty list.
    if (!stacking) return std::nullopt;
    const Atom pid_atom = atom("_NET_WM_PID");
    const Atom type_atom = atom("_NET_WM_WINDOW_TYPE");
    const Atom normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    const Atom dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    const Atom state_atom = atom("_NET_WM_STATE");
    const Atom hidden = atom("_NET_WM_STATE_HIDDEN");
    const Atom desktop_atom = atom("_NET_WM_DESKTOP");
    auto current = long_property(dpy, root, atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL);

    GdkDisplay* gd = gdk_display_get_default();
    // The error trap makes X errors from vanished windows get ignored instead of aborting; it is
    // popped once after the loop.
    gdk_x11_display_error_trap_push(gd);  // listed windows may vanish while we read them
    std::vector<StackedWindow> out;
    // The property lists windows bottom to top, so iterating in reverse yields the front window
    // first.
    for (auto it = stacking->rbegin(); it != stacking->rend(); ++it) {  // top first
      const Window w = static_cast<Window>(*it);
      XWindowAttributes attrs;
      if (!XGetWindowAttributes(dpy, w, &attrs) || attrs.map_state != IsViewable) continue;
      auto desk = long_property(dpy, w, desktop_atom, XA_CARDINAL);
      // A window is skipped only when both its desktop and the current desktop are known and
      // differ. 0xFFFFFFFF is the EWMH "on all desktops" value, so such windows are kept.
      if (desk && !desk->empty() && current && !current->empty() &&
          static_cast<unsigned long>((*desk)[0]) != 0xFFFFFFFFul && (*desk)[0] != (*current)[0]) {
        continue;
      }
      auto state = long_property(dpy, w, state_atom, XA_ATOM);
      // Minimised windows carry the hidden state and are not on screen.
      if (state &&
          std::find(state->begin(), state->end(), static_cast<long>(hidden)) != state->end()) {
        continue;
      }
      StackedWindow s;
      auto type = long_property(dpy, w, type_atom, XA_ATOM);
      // Only the first type entry is checked. A window with no type is treated like a normal
      // window and keeps the default layer.
      if (type && !type->empty() && (*type)[0] != static_cast<long>(normal) &&
          (*type)[0] != static_cast<long>(dialog)) {
        s.layer = 1;  // docks, panels, desktop, notifications
      }
      auto pid = long_property(dpy, w, pid_atom, XA_CARDINAL);
      if (pid && !pid->empty()) s.pid = (*pid)[0];
      int x = 0, y = 0;
      Window child;
      // Bounds are filled only when the window's origin translates to root coordinates; otherwise
      // they keep StackedWindow's defaults. Dividing by the scale turns physical pixels into
      // points: at scale 2, x 400 becomes 200.
      if (XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child)) {
        s.x = x / scale_;
        s.y = y / scale_;
        s.w = attrs.width / scale_;
        s.h = attrs.height / scale_;
      }
      out.push_back(s);
    }
    gdk_x11_display_error_trap_pop_ignored(gd);
    return out;
  }

 private:
  double scale_;
};

// --- the scroll monitor -------------------------------------------------------------------

}  // namespace

// Raw values are packed, one per set mask bit, so `k` advances only on set bits. Traced: mask
// 0b0101 with values {9, 6} and h = 2 gives bit 0 the value 9 and bit 2 the value 6, so dx = 6. A
// valuator number of -1 never equals a bit index, so it never matches.
std::optional<ScrollAmounts> raw_scroll_amounts(const unsigned char* mask, int mask_len,
                                                const double* values, int h_valuator,
                                                int v_valuator) {
  ScrollAmounts a;
  bool scroll = false;
  for (int i = 0, k = 0; i < mask_len * 8; ++i) {
    if (!XIMaskIsSet(mask, i)) continue;
    const double v = values[k++];
    if (i == h_valuator) {
      a.dx += v;
      scroll = true;
    } else if (i == v_valuator) {
      a.dy += v;
      scroll = true;
    }
  }
  // An event whose set bits include no scroll valuator (plain pointer motion) is not a scroll.
  if (!scroll) return std::nullopt;
  return a;
}

namespace {

class SwipeMonitor final : public ScrollMonitor {
 public:
  SwipeMonitor(Display* dpy, int opcode, SwipeRecognizer& rec, WindowListSource& windows,
               std::function<double()> primary_height)
      : dpy_(dpy),
        opcode_(opcode),
        rec_(rec),
        windows_(windows),
        primary_height_(std::move(primary_height)) {
    // Devices are read before events are selected, so the first raw events already find their
    // device.
    load_devices();
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    // Raw events are selected for all master devices, but each one carries the id of the physical
    // slave device as `sourceid`, which is why devices_ is keyed by slave ids.
    XISelectEvents(dpy_, DefaultRootWindow(dpy_), &mask, 1);
    XFlush(dpy_);
    // A null window installs the filter for every event GDK sees, with `this` as its data.
    gdk_window_add_filter(nullptr, &SwipeMonitor::filter, this);
  }

  ~SwipeMonitor() override {
    // The filter is removed first, so no callback can reach the object while it is torn down. Then
    // an empty mask stops the raw events.
    gdk_window_remove_filter(nullptr, &SwipeMonitor::filter, this);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(dpy_, DefaultRootWindow(dpy_), &mask, 1);
    XFlush(dpy_);
  }

 private:
  // `h` and `v` are the device's scroll valuator numbers, -1 when absent.
  struct Device {
    int h = -1;  // horizontal scroll valuator
    int v = -1;
    ScrollDevice info;
  };

  bool device_property_set(int id, const char* name, bool need_true) {
    // Passing True looks the atom up without creating it, so a property name that no device uses
    // answers false.
    Atom prop = XInternAtom(dpy_, name, True);
    if (prop == None) return false;
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XIGetProperty(dpy_, id, prop, 0, 1, False, AnyPropertyType, &type, &format, &n, &after,
                      &data) != Success) {
      return false;
    }
    // With `need_true`, the property must be an 8-bit value whose first byte is nonzero; otherwise
    // its mere presence is enough.
    bool r = data && n > 0 && (!need_true || (format == 8 && data[0] != 0));
    if (data) XFree(data);
    return r;
  }

  void load_devices() {
    devices_.clear();
    GdkDisplay* gd = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gd);
    int n = 0;
    XIDeviceInfo* info = XIQueryDevice(dpy_, XIAllDevices, &n);
    for (int i = 0; info && i < n; ++i) {
      // Only physical pointers are kept (attached or floating slaves); master devices are skipped.
      if (info[i].use != XISlavePointer && info[i].use != XIFloatingSlave) continue;
      Device d;
      for (int c = 0; c < info[i].num_classes; ++c) {
        if (info[i].classes[c]->type != XIScrollClass) continue;
        auto* sc = reinterpret_cast<XIScrollClassInfo*>(info[i].classes[c]);
        (sc->scroll_type == XIScrollTypeHorizontal ? d.h : d.v) = sc->number;
      }
      // Devices without any scroll valuator are not recorded, so their raw events are dropped in
      // on_raw.
      if (d.h < 0 && d.v < 0) continue;
      const int id = info[i].deviceid;
      // Touchpad drivers expose tapping; mice and wheels do not.
      d.info.touchpad = device_property_set(id, "libinput Tapping Enabled", false) ||
                        device_property_set(id, "Synaptics Tap Action", false);
      d.info.natural = device_property_set(id, "libinput Natural Scrolling Enabled", true);
      devices_[id] = d;
    }
    if (info) XIFreeDeviceInfo(info);
    gdk_x11_display_error_trap_pop_ignored(gd);
  }

  static GdkFilterReturn filter(GdkXEvent* xev, GdkEvent*, gpointer data) {
    auto* self = static_cast<SwipeMonitor*>(data);
    XGenericEventCookie* cookie = &static_cast<XEvent*>(xev)->xcookie;
    if (cookie->type != GenericEvent || cookie->extension != self->opcode_ ||
        cookie->evtype != XI_RawMotion || !cookie->data) {
      // Both paths return CONTINUE, so GDK keeps processing every event.
      return GDK_FILTER_CONTINUE;
    }
    self->on_raw(static_cast<const XIRawEvent*>(cookie->data));
    // GDK has no use for raw events, but the window system counts them as pointer moves.
    return GDK_FILTER_CONTINUE;
  }

  void on_raw(const XIRawEvent* raw) {
    auto it = devices_.find(raw->sourceid);
    if (it == devices_.end()) {
      // A device plugged in since: re-read the list, at most once per unknown device.
      if (!unknown_.insert({raw->sourceid, true}).second) return;
      load_devices();
      it = devices_.find(raw->sourceid);
      if (it == devices_.end()) return;
    }
    const Device& d = it->second;
    const auto amounts =
        raw_scroll_amounts(raw->valuators.mask, raw->valuators.mask_len, raw->raw_values, d.h, d.v);
    if (!amounts) return;

    int64_t now = system_epoch_ms();
    ScrollEvent ev = phaser_.to_event(d.info, amounts->dx, amounts->dy,
                                      now < 0 ? 0 : static_cast<uint64_t>(now));
    if (pointer_over_own_window()) {
      rec_.handle_local_event(ev);
    } else {
      // The recogniser receives over_other_app as a callable rather than its result.
      rec_.handle_global_event(ev, [this] { return over_other_app(); });
    }
  }

  // Our windows that take input under the pointer (a click-through window does not count:
  // the scroll goes to whatever is behind it).
  bool pointer_over_own_window() {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    // GDK finds only this process's windows at the pointer position, so a non-null answer means
    // one of ours is under it.
    return pointer && gdk_device_get_window_at_position(pointer, nullptr, nullptr) != nullptr;
  }

  bool over_other_app() {
    const double p = primary_height_ ? primary_height_() : 0;
    // Without a primary height callback, or while it answers 0, nothing is treated as another
    // application.
    if (p == 0) return false;
    Window root_ret, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned int mask;
    if (!XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root_ret, &child, &rx, &ry, &wx, &wy,
                       &mask)) {
      return false;
    }
    auto list = windows_.on_screen_windows();
    if (!list) return false;
    const double scale = gdk_window_get_scale_factor(gdk_get_default_root_window());
    // Root pixels are divided by GDK's scale to get points, and y is flipped to bottom-up. For
    // example, with p = 800, ry = 200 and scale 1, y becomes 600.
    return cursor_over_other_app(rx / scale, p - ry / scale, p, *list, getpid());
  }

  Display* dpy_;
  int opcode_;
  SwipeRecognizer& rec_;
  WindowListSource& windows_;
  std::function<double()> primary_height_;
  ScrollPhaser phaser_;
  std::map<int, Device> devices_;
  // Source ids that already triggered a device reload.
  std::map<int, bool> unknown_;
};

}  // namespace

std::unique_ptr<WindowListSource> x11_window_list_source(double scale) {
  return std::make_unique<X11WindowList>(scale);
}

std::unique_ptr<ScrollMonitor> install_swipe_monitor(SwipeRecognizer& recognizer,
                                                     WindowListSource& windows,
                                                     std::function<double()> primary_height) {
  Display* dpy = x_display();
  // Without an X11 display, or without XInput below, the call logs one line and returns null.
  if (!dpy) {
    swipe_log("no X11 display; swipe monitor not installed");
    return nullptr;
  }
  // GDK has already negotiated XInput 2 on this connection; a server without scroll
  // valuators (before 2.1) simply reports no scrolling devices.
  int opcode, event, error;
  // The extension's opcode is kept so the filter can recognise its generic event cookies.
  if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error)) {
    swipe_log("XInput unavailable; swipe monitor not installed");
    return nullptr;
  }
  auto h =
      std::make_unique<SwipeMonitor>(dpy, opcode, recognizer, windows, std::move(primary_height));
  swipe_log("swipe monitor installed (global + local)");
  return h;
}

}  // namespace kova
