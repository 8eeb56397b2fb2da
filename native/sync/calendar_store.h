// The calendar and task store that the mirror writes dated notes into: one task list and one
// event calendar, both titled "KOVA", with items made of plain strings.
//
// Abstract so that the sync commands can run against an in-memory fake in tests. The real
// store (ics_collections.h) is a folder of iCalendar collections. Every call blocks, runs on
// the caller's thread (the main thread for the commands) and reports failure as a text.
// Dates cross this boundary only as "YYYY-MM-DD".
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

inline constexpr const char* kContainerTitle = "KOVA";

enum class EntityType { Event = 0, Reminder = 1 };

// One task of the list "KOVA".
struct ReminderDto {
  std::string id;
  std::string name;
  std::string body;  // "" when absent
  std::string due;   // "YYYY-MM-DD", or "" without a due date
  bool completed = false;
  bool operator==(const ReminderDto&) const = default;
};

// One all-day event of a calendar.
struct EventDto {
  std::string uid;
  std::string summary;
  std::string description;  // "" when absent
  std::string due;          // the local date of its start, "YYYY-MM-DD"
  std::string calendar_name;
  bool operator==(const EventDto&) const = default;
};

// What a listing read. `unreadable` names every item or folder that could not be read (one
// text each): a listing with entries there is partial, and an item missing from it may still
// exist.
template <typename T>
struct Listing {
  std::vector<T> items;
  std::vector<std::string> unreadable;
  bool complete() const { return unreadable.empty(); }
};

using StoreStatus = std::expected<void, std::string>;

class CalendarStore {
 public:
  virtual ~CalendarStore() = default;

  // Granted or not (a refusal is not an error), or an error text.
  virtual std::expected<bool, std::string> request_access(EntityType type) = 0;
  // Finds or creates the task list / the event calendar titled "KOVA".
  virtual StoreStatus ensure_reminder_list() = 0;
  virtual StoreStatus ensure_event_calendar() = 0;
  // Creates (empty or unknown id) or updates one item; answers its id. An item's due that is
  // not a date ("YYYY-MM-DD" and anything after it) leaves a task's due as it was and fails an
  // event with "invalid due".
  virtual std::expected<std::string, std::string> upsert_reminder(std::string_view id,
                                                                  std::string_view title,
                                                                  std::string_view notes,
                                                                  std::string_view due,
                                                                  bool completed) = 0;
  virtual std::expected<std::string, std::string> upsert_event(std::string_view uid,
                                                               std::string_view title,
                                                               std::string_view notes,
                                                               std::string_view due) = 0;
  // The tasks of the list "KOVA" (none when it does not exist; a list that KOVA made and
  // that is gone is named in `unreadable`).
  virtual Listing<ReminderDto> list_reminders() = 0;
  // The events of every calendar with one of these titles whose day lies in [start, end].
  virtual std::expected<Listing<EventDto>, std::string> list_events_in_calendars(
      const std::vector<std::string>& titles, std::string_view start, std::string_view end) = 0;
  // An empty or unknown id succeeds without touching anything.
  virtual StoreStatus delete_reminder_by_id(std::string_view id) = 0;
  virtual StoreStatus delete_event_by_uid(std::string_view uid) = 0;
  // Removes the list "KOVA" with its tasks; a missing list succeeds.
  virtual StoreStatus delete_reminder_list() = 0;
  // Removes the first event calendar with this title, with its events; none succeeds.
  virtual StoreStatus delete_event_calendar(std::string_view title) = 0;
};

}  // namespace kova
