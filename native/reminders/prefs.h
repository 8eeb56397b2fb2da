// What the reminders keep between runs, in one small file of the app data folder
// ("reminders.json"): the preferences and texts the strip page sent last, the instant up to
// which reminders were shown, and the snoozed notices still to come back. A missing or
// unreadable file reads as the defaults with nothing shown yet.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "native/base/json_fwd.h"
#include "native/reminders/schedule.h"

namespace kova {

// A notice the user snoozed: shown again at `until` (seconds since 1970) for the note of `note`.
struct Snooze {
  int64_t until = 0;
  Moment note;
  bool operator==(const Snooze&) const = default;
};

struct ReminderState {
  ReminderPrefs prefs;
  NoticeTexts texts;
  std::optional<int64_t> handled;  // seconds since 1970; none before the first reminder
  std::vector<Snooze> snoozes;
  bool operator==(const ReminderState&) const = default;
};

// support_dir()/reminders.json
std::filesystem::path reminder_state_path();

ReminderState load_reminder_state(const std::filesystem::path& path);
// Written durably (temporary file, rename). Fails with the OS error text.
std::expected<void, std::string> save_reminder_state(const std::filesystem::path& path,
                                                     const ReminderState& state);

// The argument of `set_reminder_prefs`: {enabled: bool, morning: "HH:MM", leadMin: integer
// 0..1440, texts?: {open, done, snooze, group, empty}}. Texts that are missing or not strings
// keep their current value. Fails with the reason for the first malformed member.
std::expected<void, std::string> apply_reminder_args(const Json& args, ReminderState& state);

}  // namespace kova
