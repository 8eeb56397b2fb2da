/*
 * Registers the calendar and reminder sync commands over one shared CalendarStore, all on the main
 * thread, along with the helpers they use. A note is pushed by picking a destination from its
 * color hint and due date, removing its link in the other destination and upserting the item; the
 * page keeps the returned reminder and event ids. Pulling lists reminders and events in a window
 * either side of today and writes them as hand-built JSON text, marking lists that were not fully
 * read. Other commands wipe items or containers, move legacy calendar events, diagnose access, and
 * read or change the collections root.
 */
#include "native/app/sync_commands.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "native/base/text.h"
#include "native/sync/ics_collections.h"
#include "native/sync/sync_log.h"

namespace kova {

namespace {

// The category chosen from the page's target hint: "task", "calendar", or anything else including
// no hint.
enum class ColorCat { Memo, Task, Calendar };
// Where a pushed note ends up; None means it is linked nowhere.
enum class Destination { None, Reminders, Calendar };

// These names are used only in log lines.
const char* cat_name(ColorCat c) {
  return c == ColorCat::Task ? "Task" : c == ColorCat::Calendar ? "Calendar" : "Memo";
}
const char* dest_name(Destination d) {
  return d == Destination::Reminders  ? "Reminders"
         : d == Destination::Calendar ? "Calendar"
                                      : "None";
}

// Formats a time as a local date; a 16-byte buffer fits the ten characters of YYYY-MM-DD and the
// terminator for four-digit years.
std::string local_ymd(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// The default today hook, giving the system's local date.
std::string system_today() { return local_ymd(std::time(nullptr)); }

// Today − 1095 days to today + 1095 days, as local dates.
std::pair<std::string, std::string> date_window() {
  // 1095 × 86 400 seconds; the two bounds are then turned into local dates.
  constexpr std::time_t kSpan = 94'608'000;
  const std::time_t now = std::time(nullptr);
  return {local_ymd(now - kSpan), local_ymd(now + kSpan)};
}

// Asks for reminders first; an error there returns at once without asking for events. The pair
// holds whether reminders and events were granted.
std::expected<std::pair<bool, bool>, std::string> access_pair(CalendarStore& s) {
  auto r = s.request_access(EntityType::Reminder);
  if (!r) return std::unexpected(r.error());
  auto e = s.request_access(EntityType::Event);
  if (!e) return std::unexpected(e.error());
  return std::make_pair(*r, *e);
}

// Log form of the access result, for example "Ok((true, false))" or "Err(…)".
std::string show_access(const std::expected<std::pair<bool, bool>, std::string>& a) {
  if (!a) return "Err(" + a.error() + ")";
  return std::string("Ok((") + (a->first ? "true" : "false") + ", " +
         (a->second ? "true" : "false") + "))";
}

void json_string(std::string& out, std::string_view raw) {
  const std::string s = text::lossy_utf8(raw);
  out += '"';
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// Makes text valid UTF-8 before it goes into JSON or an error message.
std::string clean(std::string_view s) { return text::lossy_utf8(s); }

// The pushed note's links as [reminderId, calendarEventId].
Json pair_json(const std::pair<std::string, std::string>& p) {
  return Json::array({clean(p.first), clean(p.second)});
}

}  // namespace

// Splits a note's text at newlines, dropping the carriage return before each newline. The trimmed
// first line becomes the title and the untrimmed remaining lines, rejoined with "\n", become the
// body. For example "Buy milk\r\n2 l\nfresh" gives "Buy milk" and "2 l\nfresh". A single trailing
// newline adds no empty line, so "a\n" has an empty body. Empty text or a blank first line gives
// the placeholder title.
std::pair<std::string, std::string> split_title_body(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    std::string_view line = text.substr(at, nl == std::string_view::npos ? text.npos : nl - at);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  std::string title = lines.empty() ? "" : std::string(text::trim(lines.front()));
  if (title.empty()) title = "(無題)";
  std::string body;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (i > 1) body += '\n';
    body += lines[i];
  }
  return {title, body};
}

std::expected<std::pair<std::string, std::string>, std::string> push_note(
    CalendarStore& store, const Note& note, const std::optional<std::string>& hint) {
  // An empty optional compares unequal to both strings, so a missing hint gives Memo, as does any
  // unknown hint.
  const ColorCat cat = hint == "task"       ? ColorCat::Task
                       : hint == "calendar" ? ColorCat::Calendar
                                            : ColorCat::Memo;
  sync_log("[tevra-sync] sync_push_note id=" + note.id + " due=" + note.due +
           " text_len=" + std::to_string(note.text.size()) + " hint=" +
           (hint ? "Some(\"" + *hint + "\")" : std::string("None")) + " cat=" + cat_name(cat));
  // Task goes to Reminders whatever its date; Calendar needs a due date, and without one it is
  // treated like Memo.
  Destination dest = cat == ColorCat::Task                            ? Destination::Reminders
                     : cat == ColorCat::Calendar && !note.due.empty() ? Destination::Calendar
                                                                      : Destination::None;
  sync_log(std::string("[tevra-sync] target → ") + dest_name(dest));
  // The note's current links; each branch clears or replaces them, and they are returned as the
  // new links.
  std::string rid = note.reminder_id;
  std::string cid = note.calendar_event_id;
  auto [title, body] = split_title_body(note.text);

  switch (dest) {
    // A note that belongs nowhere loses both links; delete results are ignored and the ids become
    // empty.
    case Destination::None:
      if (!rid.empty()) {
        (void)store.delete_reminder_by_id(rid);
        rid.clear();
      }
      if (!cid.empty()) {
        (void)store.delete_event_by_uid(cid);
        cid.clear();
      }
      break;
    // Moving a note to Reminders removes its event link first. An empty rid makes the upsert
    // create a new reminder, and the returned id replaces the link.
    case Destination::Reminders: {
      if (!cid.empty()) {
        (void)store.delete_event_by_uid(cid);
        cid.clear();
      }
      auto r = store.upsert_reminder(rid, title, body, note.due, note.done);
      if (!r) return std::unexpected(r.error());
      rid = *r;
      break;
    }
    case Destination::Calendar: {
      if (!rid.empty()) {
        (void)store.delete_reminder_by_id(rid);
        rid.clear();
      }
      std::expected<std::string, std::string> r;
      // If updating the linked event fails, that event is deleted and a new one is created, so the
      // note gets a fresh uid.
      if (!cid.empty()) {
        r = store.upsert_event(cid, title, body, note.due);
        if (!r) {
          (void)store.delete_event_by_uid(cid);
          r = store.upsert_event("", title, body, note.due);
        }
      } else {
        r = store.upsert_event("", title, body, note.due);
      }
      sync_log("[tevra-sync] upsert_calendar_event result: " +
               (r ? "Ok(" + *r + ")" : "Err(" + r.error() + ")"));
      if (!r) return std::unexpected(r.error());
      cid = *r;
      break;
    }
  }
  sync_log("[tevra-sync] sync_push_note done: rid=" + rid + " cid=" + cid);
  return std::make_pair(rid, cid);
}

// Writes the pull result as JSON text in a fixed field order, with every field a string except
// completed. "modified" is written as an empty string for each reminder.
std::string pull_snapshot(const Listing<ReminderDto>& reminders, const Listing<EventDto>& events,
                          bool reminders_read, bool events_read) {
  std::string out = "{\"reminders\":[";
  for (size_t i = 0; i < reminders.items.size(); ++i) {
    const ReminderDto& r = reminders.items[i];
    if (i) out += ',';
    out += "{\"id\":";
    json_string(out, r.id);
    out += ",\"name\":";
    json_string(out, r.name);
    out += ",\"body\":";
    json_string(out, r.body);
    out += ",\"due\":";
    json_string(out, r.due);
    out += r.completed ? ",\"completed\":true" : ",\"completed\":false";
    out += ",\"modified\":\"\"}";
  }
  out += "],\"events\":[";
  for (size_t i = 0; i < events.items.size(); ++i) {
    const EventDto& e = events.items[i];
    if (i) out += ',';
    out += "{\"uid\":";
    json_string(out, e.uid);
    out += ",\"summary\":";
    json_string(out, e.summary);
    out += ",\"description\":";
    json_string(out, e.description);
    out += ",\"due\":";
    json_string(out, e.due);
    out += ",\"calendar_name\":";
    json_string(out, e.calendar_name);
    out += '}';
  }
  out += ']';
  // A list counts as fully read only if access allowed reading it and its listing is complete.
  const bool r_ok = reminders_read && reminders.complete();
  const bool e_ok = events_read && events.complete();
  // The incomplete and unreadable arrays appear only when a list was not fully read. For example,
  // with reminders read and events not, incomplete is ["events"]. unreadable joins the entries of
  // both listings, reminders first.
  if (!r_ok || !e_ok) {
    out += ",\"incomplete\":[";
    if (!r_ok) out += "\"reminders\"";
    if (!e_ok) out += r_ok ? "\"events\"" : ",\"events\"";
    out += "],\"unreadable\":[";
    bool first = true;
    for (const auto* list : {&reminders.unreadable, &events.unreadable}) {
      for (const std::string& u : *list) {
        if (!first) out += ',';
        first = false;
        json_string(out, u);
      }
    }
    out += ']';
  }
  out += '}';
  return out;
}

namespace {

// Runs nine numbered checks and returns a report with one line each, marked with a tick or a
// cross. Steps 5 and 6 run only if the test reminder was created in step 4, and steps 8 and 9 only
// if the test event was created in step 7. Both test items are deleted again. The closing advice
// depends on whether any line has a cross.
std::string diagnose(CalendarStore& s, const std::string& today) {
  std::string report;
  auto line = [&report](const std::string& l) { report += l + "\n"; };
  const auto b = [](bool v) { return v ? "true" : "false"; };

  auto access = access_pair(s);
  if (access)
    line(std::string("✅ 1. フォルダのアクセス権: Reminders=") + b(access->first) +
         " Calendar=" + b(access->second));
  else
    line("❌ 1. フォルダのアクセス権: " + access.error());

  if (auto r = s.ensure_reminder_list())
    line("✅ 2. KOVA リスト確保: OK");
  else
    line("❌ 2. KOVA リスト確保: " + r.error());

  std::vector<std::string> failures;
  // The calendar check counts failures over this list of titles and prints, for example, "1/1"
  // when all succeed.
  const std::vector<std::string> titles = {kContainerTitle};
  for (const std::string& t : titles) {
    if (auto r = s.ensure_event_calendar(); !r) failures.push_back(t + ": " + r.error());
  }
  if (failures.empty()) {
    line("✅ 3. KOVA カレンダー確保: " + std::to_string(titles.size()) + "/" +
         std::to_string(titles.size()));
  } else {
    std::string joined;
    for (const std::string& f : failures) joined += (joined.empty() ? "" : "; ") + f;
    line("❌ 3. KOVA カレンダー確保: " + std::to_string(failures.size()) + "/" +
         std::to_string(titles.size()) + " 失敗 = " + joined);
  }

  const std::string title = "[KOVA] 接続テスト";
  const std::string body = "本文の2行目\n本文の3行目";
  // Milliseconds elapsed since t0, rounded to a whole number, for the creation lines.
  auto ms_since = [](std::chrono::steady_clock::time_point t0) {
    auto d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0);
    return std::to_string(static_cast<long long>(std::llround(d.count())));
  };

  auto t0 = std::chrono::steady_clock::now();
  auto rid = s.upsert_reminder("", title, body, today, false);
  if (!rid) {
    line("❌ 4. テスト Reminder 作成: " + rid.error());
  } else {
    line("✅ 4. テスト Reminder 作成: id=" + *rid + " (" + ms_since(t0) + "ms)");
    // hit points into listed, which lives until the end of this block.
    const Listing<ReminderDto> listed = s.list_reminders();
    const ReminderDto* hit = nullptr;
    for (const ReminderDto& r : listed.items)
      if (r.id == *rid) hit = &r;
    if (hit)
      line("✅ 5. リストから取得: name=「" + hit->name + "」 body=「" + hit->body +
           "」 due=" + hit->due);
    else
      line("❌ 5. リストから取得: 見つからない");
    if (auto d = s.delete_reminder_by_id(*rid))
      line("✅ 6. テスト Reminder 削除: OK");
    else
      line("❌ 6. テスト Reminder 削除: " + d.error());
  }

  t0 = std::chrono::steady_clock::now();
  auto uid = s.upsert_event("", title, body, today);
  if (!uid) {
    line("❌ 7. テスト Calendar イベント作成: " + uid.error());
  } else {
    line("✅ 7. テスト Calendar イベント作成: uid=" + *uid + " (" + ms_since(t0) + "ms)");
    // The test event is looked up only in the main container for today's date.
    auto listed = s.list_events_in_calendars({kContainerTitle}, today, today);
    const EventDto* hit = nullptr;
    if (listed)
      for (const EventDto& e : listed->items)
        if (e.uid == *uid) hit = &e;
    if (hit)
      line("✅ 8. Calendar から取得: summary=「" + hit->summary + "」 cal=「" + hit->calendar_name +
           "」 due=" + hit->due);
    else
      line("❌ 8. Calendar から取得: 見つからない");
    if (auto d = s.delete_event_by_uid(*uid))
      line("✅ 9. テスト Calendar イベント削除: OK");
    else
      line("❌ 9. テスト Calendar イベント削除: " + d.error());
  }

  // The advice block is picked by searching the finished report for the cross mark.
  if (report.find("❌") != std::string::npos) {
    line("");
    line("⚠️  ❌ がある項目が真の原因です。多くの場合:");
    line("   - アクセス権 ❌: コレクションのフォルダ " + calendars_root().string() +
         " を作成・書き込みできるか確認");
    line("   - 作成 ❌: フォルダの空き容量と、同期ツールが同じフォルダを書き換えていないか確認");
  } else {
    line("");
    line("🎉 全項目 OK — カレンダーとタスクのフォルダへの書き込みは正常に動作します。");
    line("   付箋が反映されない場合は: (a) 設定パネルで連携トグルが ON か (b) 付箋の色カテゴリ");
    line("   (タスク/予定) が割り当たっているか (c) 予定色は日付が必要 を確認してください。");
  }
  return report;
}

}  // namespace

void register_sync_commands(Registry& r, std::shared_ptr<CalendarStore> store, SyncHooks hooks) {
  // Without a hook the local system date is used.
  if (!hooks.today) hooks.today = system_today;
  auto today = hooks.today;
  // keep wraps each handler so its closure also owns a copy of the shared_ptr; the inner handlers
  // then use this raw pointer.
  CalendarStore* s = store.get();
  // The store lives as long as the registry's handlers.
  auto keep = [store](auto f) { return [store, f](const Args& a) { return f(a); }; };

  // Returns [reminders granted, events granted].
  r.add("sync_request_access", RunOn::Main, keep([s](const Args&) -> CommandResult {
          auto a = access_pair(*s);
          if (!a) return std::unexpected(a.error());
          return Json::array({a->first, a->second});
        }));

  // Checks access, then the reminder list, then the event calendar, returning the first failure
  // with a prefix naming the container.
  r.add("sync_ensure_containers", RunOn::Main, keep([s](const Args&) -> CommandResult {
          sync_log("[tevra-sync] sync_ensure_containers start");
          auto a = access_pair(*s);
          sync_log("[tevra-sync] request_access result: " + show_access(a));
          if (!a) return std::unexpected(a.error());
          if (auto e = s->ensure_reminder_list(); !e)
            return std::unexpected("Reminders: " + e.error());
          if (auto e = s->ensure_event_calendar(); !e)
            return std::unexpected(std::string("Calendar ") + kContainerTitle + ": " + e.error());
          sync_log("[tevra-sync] sync_ensure_containers OK");
          return Json();
        }));

  // Decodes the note, then the optional targetHint, and returns the links from push_note as
  // [reminderId, calendarEventId].
  r.add("sync_push_note", RunOn::Main, keep([s](const Args& a) -> CommandResult {
          auto note = a.decode<Note>("note", [](const Json& j) { return note_from_json(j); });
          if (!note) return std::unexpected(note.error());
          auto hint = a.opt_text("targetHint");
          if (!hint) return std::unexpected(hint.error());
          auto links = push_note(*s, *note, *hint);
          if (!links) return std::unexpected(links.error());
          return pair_json(*links);
        }));

  // Both ids must be present as strings but may be empty, which skips that deletion. Delete
  // failures are ignored, so a decoded call returns null.
  r.add("sync_remove_external", RunOn::Main, keep([s](const Args& a) -> CommandResult {
          auto rid = a.text("reminderId");
          if (!rid) return std::unexpected(rid.error());
          auto cid = a.text("calendarEventId");
          if (!cid) return std::unexpected(cid.error());
          if (!rid->empty()) (void)s->delete_reminder_by_id(*rid);
          if (!cid->empty()) (void)s->delete_event_by_uid(*cid);
          return Json();
        }));

  r.add("sync_pull_external", RunOn::Main, keep([s](const Args&) -> CommandResult {
          sync_log("[tevra-sync] sync_pull_external start");
          auto a = access_pair(*s);
          sync_log("[tevra-sync] pull request_access: " + show_access(a));
          // Without access nothing could be read: both lists count as unread.
          const bool readable = a && a->first && a->second;
          // Listing goes ahead even when access failed.
          Listing<ReminderDto> reminders = s->list_reminders();
          sync_log("[tevra-sync] list_reminders: " + std::to_string(reminders.items.size()));
          auto [from, to] = date_window();
          auto events = s->list_events_in_calendars({kContainerTitle}, from, to);
          sync_log("[tevra-sync] list_events: " +
                   (events ? std::to_string(events->items.size()) : "Err(" + events.error() + ")"));
          // A failed event listing becomes an empty listing carrying the error in its unreadable
          // list, so the pull still returns a snapshot.
          Listing<EventDto> ev = events ? std::move(*events) : Listing<EventDto>{};
          if (!events) ev.unreadable.push_back(events.error());
          sync_log("[tevra-sync] sync_pull_external returning " +
                   std::to_string(reminders.items.size()) + "r / " +
                   std::to_string(ev.items.size()) + "e");
          // The snapshot is returned as a JSON string holding JSON text, not as an object.
          return Json(pull_snapshot(reminders, ev, readable, readable));
        }));

  // Keeps deleting after a failure. The error gives the count and the first message, for example
  // "3 item(s) could not be deleted: …", and unreadable entries count as failures too.
  r.add("sync_wipe_external", RunOn::Main, keep([s](const Args&) -> CommandResult {
          // Every failure is counted, so that a reset that left items behind says so.
          std::vector<std::string> errors;
          Listing<ReminderDto> reminders = s->list_reminders();
          for (const std::string& u : reminders.unreadable) errors.push_back(u);
          for (const ReminderDto& rem : reminders.items)
            if (auto d = s->delete_reminder_by_id(rem.id); !d) errors.push_back(d.error());
          auto [from, to] = date_window();
          auto events = s->list_events_in_calendars({kContainerTitle}, from, to);
          if (!events) {
            errors.push_back(events.error());
          } else {
            for (const std::string& u : events->unreadable) errors.push_back(u);
            for (const EventDto& e : events->items)
              if (auto d = s->delete_event_by_uid(e.uid); !d) errors.push_back(d.error());
          }
          if (errors.empty()) return Json();
          return std::unexpected(std::to_string(errors.size()) +
                                 " item(s) could not be deleted: " + clean(errors.front()));
        }));

  r.add("sync_delete_reminders_container", RunOn::Main, keep([s](const Args&) -> CommandResult {
          if (auto d = s->delete_reminder_list(); !d) return std::unexpected(clean(d.error()));
          return Json();
        }));

  // The calendar is deleted by its title, kContainerTitle.
  r.add("sync_delete_calendar_containers", RunOn::Main, keep([s](const Args&) -> CommandResult {
          // A failure is reported: the page keeps the links of a calendar still there.
          if (auto d = s->delete_event_calendar(kContainerTitle); !d)
            return std::unexpected(clean(d.error()));
          return Json();
        }));

  // Moves events from the legacy calendars into the main one. Each event is first recreated there
  // and only then deleted from its old calendar, so a failed creation leaves it in place. Returns
  // [moved, deleted calendars, errors].
  r.add("sync_merge_legacy_calendars", RunOn::Main, keep([s](const Args&) -> CommandResult {
          sync_log("[tevra-sync] sync_merge_legacy_calendars start");
          auto a = access_pair(*s);
          if (!a) return std::unexpected(a.error());
          if (auto e = s->ensure_event_calendar(); !e)
            return std::unexpected("ensure KOVA: " + e.error());
          auto [from, to] = date_window();
          std::vector<std::string> titles(std::begin(kLegacyCalendarTitles),
                                          std::end(kLegacyCalendarTitles));
          auto events = s->list_events_in_calendars(titles, from, to);
          if (!events) return std::unexpected("list legacy events: " + events.error());
          uint32_t moved = 0, deleted = 0, errors = 0;
          // An event whose old copy could not be deleted is counted as an error, although its new
          // copy already exists.
          for (const EventDto& e : events->items) {
            auto made = s->upsert_event("", e.summary, e.description, e.due);
            if (!made) {
              sync_log("[tevra-sync] re-create event for legacy " + e.uid +
                       " failed: " + made.error());
              ++errors;
              continue;
            }
            if (auto d = s->delete_event_by_uid(e.uid); d) {
              ++moved;
            } else {
              sync_log("[tevra-sync] delete legacy event " + e.uid + " failed: " + d.error());
              ++errors;
            }
          }
          // A calendar with items that could not be read keeps them: it is not removed.
          for (const std::string& t : titles) {
            // An incomplete listing stops the loop before any legacy calendar is deleted.
            if (!events->complete()) break;
            if (auto d = s->delete_event_calendar(t); d)
              ++deleted;
            else
              sync_log("[tevra-sync] delete legacy calendar " + t + " failed: " + d.error());
          }
          sync_log("[tevra-sync] sync_merge_legacy_calendars done: moved=" + std::to_string(moved) +
                   " deleted_cals=" + std::to_string(deleted) +
                   " errors=" + std::to_string(errors));
          return Json::array({moved, deleted, errors});
        }));

  // The report uses the date from the today hook and is made valid UTF-8 before it is returned.
  r.add("sync_diagnose_reminders", RunOn::Main, keep([s, today](const Args&) -> CommandResult {
          return Json(clean(diagnose(*s, today())));
        }));

  // Creates an unlinked reminder from a title with optional due date and body; nothing is returned
  // for the page to keep.
  r.add("add_to_reminders", RunOn::Main, keep([s](const Args& a) -> CommandResult {
          auto title = a.text("title");
          if (!title) return std::unexpected(title.error());
          auto due = a.opt_text("due");
          if (!due) return std::unexpected(due.error());
          auto body = a.opt_text("body");
          if (!body) return std::unexpected(body.error());
          // Handed over unlinked; only a ten-character date gives a due date.
          std::string d = due->value_or("");
          // Only the length and the dashes at positions 4 and 7 are checked: "2025-03-01" is kept,
          // while "2025-3-1" is cleared and the reminder gets no due date.
          if (d.size() != 10 || d[4] != '-' || d[7] != '-') d.clear();
          // The reminder list is ensured before creating, so this command works even before the
          // containers were set up.
          if (auto e = s->ensure_reminder_list(); !e) return std::unexpected(clean(e.error()));
          auto made = s->upsert_reminder("", *title, body->value_or(""), d, false);
          if (!made) return std::unexpected(clean(made.error()));
          return Json();
        }));

  // Returns the current and the default collections root as strings; these two commands do not use
  // the store.
  r.add("sync_calendars_root", RunOn::Main, [](const Args&) -> CommandResult {
    return Json{{"root", clean(calendars_root().string())},
                {"defaultRoot", clean(default_calendars_root().string())}};
  });

  // Sets the root, then runs the root_changed hook if one was given, and returns the root as
  // calendars_root() reports it after the change. A failed set returns before the hook runs.
  r.add("sync_set_calendars_root", RunOn::Main,
        [root_changed = hooks.root_changed](const Args& a) -> CommandResult {
          auto root = a.text("root");
          if (!root) return std::unexpected(root.error());
          if (auto st = set_calendars_root(*root); !st) return std::unexpected(st.error());
          if (root_changed) root_changed();
          return Json(clean(calendars_root().string()));
        });
}

}  // namespace kova
