// Registers `set_reminder_prefs` {enabled: bool, morning: "HH:MM", leadMin: u32, texts?: object}
// into a registry (main thread). With a service the preferences take effect at once; without one
// (the browser-hosted mode, which shows no notifications) they are only kept.
#pragma once

#include "native/app/registry.h"

namespace kova {

class ReminderService;

void register_reminder_commands(Registry& registry, ReminderService* service);

}  // namespace kova
