/*
 * Runs the reminders on a GLib main loop. start loads the kept state and creates a wall-clock
 * timerfd whose source calls tick. tick reads the notes and shows, through the Notifier, both the
 * due notices and the snoozes whose time has come. It then moves `handled` forward, writes the
 * state when something changed and re-arms the timer for the earliest pending instant.
 * notes_changed waits for changes to settle before a tick, set_prefs ticks after new preferences,
 * and notification actions come back through on_action.
 */
#include "native/reminders/service.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "native/base/json.h"
#include "native/store/store.h"

namespace kova {

namespace {

// How long notes_changed waits after the last change before re-planning.
constexpr unsigned kChangeSettleMs = 300;

int64_t wall_sec() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Only the sticky and workspace scopes are read, the only ones note_moment reminds of.
std::vector<ScopedNote> load_notes() {
  std::vector<ScopedNote> out;
  for (const char* scope : {"sticky", "workspace"}) {
    auto list = notes_list(scope);
    if (!list) continue;  // an unreadable folder reminds of nothing; the pages report it
    for (Note& n : *list) out.push_back({scope, std::move(n)});
  }
  return out;
}

// Destroys and unrefs a source and clears the pointer, so a second call on the same pointer does
// nothing.
void remove_source(GSource*& s) {
  if (!s) return;
  g_source_destroy(s);
  g_source_unref(s);
  s = nullptr;
}

}  // namespace

struct ReminderService::Impl {
  ReminderServiceOptions opts;
  ReminderState state;
  // Sources attach to the main context that was the thread default when the service was built; the
  // reference is held until the destructor.
  GMainContext* ctx = g_main_context_ref_thread_default();
  int timer_fd = -1;
  GSource* timer_source = nullptr;
  GSource* settle_source = nullptr;
  std::optional<int64_t> next_moment;  // the schedule's next moment
  std::optional<int64_t> armed;        // what the timer is set for (moment or snooze)
  std::map<uint32_t, Notice> shown;    // by the server's number, until it closes them
  std::unique_ptr<Notifier> notifier;  // last: destroyed first, so no callback outlives us

  explicit Impl(ReminderServiceOptions o) : opts(std::move(o)) {
    // Without options, the service uses the system wall clock and logs to stderr; a caller may
    // hand in its own clock.
    if (!opts.now_sec) opts.now_sec = wall_sec;
    if (!opts.log) opts.log = log_to_stderr;
    notifier = opts.notifier ? std::move(opts.notifier) : make_dbus_notifier(opts.log);
    // Action clicks go to on_action; the second handler forgets a notice when the server reports
    // it closed.
    notifier->set_handlers([this](uint32_t id, const std::string& a) { on_action(id, a); },
                           [this](uint32_t id) { shown.erase(id); });
  }

  ~Impl() {
    remove_source(settle_source);
    remove_source(timer_source);
    if (timer_fd >= 0) close(timer_fd);
    // Written only once a `handled` instant exists, from the file or a tick, so a service that
    // never ticked does not write the defaults.
    if (state.handled) keep();
    notifier.reset();
    g_main_context_unref(ctx);
  }

  void keep() {
    if (auto r = save_reminder_state(opts.state_file, state); !r) {
      opts.log("[kova-reminders] cannot keep the reminder state: " + r.error());
    }
  }

  void start() {
    state = load_reminder_state(opts.state_file);
    // CLOCK_REALTIME with absolute expiry makes the timer follow wall-clock moments; see arm.
    timer_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer_fd < 0) {
      opts.log("[kova-reminders] no timer: " + os_error_text(errno) + "; reminders are off");
      return;
    }
    timer_source = g_unix_fd_source_new(timer_fd, G_IO_IN);
    g_source_set_callback(timer_source,
                          G_SOURCE_FUNC(+[](gint fd, GIOCondition, gpointer data) -> gboolean {
                            uint64_t expirations = 0;
                            // ECANCELED after a clock change: re-plan all the same.
                            (void)!read(fd, &expirations, sizeof expirations);
                            static_cast<Impl*>(data)->tick(false);
                            return G_SOURCE_CONTINUE;
                          }),
                          this, nullptr);
    g_source_attach(timer_source, ctx);
    // The first tick reminds of what was missed while the app was not running, within the 12-hour
    // window.
    tick(false);
  }

  void notes_changed() {
    if (timer_fd < 0) return;
    // Each change replaces the pending timeout, so a burst of changes leads to one tick 300 ms
    // after the last of them.
    remove_source(settle_source);
    settle_source = g_timeout_source_new(kChangeSettleMs);
    g_source_set_callback(
        settle_source,
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<Impl*>(data);
          // Cleared before returning G_SOURCE_REMOVE, so a later remove_source does not destroy
          // the source a second time.
          g_source_unref(self->settle_source);
          self->settle_source = nullptr;
          self->tick(true);
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(settle_source, ctx);
  }

  // Reads the notes, shows what is due, sets the timer. `changed`: the notes or preferences
  // changed while nothing was overdue, so moments now in the past are not reminded of.
  void tick(bool changed) {
    const int64_t now = opts.now_sec();
    std::vector<ScopedNote> notes = load_notes();
    std::vector<Moment> moments = reminder_moments(notes, state.prefs, LocalZone::local());
    // With nothing kept yet, the last 12 hours count as missed.
    int64_t handled = state.handled.value_or(now - kMissedWindowSec);
    const bool overdue = armed && *armed <= now;  // the timer has fired or is about to
    // Example: a note edited at 14:00 to start at 13:00 would otherwise be due at once, and
    // raising handled to now skips it; a tick at or after the armed instant still shows what fell
    // due.
    if (changed && !overdue) handled = std::max(handled, now);
    ReminderPlan plan = plan_reminders(moments, now, handled);

    auto find = [&](const Moment& m) -> const Note* {
      for (const ScopedNote& n : notes) {
        // Scope and id must both match, so a note in the other scope with the same id is not
        // taken.
        if (n.note.id == m.id && n.scope == m.scope) return &n.note;
      }
      return nullptr;
    };
    std::vector<Notice> notices = notices_for(plan.due, find, state.texts);
    const size_t snoozed = state.snoozes.size();
    // Every snooze whose time has come is removed; it is shown again only when its note still
    // exists, is not done and reminders are on.
    std::erase_if(state.snoozes, [&](const Snooze& s) {
      if (s.until > now) return false;
      const Note* n = find(s.note);
      if (n && !n->done && state.prefs.enabled) {
        notices.push_back(notice_for_note(*n, s.note, state.texts));
      }
      return true;
    });
    for (const Notice& n : notices) show(n);

    const bool first = !state.handled;
    // max keeps handled from moving back when the clock has been set back before it.
    state.handled = std::max(handled, now);
    // Written only on the first tick, after notices, or when snoozes were dropped, so quiet ticks
    // do not write the file.
    if (first || !notices.empty() || state.snoozes.size() != snoozed) keep();
    next_moment = plan.next;
    arm();
  }

  void show(const Notice& n) {
    // The server's number arrives later, in the callback; the notice is captured by value and
    // stored under that number for on_action, and not stored at all when no number comes.
    notifier->show(n, state.texts, [this, n](std::optional<uint32_t> id) {
      if (id) shown[*id] = n;
    });
  }

  void arm() {
    // The timer goes off at the earliest of the next moment and any snooze; with neither, the spec
    // stays zero, which disarms the timer.
    std::optional<int64_t> at = next_moment;
    for (const Snooze& s : state.snoozes) {
      if (!at || s.until < *at) at = s.until;
    }
    armed = at;
    itimerspec spec{};
    if (at) {
      timespec real{};
      clock_gettime(CLOCK_REALTIME, &real);
      // The delay is measured on opts.now_sec, which need not be the system clock, and added to
      // the real clock time to get the absolute expiry; an instant in the past gives delay 0 and
      // fires at once.
      const int64_t delay = std::max<int64_t>(*at - opts.now_sec(), 0);
      spec.it_value.tv_sec = real.tv_sec + delay;
      spec.it_value.tv_nsec = real.tv_nsec == 0 && delay == 0 ? 1 : real.tv_nsec;
    }
    // TFD_TIMER_CANCEL_ON_SET makes a wall-clock change wake the source, so tick re-plans against
    // the new time.
    if (timerfd_settime(timer_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) !=
        0) {
      opts.log("[kova-reminders] cannot set the timer: " + os_error_text(errno));
    }
  }

  void on_action(uint32_t id, const std::string& action) {
    auto it = shown.find(id);
    if (it == shown.end()) return;  // not ours, or already closed
    // Copied so it stays valid if `shown` changes during the calls below.
    const Notice notice = it->second;
    if (action == "open") {
      if (opts.open) opts.open(notice.note);
    } else if (action == "done" && notice.can_mark_done) {
      mark_done(notice.note);
    } else if (action == "snooze" && notice.group_size == 0) {
      // Example: with snooze_sec 600, a notice snoozed at 10:00:00 comes back at the first tick at
      // or after 10:10:00.
      state.snoozes.push_back({opts.now_sec() + opts.snooze_sec, notice.note});
      keep();  // a snooze outlives a restart
      arm();
    }
  }

  void mark_done(const Moment& m) {
    auto list = notes_list(m.scope);
    if (!list) {
      opts.log("[kova-reminders] cannot mark " + m.id + " done: " + list.error());
      return;
    }
    // The note is matched by id within the scope the moment names.
    auto it = std::find_if(list->begin(), list->end(), [&](const Note& n) { return n.id == m.id; });
    if (it == list->end()) {
      opts.log("[kova-reminders] cannot mark " + m.id + " done: the note is gone");
      return;
    }
    // A note that is already done is not written again, but marked_done is still called so the
    // listener hears of it.
    if (!it->done) {
      it->done = true;
      if (auto saved = note_save(m.scope, *it); !saved) {
        opts.log("[kova-reminders] cannot mark " + m.id + " done: " + saved.error());
        return;
      }
    }
    if (opts.marked_done) opts.marked_done(m);
  }

  std::expected<void, std::string> set_prefs(const Json& args) {
    // Changes go to a copy, so a malformed argument leaves the state untouched.
    ReminderState next = state;
    if (auto r = apply_reminder_args(args, next); !r) return r;
    // Identical preferences neither write the file nor re-plan.
    if (next == state) return {};
    state = next;
    auto kept = save_reminder_state(opts.state_file, state);
    // Re-planned even when writing failed, so the new preferences take effect for this run;
    // changed=true keeps moments already past from firing because of the change.
    if (timer_fd >= 0) tick(true);
    if (!kept) return std::unexpected("cannot keep the reminder preferences: " + kept.error());
    return {};
  }
};

// The public class forwards each call to the Impl it owns, so its destructor runs Impl's cleanup
// and final save.
ReminderService::ReminderService(ReminderServiceOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}
ReminderService::~ReminderService() = default;
void ReminderService::start() { impl_->start(); }
void ReminderService::notes_changed() { impl_->notes_changed(); }
std::expected<void, std::string> ReminderService::set_prefs(const Json& args) {
  return impl_->set_prefs(args);
}
// A view of the live state, which each tick and action may change.
const ReminderState& ReminderService::state() const { return impl_->state; }

}  // namespace kova
