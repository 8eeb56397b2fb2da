// An in-memory calendar store for the command tests: it keeps tasks and events in memory,
// records every call by name and fails any operation it is told to.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "native/sync/calendar_store.h"

namespace kova::testing_support {

class FakeCalendarStore : public CalendarStore {
 public:
  struct Task {
    ReminderDto dto;
  };
  // Title of each event calendar, in store order, and its events.
  struct Calendar {
    std::string title;
    std::vector<EventDto> events;
  };

  // Each method records its entry before it consults `fail`, so a call that is made to fail still
  // shows up here; upserts and deletes append the id they were given, as in "upsert_reminder r3".
  std::vector<std::string> calls;
  // Keys are the operation words the methods look up, not always the method names: for example
  // "list_events" and "delete_reminder". `list_reminders` never consults this map.
  std::map<std::string, std::string> fail;  // operation name -> error text
  // Gates both `upsert_reminder` and `list_reminders`; `delete_reminder_list` clears it together
  // with `tasks`.
  bool has_list = false;
  std::vector<ReminderDto> tasks;
  std::vector<Calendar> calendars;
  bool granted = true;
  std::vector<std::string> unreadable_tasks;   // makes list_reminders partial
  std::vector<std::string> unreadable_events;  // makes list_events_in_calendars partial
  // One counter serves tasks and events alike, so ids never collide across kinds: a first new task
  // gets "r1", then a new event gets "e2".
  int next = 1;

  std::expected<bool, std::string> request_access(EntityType t) override {
    calls.push_back(t == EntityType::Reminder ? "access Reminder" : "access Event");
    if (auto f = failing("request_access")) return std::unexpected(*f);
    return granted;
  }
  StoreStatus ensure_reminder_list() override {
    calls.push_back("ensure_reminder_list");
    if (auto f = failing("ensure_reminder_list")) return std::unexpected(*f);
    has_list = true;
    return {};
  }
  StoreStatus ensure_event_calendar() override {
    calls.push_back("ensure_event_calendar");
    if (auto f = failing("ensure_event_calendar")) return std::unexpected(*f);
    // Calling this twice leaves a single calendar titled kContainerTitle.
    if (!find_calendar(kContainerTitle)) calendars.push_back({kContainerTitle, {}});
    return {};
  }
  std::expected<std::string, std::string> upsert_reminder(std::string_view id,
                                                          std::string_view title,
                                                          std::string_view notes,
                                                          std::string_view due,
                                                          bool completed) override {
    calls.push_back("upsert_reminder " + std::string(id));
    if (auto f = failing("upsert_reminder")) return std::unexpected(*f);
    // The injected failure wins over the missing list, since it is checked first.
    if (!has_list) return std::unexpected("reminder list \"KOVA\" not found");
    ReminderDto* r = find_task(id);
    if (!r) {
      // An empty id, or one not in `tasks`, appends a new task, because `find_task` never matches
      // an empty id.
      tasks.push_back({"r" + std::to_string(next++), "", "", "", false});
      r = &tasks.back();
    }
    r->name = title;
    r->body = notes;
    // An empty due clears the date, and a longer one keeps its first ten characters. A non-empty
    // due shorter than ten characters leaves the old due untouched.
    if (due.empty())
      r->due.clear();
    else if (due.size() >= 10)
      r->due = due.substr(0, 10);
    r->completed = completed;
    return r->id;
  }
  std::expected<std::string, std::string> upsert_event(std::string_view uid, std::string_view title,
                                                       std::string_view notes,
                                                       std::string_view due) override {
    calls.push_back("upsert_event " + std::string(uid));
    if (auto f = failing("upsert_event")) return std::unexpected(*f);
    Calendar* cal = find_calendar(kContainerTitle);
    if (!cal) return std::unexpected("calendar \"KOVA\" not found");
    // Only the length is checked here; the text is not validated as a calendar date.
    if (due.size() != 10) return std::unexpected("invalid due");
    EventDto* e = nullptr;
    // An empty uid never matches, and when several events share a uid the last one wins.
    for (EventDto& x : cal->events)
      if (!uid.empty() && x.uid == uid) e = &x;
    if (!e) {
      cal->events.push_back({"e" + std::to_string(next++), "", "", "", kContainerTitle});
      e = &cal->events.back();
    }
    e->summary = title;
    e->description = notes;
    e->due = due;
    return e->uid;
  }
  Listing<ReminderDto> list_reminders() override {
    calls.push_back("list_reminders");
    Listing<ReminderDto> out;
    // Without a list this returns no items but still passes on `unreadable_tasks`.
    if (has_list) out.items = tasks;
    out.unreadable = unreadable_tasks;
    return out;
  }
  std::expected<Listing<EventDto>, std::string> list_events_in_calendars(
      const std::vector<std::string>& titles, std::string_view start,
      std::string_view end) override {
    calls.push_back("list_events");
    if (auto f = failing("list_events")) return std::unexpected(*f);
    Listing<EventDto> out;
    for (const Calendar& c : calendars) {
      for (const std::string& t : titles) {
        if (c.title != t) continue;
        for (const EventDto& e : c.events)
          if (e.due >= start && e.due <= end) out.items.push_back(e);
      }
    }
    out.unreadable = unreadable_events;
    return out;
  }
  StoreStatus delete_reminder_by_id(std::string_view id) override {
    calls.push_back("delete_reminder " + std::string(id));
    if (auto f = failing("delete_reminder")) return std::unexpected(*f);
    // An unknown id removes nothing and still succeeds.
    std::erase_if(tasks, [&](const ReminderDto& r) { return r.id == id; });
    return {};
  }
  StoreStatus delete_event_by_uid(std::string_view uid) override {
    calls.push_back("delete_event " + std::string(uid));
    if (auto f = failing("delete_event")) return std::unexpected(*f);
    for (Calendar& c : calendars)
      std::erase_if(c.events, [&](const EventDto& e) { return e.uid == uid; });
    return {};
  }
  StoreStatus delete_reminder_list() override {
    calls.push_back("delete_reminder_list");
    if (auto f = failing("delete_reminder_list")) return std::unexpected(*f);
    has_list = false;
    tasks.clear();
    return {};
  }
  StoreStatus delete_event_calendar(std::string_view title) override {
    calls.push_back("delete_event_calendar " + std::string(title));
    if (auto f = failing("delete_event_calendar")) return std::unexpected(*f);
    // Only the first calendar with this title goes; an unknown title still succeeds.
    for (auto it = calendars.begin(); it != calendars.end(); ++it) {
      if (it->title == title) {
        calendars.erase(it);
        break;
      }
    }
    return {};
  }

  // The returned pointer points into `calendars`, so it is valid only until that vector grows or
  // shrinks.
  Calendar* find_calendar(std::string_view title) {
    for (Calendar& c : calendars)
      if (c.title == title) return &c;
    return nullptr;
  }
  ReminderDto* find_task(std::string_view id) {
    for (ReminderDto& r : tasks)
      if (!id.empty() && r.id == id) return &r;
    return nullptr;
  }

 private:
  // Returns a copy of the configured error text, or nullopt when the operation is not set to fail.
  std::optional<std::string> failing(const std::string& op) const {
    auto it = fail.find(op);
    if (it == fail.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace kova::testing_support
