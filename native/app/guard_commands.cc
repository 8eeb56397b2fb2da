/*
 * Registers set_cloak_pref, which stores its boolean argument in the shared CLOAK_PREF flag on the
 * main thread.
 */
#include "native/app/guard_commands.h"

#include "native/guards/power.h"

namespace kova {

void register_guard_commands(Registry& registry) {
  registry.add("set_cloak_pref", RunOn::Main, [](const Args& args) -> CommandResult {
    auto enabled = args.boolean("enabled");
    if (!enabled) return std::unexpected(enabled.error());
    CLOAK_PREF.store(*enabled);
    return Json();
  });
}

}  // namespace kova
