// The mirror's commands: the short procedures through which the strip page mirrors dated
// notes into the calendar store, reads the store's changes back and keeps the store tidy.
// Stateless: the links live in the notes (`reminderId`, `calendarEventId`).
//
//   sync_request_access                 -> [remindersGranted, eventsGranted]
//   sync_ensure_containers              -> null
//   sync_push_note {note, targetHint}   -> [reminderId, calendarEventId]
//   sync_remove_external {reminderId, calendarEventId} -> null
//   sync_pull_external                  -> the pull snapshot, a JSON text
//   sync_wipe_external                  -> null, or what could not be deleted
//   sync_delete_reminders_container     -> null, or the store's message
//   sync_delete_calendar_containers     -> null, or the store's message
//   sync_merge_legacy_calendars         -> [moved, deletedCalendars, errors]
//   sync_diagnose_reminders             -> the numbered report
//   add_to_reminders {title, due?, body?} -> null
//   sync_calendars_root                 -> {root, defaultRoot}
//   sync_set_calendars_root {root}      -> the root now in use
//
// All run on the main thread, one at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "native/app/registry.h"
#include "native/store/note.h"
#include "native/sync/calendar_store.h"

namespace kova {

// The event calendars of older versions, one per note colour, in the order they are merged.
inline constexpr const char* kLegacyCalendarTitles[] = {
    "KOVA - Yellow", "KOVA - Red", "KOVA - Green", "KOVA - Blue", "KOVA - Orange"};

// A note text as an item's title (its first line, trimmed; "(無題)" when empty) and body (the
// other lines).
std::pair<std::string, std::string> split_title_body(std::string_view text);

// Mirrors one note where its hint sends it; answers its links afterwards.
std::expected<std::pair<std::string, std::string>, std::string> push_note(
    CalendarStore& store, const Note& note, const std::optional<std::string>& hint);

// The pull snapshot: {"reminders":[...],"events":[...]} with no white space. When a listing
// was read only partly (or not at all) two members follow: "incomplete", the names of those
// lists, and "unreadable", what could not be read; a page must then not take an item's
// absence for its deletion.
std::string pull_snapshot(const Listing<ReminderDto>& reminders, const Listing<EventDto>& events,
                          bool reminders_read, bool events_read);

struct SyncHooks {
  // Today's local date, "YYYY-MM-DD" (tests pin it).
  std::function<std::string()> today;
  // Called after the root folder changed, so that the watch follows it.
  std::function<void()> root_changed;
};

void register_sync_commands(Registry& registry, std::shared_ptr<CalendarStore> store,
                            SyncHooks hooks = {});

}  // namespace kova
