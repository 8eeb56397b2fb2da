/*
 * Registers every command that needs no window system into the shared AppCore and links the
 * mirror's calendar store to its event bus. Window commands are left to the placement layer.
 */
#include "native/app/app_core.h"

#include "native/app/autostart.h"
#include "native/app/capture_commands.h"
#include "native/app/store_commands.h"
#include "native/app/sync_commands.h"
#include "native/ocr/process_recogniser.h"

namespace kova {

void register_core_commands(AppCore& core) {
  register_store_commands(core.registry, &core.bus);
  register_export_command(core.registry);
  register_ocr_commands(core.registry, core.blocking, make_process_recogniser());
  register_autostart_commands(core.registry);
  // When the sync root changes, the calendar watch is started again so that the new folder's
  // changes are relayed. The hook holds `core` by reference, so `core` must outlive the registry.
  register_sync_commands(
      core.registry, core.calendars,
      SyncHooks{.today = nullptr, .root_changed = [&core] { start_calendar_watch(core); }});
}

void start_calendar_watch(AppCore& core) {
  // The result of emit is dropped because "external-changed" uses only letters and '-', so the
  // name check cannot fail.
  core.calendars->watch([&core] { (void)core.bus.emit("external-changed", Json()); });
}

const char* app_version() { return KOVA_VERSION; }

}  // namespace kova
