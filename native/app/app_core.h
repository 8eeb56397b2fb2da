// What both front ends share: the async runtime, the command registry with every command
// registered, and the event bus. The desktop app and the browser-hosted mode each build one
// AppCore and plug their transports and window system into it.
#pragma once

#include <memory>
#include <string>

#include "native/app/events.h"
#include "native/app/registry.h"
#include "native/app/runtime.h"
#include "native/sync/ics_collections.h"

namespace kova {

struct AppCore {
  // The pool reserved for blocking work (text recognition), so that it never holds up the
  // runtime's threads. Declared first so that it goes last: worker commands that wait for it
  // finish while the runtime stops.
  Runtime blocking{1};
  Runtime runtime;
  Registry registry;
  EventBus bus;
  // The mirror's calendar store (a folder of iCalendar collections).
  std::shared_ptr<IcsCollections> calendars = std::make_shared<IcsCollections>();
};

// Registers the commands that need no window system (store, open_url, app_version,
// export_ics, the photo text commands, the mirror's sync commands).
// Window commands are registered by the placement layer once a window system exists.
void register_core_commands(AppCore& core);

// Relays changes that other programs make to the mirror's collections to the pages as
// "external-changed" (payload null). Call once the strip's window exists.
void start_calendar_watch(AppCore& core);

// The version of this build ("1.1.0"), as `app_version` answers it.
const char* app_version();

}  // namespace kova
