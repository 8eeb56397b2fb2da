/*
 * Connects GDK and X11 events to the desktop-switch guard and the power bus. McObservers filters
 * root-window events and turns changes of the current-desktop and active-window properties into
 * guard triggers. DisplayObserver turns GDK monitor and screen signals into one begin-and-end
 * display reconfiguration on the shared StateBus. Each observer's destructor removes the filter or
 * signal handlers its constructor added, so releasing the returned handle stops observation. Each
 * install function logs the outcome, using standard error when no sink is given.
 */
#include "native/guards/x11_sources.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <string>
#include <vector>

#include "native/guards/mc_guard.h"

namespace kova {
namespace {

Display* x_display() {
  GdkDisplay* d = gdk_display_get_default();
  // When there is no default display, or the display is not an X11 display, the result is null and
  // the caller skips X11 observation.
  if (!d || !GDK_IS_X11_DISPLAY(d)) return nullptr;
  return GDK_DISPLAY_XDISPLAY(d);
}

// --- desktop-switch guard triggers --------------------------------------------------------

class McObservers final : public SourceHandle {
 public:
  McObservers(Display* dpy) {
    desktop_ = XInternAtom(dpy, "_NET_CURRENT_DESKTOP", False);
    active_ = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    root_ = gdk_get_default_root_window();
    // The root window must select property-change events, or no PropertyNotify reaches the filter.
    // The current mask is ORed in so that other selections are kept.
    gdk_window_set_events(
        root_, static_cast<GdkEventMask>(gdk_window_get_events(root_) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(root_, &McObservers::filter, this);
  }
  ~McObservers() override { gdk_window_remove_filter(root_, &McObservers::filter, this); }

 private:
  static GdkFilterReturn filter(GdkXEvent* xev, GdkEvent*, gpointer data) {
    auto* self = static_cast<McObservers*>(data);
    const XEvent* ev = static_cast<const XEvent*>(xev);
    if (ev->type == PropertyNotify &&
        (ev->xproperty.atom == self->desktop_ || ev->xproperty.atom == self->active_)) {
      mc_guard::on_guard_trigger();
    }
    // The filter only observes: GDK_FILTER_CONTINUE lets GDK go on processing every event as
    // usual.
    return GDK_FILTER_CONTINUE;
  }

  GdkWindow* root_ = nullptr;
  Atom desktop_ = None;
  Atom active_ = None;
};

// --- display changes ----------------------------------------------------------------------

class DisplayObserver final : public SourceHandle {
 public:
  DisplayObserver(std::shared_ptr<StateBus> bus, DelayedRunner later)
      : bus_(std::move(bus)), later_(std::move(later)) {
    display_ = gdk_display_get_default();
    screen_ = gdk_display_get_default_screen(display_);
    // Each handler gets `this` as its data, which is why the destructor disconnects every id
    // before the object goes away.
    ids_.push_back(g_signal_connect(display_, "monitor-added", G_CALLBACK(&on_monitor), this));
    ids_.push_back(g_signal_connect(display_, "monitor-removed", G_CALLBACK(&on_monitor), this));
    screen_ids_.push_back(
        g_signal_connect(screen_, "monitors-changed", G_CALLBACK(&on_screen), this));
    screen_ids_.push_back(g_signal_connect(screen_, "size-changed", G_CALLBACK(&on_screen), this));
  }
  ~DisplayObserver() override {
    for (gulong id : ids_) g_signal_handler_disconnect(display_, id);
    for (gulong id : screen_ids_) g_signal_handler_disconnect(screen_, id);
  }

 private:
  // GDK reports a finished change only: it is the start and the end of one reconfiguration.
  void changed() {
    // Each change swaps in Configuring at once and schedules its own return to Active 250 ms
    // later. A burst of changes thus ends 250 ms after the first scheduled task fires.
    display_reconfiguration(bus_, true, later_);
    display_reconfiguration(bus_, false, later_);
  }
  static void on_monitor(GdkDisplay*, GdkMonitor*, gpointer self) {
    static_cast<DisplayObserver*>(self)->changed();
  }
  static void on_screen(GdkScreen*, gpointer self) {
    static_cast<DisplayObserver*>(self)->changed();
  }

  std::shared_ptr<StateBus> bus_;
  DelayedRunner later_;
  GdkDisplay* display_ = nullptr;
  GdkScreen* screen_ = nullptr;
  std::vector<gulong> ids_, screen_ids_;
};

}  // namespace

std::unique_ptr<SourceHandle> install_mc_observers(LogSink log) {
  if (!log) log = log_to_stderr;
  // The disable switch is checked only here. When it is set, no filter is installed, and setting
  // it later does not remove an installed one.
  if (mc_guard::guard_disabled()) {
    log("[kova-mc] disabled by KOVA_DISABLE_MC_GUARD=1");
    return nullptr;
  }
  Display* dpy = x_display();
  std::unique_ptr<SourceHandle> h;
  if (!dpy) {
    log("[kova-mc] no X11 display; desktop switches are not observed");
  } else {
    h = std::make_unique<McObservers>(dpy);
  }
  // This line is written whether or not a filter was installed; without an X11 display the handle
  // returned is null.
  log("[kova-mc] observers installed (window=" + std::to_string(mc_guard::guard_window_ms()) +
      "ms)");
  return h;
}

std::unique_ptr<SourceHandle> install_display_observer(std::shared_ptr<StateBus> bus,
                                                       DelayedRunner later, LogSink log) {
  if (!log) log = log_to_stderr;
  // Without a default display no observer is built, and the caller receives null.
  if (!gdk_display_get_default()) {
    log("[kova-power] no display; display changes not observed");
    return nullptr;
  }
  auto h = std::make_unique<DisplayObserver>(std::move(bus), std::move(later));
  log("[kova-power] display observers installed");
  return h;
}

}  // namespace kova
