// Desktop notifications: shows a notice with the actions "open", "done" (tasks only) and
// "snooze", and reports which action the user took. Abstract so that the service can be
// driven without a session bus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "native/base/log.h"
#include "native/reminders/schedule.h"

namespace kova {

class Notifier {
 public:
  // The user took `action` ("open", "done", "snooze"; a click on the notice itself is "open")
  // on the notice the server numbered `id`.
  using ActionFn = std::function<void(uint32_t id, const std::string& action)>;
  // The server closed notice `id` (dismissed, expired or after an action).
  using ClosedFn = std::function<void(uint32_t id)>;
  // The server's number for a shown notice, or nullopt when it could not be shown.
  using ShownFn = std::function<void(std::optional<uint32_t> id)>;

  virtual ~Notifier() = default;
  virtual void set_handlers(ActionFn on_action, ClosedFn on_closed) = 0;
  // Asynchronous; `shown` runs later on the calling thread's main context, never after the
  // notifier is destroyed.
  virtual void show(const Notice& notice, const NoticeTexts& texts, ShownFn shown) = 0;
};

// org.freedesktop.Notifications on the session bus, reached through GIO on the calling
// thread's default main context. It connects when the first notice is shown and again after
// a failure. A bus or server that is missing or refuses is logged once as a
// "[kova-reminders]" line (once more only after notices were shown in between); nothing else
// happens then. Signals are taken only from the current owner of the service's name.
std::unique_ptr<Notifier> make_dbus_notifier(LogSink log = log_to_stderr);

// The colour of a paper colour key as "#RRGGBB" ("" for an unknown key).
std::string paper_hex(const std::string& color);

}  // namespace kova
