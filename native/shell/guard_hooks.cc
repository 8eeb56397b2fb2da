/*
 * Keeps the handles of the power guards, cursor polling and swipe recogniser in one process-wide
 * State, filled by the start functions and released by shutdown(). start_power_guards creates the
 * power StateBus and feeds it from D-Bus, display and mc observers. start_polling runs over that
 * same bus, creating it if the guards have not run. start_swipe turns recognised swipes into
 * "summon-kova" events on the core's event bus.
 */
#include "native/shell/guard_hooks.h"

#include <gdk/gdk.h>

#include "native/placement/dbus_sources.h"
#include "native/placement/polling.h"
#include "native/placement/swipe.h"
#include "native/placement/x11_sources.h"

namespace kova::guard_hooks {
namespace {

// The bus is shared with the display observer and the polling task.
struct State {
  std::shared_ptr<StateBus> bus;
  std::unique_ptr<PowerEventSource> dbus;
  std::unique_ptr<SourceHandle> display;
  std::unique_ptr<SourceHandle> mc;
  std::unique_ptr<CursorPolling> polling;
  std::unique_ptr<SwipeRecognizer> swipe;
  std::unique_ptr<WindowListSource> windows;
  std::unique_ptr<SourceHandle> swipe_monitor;
};

// A function-local static, built on first use and kept for the whole run.
State& state() {
  static State s;
  return s;
}

// Holds the EventBus by pointer, so the returned function must not outlive ctx.core; emit's result
// is dropped.
EmitFn bus_emitter(DesktopContext& ctx) {
  EventBus* bus = &ctx.core.bus;
  return [bus](std::string_view name, const nlohmann::ordered_json& payload) {
    (void)bus->emit(name, payload);
  };
}

}  // namespace

void start_power_guards(DesktopContext& ctx) {
  State& s = state();
  s.bus = setup_power_state();
  // The D-Bus callback keeps only a weak reference, so an event that arrives after the bus is gone
  // is dropped.
  std::weak_ptr<StateBus> weak = s.bus;
  s.dbus = start_dbus_power_source([weak](PowerEvent e) {
    if (auto b = weak.lock()) handle_event(*b, e);
  });
  s.display = install_display_observer(s.bus, asio_delayed_runner(ctx.core.runtime.io()));
  s.mc = install_mc_observers();
}

std::shared_ptr<StateBus> power_bus() { return state().bus; }

void start_polling(DesktopContext& ctx, Placement& placement) {
  State& s = state();
  // Polling may start without the power guards; it then gets a fresh bus, which power_bus() also
  // returns from then on.
  if (!s.bus) s.bus = setup_power_state();
  PollingTask::Options opt;
  opt.emit = bus_emitter(ctx);
  s.polling = start_cursor_polling(ctx.core.runtime.io(), placement, s.bus, std::move(opt));
}

void start_swipe(DesktopContext& ctx) {
  State& s = state();
  EmitFn emit = bus_emitter(ctx);
  s.swipe = std::make_unique<SwipeRecognizer>(system_epoch_ms, [emit](const std::string& dir) {
    emit("summon-kova", nlohmann::ordered_json{{"dir", dir}});
  });
  GdkWindow* root = gdk_get_default_root_window();
  // The root window's scale factor, or 1 when GDK has no root window.
  s.windows = x11_window_list_source(root ? gdk_window_get_scale_factor(root) : 1);
  s.swipe_monitor = install_swipe_monitor(*s.swipe, *s.windows);
}

void shutdown() {
  State& s = state();
  // Joins the polling thread, so that no tick outlives the windows and placement it uses. A tick
  // waiting on this (main) thread gives up after its bound.
  s.polling.reset();
  // The monitor is removed while the recogniser and window list it was given still exist.
  s.swipe_monitor.reset();
  s.mc.reset();
  s.display.reset();
  s.dbus.reset();
}

}  // namespace kova::guard_hooks
