// Registers the note store's commands and the small app commands (open_url, app_version)
// into a registry.
#pragma once

#include "native/app/events.h"
#include "native/app/registry.h"

namespace kova {

// With a bus, a save, delete or move that kept another program's version of a file emits
// "disk-notice" { kind "conflict" | "trashed" | "kept", scope, id, copyId? } and a
// "notes-changed" { source "disk", scopes } so the pages read both versions.
void register_store_commands(Registry& registry, EventBus* bus = nullptr);

}  // namespace kova
