/*
 * Loads and saves reminder state as JSON in the support folder. Loading never fails: a missing or
 * unparsable file gives the default state. Preferences and texts come back only when
 * apply_reminder_args accepts the file, while "handled" and "snoozes" are read on their own.
 * Saving writes the same keys in the forms that loading reads. apply_reminder_args checks
 * everything on a copy and changes the state only when every check passes.
 */
#include "native/reminders/prefs.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "native/base/app_paths.h"
#include "native/base/durable_file.h"
#include "native/base/json.h"

namespace kova {

namespace {

std::string clock_text(int minutes) {
  char buf[8];
  // Minutes of the day as HH:MM with wrap at 24 hours: 545 gives "09:05", 1500 gives "01:00".
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60 % 24, minutes % 60);
  return buf;
}

void read_texts(const Json& j, NoticeTexts& t) {
  if (!j.is_object()) return;
  auto take = [&](const char* key, std::string& into) {
    auto it = j.find(key);
    // Missing, non-string or empty entries keep the text already there.
    if (it != j.end() && it->is_string() && !it->get<std::string>().empty()) into = *it;
  };
  take("open", t.open);
  take("done", t.done);
  take("snooze", t.snooze);
  take("group", t.group);
  take("empty", t.empty);
}

}  // namespace

std::filesystem::path reminder_state_path() { return support_dir() / "reminders.json"; }

ReminderState load_reminder_state(const std::filesystem::path& path) {
  ReminderState s;
  std::ifstream in(path, std::ios::binary);
  if (!in) return s;
  std::stringstream buf;
  buf << in.rdbuf();
  // With exceptions off, a parse failure gives a value that is not an object, so the defaults are
  // returned.
  Json j = Json::parse(buf.str(), nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return s;
  // Parsing into a fresh state means one invalid field leaves all preferences and texts at their
  // defaults.
  ReminderState parsed;
  if (apply_reminder_args(j, parsed)) s = parsed;
  // "handled" is restored even when the preferences were rejected.
  if (auto it = j.find("handled"); it != j.end() && it->is_number_integer()) {
    s.handled = it->get<int64_t>();
  }
  // Snoozes with a malformed member are dropped one by one; the rest still come back.
  if (auto it = j.find("snoozes"); it != j.end() && it->is_array()) {
    for (const Json& e : *it) {
      if (!e.is_object()) continue;
      auto until = e.find("until"), at = e.find("at"), scope = e.find("scope"), id = e.find("id");
      if (until == e.end() || !until->is_number_integer() || at == e.end() ||
          !at->is_number_integer() || scope == e.end() || !scope->is_string() || id == e.end() ||
          !id->is_string()) {
        continue;
      }
      s.snoozes.push_back(
          {until->get<int64_t>(),
           {at->get<int64_t>(), scope->get<std::string>(), id->get<std::string>()}});
    }
  }
  return s;
}

std::expected<void, std::string> save_reminder_state(const std::filesystem::path& path,
                                                     const ReminderState& s) {
  Json j = {
      {"enabled", s.prefs.enabled},
      {"morning", clock_text(s.prefs.morning_min)},
      {"leadMin", s.prefs.lead_min},
      {"texts",
       {{"open", s.texts.open},
        {"done", s.texts.done},
        {"snooze", s.texts.snooze},
        {"group", s.texts.group},
        {"empty", s.texts.empty}}},
  };
  // "handled" is written only when set, so an unset value stays unset after a load.
  if (s.handled) j["handled"] = *s.handled;
  if (!s.snoozes.empty()) {
    Json list = Json::array();
    for (const Snooze& z : s.snoozes) {
      list.push_back(
          {{"until", z.until}, {"at", z.note.at}, {"scope", z.note.scope}, {"id", z.note.id}});
    }
    j["snoozes"] = std::move(list);
  }
  std::error_code ec;
  // A directory failure is not reported here; write_file_durably then fails and returns the error.
  std::filesystem::create_directories(path.parent_path(), ec);
  return write_file_durably(path, j.dump(2) + "\n");
}

std::expected<void, std::string> apply_reminder_args(const Json& args, ReminderState& state) {
  if (!args.is_object()) return std::unexpected("expected an object");
  ReminderState next = state;
  auto enabled = args.find("enabled");
  if (enabled == args.end() || !enabled->is_boolean())
    return std::unexpected("`enabled`: a boolean");
  next.prefs.enabled = *enabled;
  auto morning = args.find("morning");
  std::optional<int> minutes;
  if (morning != args.end() && morning->is_string())
    minutes = parse_clock(morning->get<std::string>());
  if (!minutes) return std::unexpected("`morning`: a time HH:MM");
  next.prefs.morning_min = *minutes;
  auto lead = args.find("leadMin");
  // leadMin must be a whole number from 0 to kMaxLeadMin; a float such as 5.0 is rejected.
  if (lead == args.end() || !lead->is_number_integer() || *lead < 0 || *lead > kMaxLeadMin) {
    return std::unexpected("`leadMin`: whole minutes from 0 to 1440");
  }
  next.prefs.lead_min = lead->get<int>();
  // Texts are optional: a missing or malformed "texts" keeps the current ones.
  if (auto texts = args.find("texts"); texts != args.end()) read_texts(*texts, next.texts);
  // The state changes only here, after every check has passed.
  state = next;
  return {};
}

}  // namespace kova
