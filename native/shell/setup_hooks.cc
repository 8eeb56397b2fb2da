// Hook bodies. Each module fills in its own functions; the contracts are in setup_hooks.h.
#include "native/shell/setup_hooks.h"

namespace kova::hooks {

// placement
void prepare_sticky(DesktopContext&) {}
void replace_sticky(DesktopContext&) {}
void on_focus(DesktopContext&, GtkWindow*) {}
void prepare_workspace(DesktopContext&) {}
void prepare_edge_zone(DesktopContext&) {}
void summon(DesktopContext&) {}
void install_window_commands(DesktopContext&) {}

// guards, polling, swipe
void install_guard_commands(DesktopContext&) {}
void start_power_guards(DesktopContext&) {}
void start_polling(DesktopContext&) {}
void start_swipe(DesktopContext&) {}

// sync
void start_store_observer(DesktopContext&) {}

// end
void shutdown(DesktopContext&) {}

}  // namespace kova::hooks
