// Hook bodies. Each module fills in its own functions; the contracts are in setup_hooks.h.
#include "native/shell/setup_hooks.h"

#include "native/shell/desktop_placement.h"
#include "native/shell/guard_commands.h"
#include "native/shell/guard_hooks.h"

namespace kova::hooks {

// placement
void prepare_sticky(DesktopContext& ctx) { desktop_placement::prepare_sticky(ctx); }
// Each placement hook forwards unchanged to the desktop_placement function of the same name.
void replace_sticky(DesktopContext& ctx) { desktop_placement::replace_sticky(ctx); }
void on_focus(DesktopContext& ctx, GtkWindow* window) { desktop_placement::on_focus(ctx, window); }
void prepare_workspace(DesktopContext& ctx) { desktop_placement::prepare_workspace(ctx); }
void prepare_edge_zone(DesktopContext& ctx) { desktop_placement::prepare_edge_zone(ctx); }
void summon(DesktopContext& ctx) { desktop_placement::summon(ctx); }
void install_window_commands(DesktopContext& ctx) { desktop_placement::install_window_commands(ctx); }

// guards, polling, swipe
void install_guard_commands(DesktopContext& ctx) { register_guard_commands(ctx.core.registry); }
// The guard hooks forward to guard_hooks in the same way.
void start_power_guards(DesktopContext& ctx) { guard_hooks::start_power_guards(ctx); }
// Polling receives the placement obtained from ctx, so it comes after the placement hooks in the
// start-up order.
void start_polling(DesktopContext& ctx) {
  guard_hooks::start_polling(ctx, desktop_placement::placement(ctx));
}
// Swipe needs only the context, unlike polling.
void start_swipe(DesktopContext& ctx) { guard_hooks::start_swipe(ctx); }

// sync
void start_store_observer(DesktopContext&) {}

// end
void shutdown(DesktopContext&) { guard_hooks::shutdown(); }

}  // namespace kova::hooks
