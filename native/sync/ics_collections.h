// The real calendar store: a root folder of iCalendar collections in the layout that
// command-line calendar and task tools and CalDAV sync tools share. Each collection is a
// folder with a `displayname` file (its title; the folder name when missing), optionally a
// `color` file, and one "<uid>.ics" file per item. Tasks are VTODO items, events all-day
// VEVENT items, read and written with libical.
//
//   <root>/kova-tasks/.kova-collection  "tasks"      KOVA's mark
//   <root>/kova-tasks/displayname       "KOVA"       the task list
//   <root>/kova-tasks/<uid>.ics          VTODO
//   <root>/kova-events/.kova-collection "events"
//   <root>/kova-events/displayname      "KOVA"       the event calendar
//   <root>/kova-events/color            "#FFEC7F"
//   <root>/kova-events/<uid>.ics         VEVENT
//
// KOVA's own collections are known by the mark (and by a record of what it made, in the app
// data folder), never by their title alone: a sync tool may rewrite `displayname`, and a
// folder that merely bears the name "KOVA" is not a calendar. A marker-less folder is taken
// over only when it holds nothing but calendar items and is titled "KOVA" or bears a name
// KOVA gives ("kova-tasks", as a sync tool makes it from a server's copy). Removing a
// collection removes its items and these files, never anything else. A root that overlaps
// the notes folder or the app data folder (its default place there aside) is refused.
//
// Another program's collection holds tasks when one of its items is a VTODO, events when one
// is a VEVENT; an empty one is a task list when its folder name speaks of tasks ("task",
// "todo", "remind"), else a calendar. Items are written atomically (temporary file, flush,
// rename), so a sync tool never reads half a file, and an item of another program is updated
// in place: only the properties KOVA owns change. Ids that arrive from pages are never used
// as paths; items are found by their UID.
//
// Every call reads the root anew (calendars_root()) and runs on the main thread; the watch
// runs on the thread-default GLib main context.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "native/sync/calendar_store.h"

namespace kova {

// The root in use: the path in the preference file `calendars_root` of the app data folder
// when it holds an absolute path, else $XDG_DATA_HOME/KOVA/calendars.
std::filesystem::path calendars_root();
std::filesystem::path default_calendars_root();
// Stores another root; an empty path goes back to the default. A relative path, and one that
// is, holds or lies inside the notes folder or the app data folder, is refused.
StoreStatus set_calendars_root(std::string_view path);

class IcsCollections : public CalendarStore {
 public:
  IcsCollections();
  ~IcsCollections() override;

  std::expected<bool, std::string> request_access(EntityType type) override;
  StoreStatus ensure_reminder_list() override;
  StoreStatus ensure_event_calendar() override;
  std::expected<std::string, std::string> upsert_reminder(std::string_view id,
                                                          std::string_view title,
                                                          std::string_view notes,
                                                          std::string_view due,
                                                          bool completed) override;
  std::expected<std::string, std::string> upsert_event(std::string_view uid, std::string_view title,
                                                       std::string_view notes,
                                                       std::string_view due) override;
  Listing<ReminderDto> list_reminders() override;
  std::expected<Listing<EventDto>, std::string> list_events_in_calendars(
      const std::vector<std::string>& titles, std::string_view start,
      std::string_view end) override;
  StoreStatus delete_reminder_by_id(std::string_view id) override;
  StoreStatus delete_event_by_uid(std::string_view uid) override;
  StoreStatus delete_reminder_list() override;
  StoreStatus delete_event_calendar(std::string_view title) override;

  // Watches the root and KOVA's own collections with GIO file monitors and calls
  // `on_change` once per burst of changes that another program made; KOVA's own writes and
  // deletions are not reported. Calling it again (after the root changed) starts over.
  void watch(std::function<void()> on_change);
  void stop_watch();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kova
