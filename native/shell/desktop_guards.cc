#include "native/shell/desktop_guards.h"

#include <gdk/gdk.h>

#include <cstdlib>
#include <cstring>

#include "native/guards/dbus_sources.h"
#include "native/guards/x11_sources.h"
#include "native/placement/polling.h"
#include "native/swipe/swipe.h"
#include "native/swipe/x11_scroll_source.h"

namespace kova {

struct DesktopGuards::Impl {
  explicit Impl(AppCore& c) : core(c) {}
  AppCore& core;
  std::shared_ptr<StateBus> bus;
  std::unique_ptr<PowerEventSource> dbus;
  std::unique_ptr<SourceHandle> display;
  std::unique_ptr<SourceHandle> mc;
  std::unique_ptr<CursorPolling> polling;
  std::unique_ptr<SwipeRecognizer> swipe;
  std::unique_ptr<WindowListSource> windows;
  std::unique_ptr<ScrollMonitor> swipe_monitor;

  EmitFn emitter() {
    EventBus* b = &core.bus;
    return [b](std::string_view name, const nlohmann::ordered_json& payload) {
      (void)b->emit(name, payload);
    };
  }
};

DesktopGuards::DesktopGuards(AppCore& core) : impl_(std::make_unique<Impl>(core)) {}

DesktopGuards::~DesktopGuards() {
  Impl& s = *impl_;
  // A tick waiting on this (main) thread gives up after its bound, so the join ends.
  s.polling.reset();
  s.swipe_monitor.reset();
  s.mc.reset();
  s.display.reset();
  s.dbus.reset();
}

void DesktopGuards::start_power_guards(std::function<void()> on_shutdown) {
  Impl& s = *impl_;
  s.bus = setup_power_state();
  std::weak_ptr<StateBus> weak = s.bus;
  s.dbus = start_dbus_power_source(
      [weak](PowerEvent e) {
        if (auto b = weak.lock()) handle_event(*b, e);
      },
      log_to_stderr, std::move(on_shutdown));
  s.display = install_display_observer(s.bus, asio_delayed_runner(s.core.runtime.io()));
  s.mc = install_mc_observers();
}

void DesktopGuards::start_polling(Placement& placement) {
  Impl& s = *impl_;
  if (!s.bus) s.bus = setup_power_state();
  PollingTask::Options opt;
  opt.emit = s.emitter();
  // KOVA_TRACE_PLAN=1: a line per cursor plan run, to see that a still pointer costs none.
  if (const char* trace = std::getenv("KOVA_TRACE_PLAN"); trace && std::strcmp(trace, "1") == 0) {
    opt.plan_trace = log_to_stderr;
  }
  s.polling = start_cursor_polling(s.core.runtime.io(), placement, s.bus, std::move(opt));
}

void DesktopGuards::start_swipe() {
  Impl& s = *impl_;
  EmitFn emit = s.emitter();
  s.swipe = std::make_unique<SwipeRecognizer>(system_epoch_ms, [emit](const std::string& dir) {
    emit("summon-kova", nlohmann::ordered_json{{"dir", dir}});
  });
  GdkWindow* root = gdk_get_default_root_window();
  s.windows = x11_window_list_source(root ? gdk_window_get_scale_factor(root) : 1);
  // The polling task keeps the primary screen's height, which the monitor reads at each
  // gesture start to turn the cursor into the stacking list's top-left points.
  s.swipe_monitor =
      install_swipe_monitor(*s.swipe, *s.windows, [] { return primary_height_pts(); });
}

}  // namespace kova
