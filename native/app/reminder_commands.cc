/*
 * Registers the main-thread set_reminder_prefs command. It decodes enabled, morning and leadMin in
 * that order, copies texts undecoded when present, and hands the assembled object to the service
 * or, without one, to the state file.
 */
#include "native/app/reminder_commands.h"

#include "native/reminders/prefs.h"
#include "native/reminders/service.h"

namespace kova {

void register_reminder_commands(Registry& registry, ReminderService* service) {
  registry.add("set_reminder_prefs", RunOn::Main, [service](const Args& args) -> CommandResult {
    auto enabled = args.boolean("enabled");
    if (!enabled) return std::unexpected(enabled.error());
    // text and u32 check only JSON types; the HH:MM form and the minute range are checked by
    // set_prefs or apply_reminder_args.
    auto morning = args.text("morning");
    if (!morning) return std::unexpected(morning.error());
    auto lead = args.u32("leadMin");
    if (!lead) return std::unexpected(lead.error());
    Json prefs = {{"enabled", *enabled}, {"morning", *morning}, {"leadMin", *lead}};
    if (const Json* texts = args.raw("texts")) prefs["texts"] = *texts;
    std::expected<void, std::string> taken;
    if (service) {
      taken = service->set_prefs(prefs);
    } else {
      // Every page start sends the preferences: the file is only written when they differ.
      const ReminderState kept = load_reminder_state(reminder_state_path());
      ReminderState state = kept;
      taken = apply_reminder_args(prefs, state);
      // The save runs only when applying succeeded and changed the loaded state, so a refused
      // argument leaves the file as it was.
      if (taken && !(state == kept)) taken = save_reminder_state(reminder_state_path(), state);
    }
    if (!taken) return std::unexpected(taken.error());
    return Json();
  });
}

}  // namespace kova
