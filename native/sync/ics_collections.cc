#include "native/sync/ics_collections.h"

#include <gio/gio.h>
#include <libical/ical.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "native/base/app_paths.h"
#include "native/base/durable_file.h"
#include "native/sync/sync_log.h"

namespace kova {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRootPref = "calendars_root";
constexpr const char* kEventColor = "#FFEC7F";  // sRGB 255, 236, 127: a light yellow

std::string read_small_file(const fs::path& p, bool* ok = nullptr) {
  std::ifstream in(p, std::ios::binary);
  if (ok) *ok = static_cast<bool>(in);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string trim(std::string s) {
  const char* ws = " \t\r\n";
  s.erase(0, s.find_first_not_of(ws));
  s.erase(s.find_last_not_of(ws) + 1);
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string fs_error(const fs::path& p, const std::error_code& ec) {
  return p.string() + ": " + os_error_text(ec.value());
}

enum class Kind { Tasks, Events };

struct Collection {
  fs::path dir;
  std::string title;
  Kind kind;
};

struct ItemFile {
  fs::path path;
  std::string text;
};

// The ".ics" files of a folder, by name; files that cannot be read are named in `unreadable`.
std::vector<ItemFile> item_files(const fs::path& dir, std::vector<std::string>* unreadable) {
  std::vector<ItemFile> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    if (unreadable) unreadable->push_back(fs_error(dir, ec));
    return out;
  }
  for (const fs::directory_entry& e : it) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.front() == '.' || !name.ends_with(".ics")) continue;
    if (!e.is_regular_file(ec)) continue;
    bool ok = false;
    std::string text = read_small_file(e.path(), &ok);
    if (!ok) {
      if (unreadable) unreadable->push_back(e.path().string() + ": cannot be read");
      continue;
    }
    out.push_back({e.path(), std::move(text)});
  }
  std::sort(out.begin(), out.end(),
            [](const ItemFile& a, const ItemFile& b) { return a.path < b.path; });
  return out;
}

// Reads items only until one tells the kind: a large calendar costs one file read.
Kind kind_of(const fs::path& dir) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.front() == '.' || !name.ends_with(".ics")) continue;
    const std::string text = read_small_file(e.path());
    if (text.find("BEGIN:VTODO") != std::string::npos) return Kind::Tasks;
    if (text.find("BEGIN:VEVENT") != std::string::npos) return Kind::Events;
  }
  const std::string name = lower(dir.filename().string());
  for (const char* word : {"task", "todo", "remind"}) {
    if (name.find(word) != std::string::npos) return Kind::Tasks;
  }
  return Kind::Events;
}

std::string title_of(const fs::path& dir) {
  bool ok = false;
  std::string t = read_small_file(dir / "displayname", &ok);
  return ok ? trim(t) : dir.filename().string();
}

// Every collection under the root, by folder name. A root that cannot be listed is reported.
std::vector<Collection> collections(const fs::path& root, std::vector<std::string>* unreadable) {
  std::vector<Collection> out;
  std::error_code ec;
  if (!fs::exists(root, ec)) return out;
  fs::directory_iterator it(root, ec);
  if (ec) {
    if (unreadable) unreadable->push_back(fs_error(root, ec));
    return out;
  }
  std::vector<fs::path> dirs;
  for (const fs::directory_entry& e : it) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    if (e.is_directory(ec)) dirs.push_back(e.path());
  }
  std::sort(dirs.begin(), dirs.end());
  for (const fs::path& d : dirs) out.push_back({d, title_of(d), kind_of(d)});
  return out;
}

// A parsed item: the calendar that holds it and its one VTODO or VEVENT.
class Parsed {
 public:
  Parsed() = default;
  explicit Parsed(icalcomponent* root) : root_(root) {}
  Parsed(Parsed&& o) noexcept : root_(std::exchange(o.root_, nullptr)) {}
  Parsed& operator=(Parsed&& o) noexcept {
    std::swap(root_, o.root_);
    return *this;
  }
  ~Parsed() {
    if (root_) icalcomponent_free(root_);
  }
  icalcomponent* root() const { return root_; }
  icalcomponent* item(icalcomponent_kind kind) const {
    if (!root_) return nullptr;
    if (icalcomponent_isa(root_) == kind) return root_;
    return icalcomponent_get_first_component(root_, kind);
  }

 private:
  icalcomponent* root_ = nullptr;
};

// Parses one item file; fails with the reason it cannot be used.
std::expected<Parsed, std::string> parse_item(const ItemFile& f, icalcomponent_kind kind) {
  Parsed p(icalparser_parse_string(f.text.c_str()));
  if (!p.root()) return std::unexpected(f.path.string() + ": not an iCalendar file");
  if (icalcomponent_count_errors(p.root()) > 0)
    return std::unexpected(f.path.string() + ": malformed iCalendar data");
  icalcomponent* c = p.item(kind);
  if (!c) return std::unexpected(f.path.string() + ": holds no item of this collection's kind");
  const char* uid = icalcomponent_get_uid(c);
  if (!uid || !*uid) return std::unexpected(f.path.string() + ": item has no UID");
  return p;
}

std::string str_or_empty(const char* s) { return s ? s : ""; }

std::string ymd(int y, int m, int d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// The local calendar date of a start or due time.
std::string local_date(icaltimetype t) {
  if (icaltime_is_null_time(t)) return "";
  if (t.is_date || !t.zone) {
    if (t.year < 1 || t.month < 1 || t.day < 1) return "";
    return ymd(t.year, t.month, t.day);
  }
  time_t secs = icaltime_as_timet_with_zone(t, t.zone);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYY-MM-DD" at the start of `s` (anything after the tenth character is ignored), as a
// real calendar date.
std::optional<icaltimetype> read_date(std::string_view s) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  auto num = [&](size_t at, size_t n) -> int {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return -1;
      v = v * 10 + (s[i] - '0');
    }
    return v;
  };
  int y = num(0, 4), m = num(5, 2), d = num(8, 2);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return std::nullopt;
  if (d > kDays[m - 1] + (m == 2 && is_leap(y) ? 1 : 0)) return std::nullopt;
  icaltimetype t = icaltime_null_date();
  t.year = y;
  t.month = m;
  t.day = d;
  t.hour = t.minute = t.second = 0;
  t.is_date = 1;
  return t;
}

icaltimetype utc_now() { return icaltime_current_time_with_zone(icaltimezone_get_utc_timezone()); }

void remove_all_of(icalcomponent* c, icalproperty_kind kind) {
  while (icalproperty* p = icalcomponent_get_first_property(c, kind)) {
    icalcomponent_remove_property(c, p);
    icalproperty_free(p);
  }
}

void set_text(icalcomponent* c, icalproperty_kind kind, std::string_view value) {
  remove_all_of(c, kind);
  if (value.empty() && kind == ICAL_DESCRIPTION_PROPERTY) return;
  const std::string v(value);
  icalproperty* p = kind == ICAL_SUMMARY_PROPERTY ? icalproperty_new_summary(v.c_str())
                                                  : icalproperty_new_description(v.c_str());
  icalcomponent_add_property(c, p);
}

std::string new_uid() {
  gchar* u = g_uuid_string_random();
  std::string s = u;
  g_free(u);
  return s;
}

using Stamp = std::optional<std::tuple<ino_t, int64_t, off_t>>;  // nullopt: absent

Stamp stamp_of(const fs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
  return std::make_tuple(st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                         st.st_size);
}

}  // namespace

fs::path default_calendars_root() { return support_dir() / "calendars"; }

fs::path calendars_root() {
  std::string pref = trim(read_small_file(support_dir() / kRootPref));
  if (!pref.empty() && pref.front() == '/') return fs::path(pref).lexically_normal();
  return default_calendars_root();
}

StoreStatus set_calendars_root(std::string_view path) {
  const std::string p = trim(std::string(path));
  if (p.find('\n') != std::string::npos || p.find('\0') != std::string::npos)
    return std::unexpected("invalid folder path");
  if (!p.empty() && p.front() != '/') return std::unexpected("the folder path must be absolute");
  std::error_code ec;
  fs::create_directories(support_dir(), ec);
  if (ec) return std::unexpected(fs_error(support_dir(), ec));
  return write_file_durably(support_dir() / kRootPref, p.empty() ? "" : p + "\n");
}

struct IcsCollections::Impl {
  // What KOVA itself last left at a path (an item file or a collection folder), so that the
  // watch can tell its own changes from other programs'.
  std::map<std::string, Stamp> own;
  std::function<void()> on_change;
  std::vector<GFileMonitor*> monitors;
  fs::path watched_root;
  guint timer = 0;

  ~Impl() { stop(); }

  void remember(const fs::path& p) { own[p.string()] = stamp_of(p); }
  bool is_own(const fs::path& p) const {
    auto it = own.find(p.string());
    return it != own.end() && it->second == stamp_of(p);
  }

  std::optional<Collection> find(Kind kind, std::string_view title) {
    for (Collection& c : collections(calendars_root(), nullptr)) {
      if (c.kind == kind && c.title == title) return c;
    }
    return std::nullopt;
  }
  std::vector<Collection> find_all(Kind kind, std::string_view title) {
    std::vector<Collection> out;
    for (Collection& c : collections(calendars_root(), nullptr)) {
      if (c.kind == kind && c.title == title) out.push_back(std::move(c));
    }
    return out;
  }

  // The file of the item with this UID in one of `dirs`, with its parsed form.
  std::optional<std::pair<fs::path, Parsed>> find_item(const std::vector<fs::path>& dirs,
                                                       std::string_view uid,
                                                       icalcomponent_kind kind) {
    if (uid.empty()) return std::nullopt;
    for (const fs::path& d : dirs) {
      for (const ItemFile& f : item_files(d, nullptr)) {
        if (f.text.find(uid) == std::string::npos) continue;
        auto p = parse_item(f, kind);
        if (p && icalcomponent_get_uid(p->item(kind)) == uid)
          return std::make_pair(f.path, std::move(*p));
      }
    }
    return std::nullopt;
  }

  // Every collection whose title begins with "KOVA", of one kind: where KOVA's ids live.
  std::vector<fs::path> kova_dirs(Kind kind) {
    std::vector<fs::path> out;
    for (const Collection& c : collections(calendars_root(), nullptr)) {
      if (c.kind == kind && c.title.starts_with(kContainerTitle)) out.push_back(c.dir);
    }
    return out;
  }

  StoreStatus make_collection(const char* stem, const char* color) {
    const fs::path root = calendars_root();
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) return std::unexpected(fs_error(root, ec));
    fs::path dir = root / stem;
    for (int n = 2; fs::exists(dir, ec); ++n)
      dir = root / (std::string(stem) + "-" + std::to_string(n));
    if (!fs::create_directory(dir, ec)) return std::unexpected(fs_error(dir, ec));
    remember(dir);
    if (auto st = write_file_durably(dir / "displayname", kContainerTitle); !st) return st;
    if (color) {
      if (auto st = write_file_durably(dir / "color", color); !st) return st;
    }
    if (on_change) attach();
    return {};
  }

  std::expected<std::string, std::string> write_item(const fs::path& path, icalcomponent* cal) {
    char* text = icalcomponent_as_ical_string_r(cal);
    if (!text) return std::unexpected("cannot render " + path.string());
    StoreStatus st = write_file_durably(path, text);
    free(text);
    if (!st) return std::unexpected(st.error());
    remember(path);
    return path.string();
  }

  // The calendar that a new item goes into.
  static icalcomponent* new_calendar(icalcomponent* item) {
    icalcomponent* cal = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal, icalproperty_new_prodid("-//KOVA//KOVA mirror//EN"));
    icalcomponent_add_component(cal, item);
    return cal;
  }

  StoreStatus remove_item(Kind kind, std::string_view uid) {
    if (uid.empty()) return {};
    const icalcomponent_kind ck =
        kind == Kind::Tasks ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT;
    auto found = find_item(kova_dirs(kind), uid, ck);
    if (!found) return {};
    std::error_code ec;
    if (!fs::remove(found->first, ec) && ec) return std::unexpected(fs_error(found->first, ec));
    remember(found->first);
    return {};
  }

  StoreStatus remove_collection(const Collection& c) {
    // Each item first, so the watch knows all of them as KOVA's own deletions.
    for (const ItemFile& f : item_files(c.dir, nullptr)) own[f.path.string()] = std::nullopt;
    std::error_code ec;
    fs::remove_all(c.dir, ec);
    if (ec) return std::unexpected(fs_error(c.dir, ec));
    remember(c.dir);
    return {};
  }

  // --- the watch ---

  void stop() {
    if (timer) g_source_remove(timer);
    timer = 0;
    for (GFileMonitor* m : monitors) {
      g_signal_handlers_disconnect_by_data(m, this);
      g_file_monitor_cancel(m);
      g_object_unref(m);
    }
    monitors.clear();
  }

  void monitor(const fs::path& dir) {
    GFile* f = g_file_new_for_path(dir.c_str());
    GError* error = nullptr;
    GFileMonitor* m = g_file_monitor_directory(f, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
    g_object_unref(f);
    if (!m) {
      sync_log(std::string("[kova-eventkit] cannot watch ") + dir.string() + ": " +
               (error ? error->message : "unknown error"));
      g_clear_error(&error);
      return;
    }
    g_file_monitor_set_rate_limit(m, 0);
    g_signal_connect(m, "changed", G_CALLBACK(&Impl::on_event), this);
    monitors.push_back(m);
  }

  void attach() {
    for (GFileMonitor* m : monitors) {
      g_signal_handlers_disconnect_by_data(m, this);
      g_file_monitor_cancel(m);
      g_object_unref(m);
    }
    monitors.clear();
    watched_root = calendars_root();
    // A root that does not exist yet is watched once KOVA makes it (nothing is written
    // under it before the mirror is switched on).
    std::error_code ec;
    if (!fs::is_directory(watched_root, ec)) return;
    monitor(watched_root);
    for (const Collection& c : collections(watched_root, nullptr)) {
      if (c.title.starts_with(kContainerTitle)) monitor(c.dir);
    }
  }

  void changed() {
    if (timer) g_source_remove(timer);
    timer = g_timeout_add(100, &Impl::on_quiet, this);
  }

  static gboolean on_quiet(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->timer = 0;
    sync_log("[kova-eventkit] store changed by another program");
    if (self->on_change) self->on_change();
    return G_SOURCE_REMOVE;
  }

  void consider(GFile* file) {
    if (!file) return;
    gchar* raw = g_file_get_path(file);
    if (!raw) return;
    const fs::path p(raw);
    g_free(raw);
    const std::string name = p.filename().string();
    if (p.parent_path() == watched_root) {
      // A collection made or removed: watch what is there now.
      if (name.empty() || name.front() == '.') return;
      attach();
      if (!is_own(p)) changed();
      return;
    }
    if (name.empty() || name.front() == '.' || !name.ends_with(".ics")) return;
    if (!is_own(p)) changed();
  }

  static void on_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent type,
                       gpointer data) {
    auto* self = static_cast<Impl*>(data);
    switch (type) {
      case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
      case G_FILE_MONITOR_EVENT_CREATED:
      case G_FILE_MONITOR_EVENT_DELETED:
      case G_FILE_MONITOR_EVENT_MOVED_IN:
      case G_FILE_MONITOR_EVENT_MOVED_OUT:
        self->consider(file);
        break;
      case G_FILE_MONITOR_EVENT_RENAMED:
        self->consider(file);
        self->consider(other);
        break;
      default:
        break;
    }
  }
};

IcsCollections::IcsCollections() : impl_(std::make_unique<Impl>()) {}
IcsCollections::~IcsCollections() = default;

std::expected<bool, std::string> IcsCollections::request_access(EntityType) {
  const fs::path root = calendars_root();
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec == std::errc::permission_denied || ec == std::errc::read_only_file_system) return false;
  if (ec) return std::unexpected(fs_error(root, ec));
  if (!fs::is_directory(root, ec)) return std::unexpected(root.string() + ": not a folder");
  if (impl_->on_change && (impl_->watched_root != root || impl_->monitors.empty())) impl_->attach();
  return ::access(root.c_str(), R_OK | W_OK | X_OK) == 0;
}

StoreStatus IcsCollections::ensure_reminder_list() {
  if (impl_->find(Kind::Tasks, kContainerTitle)) return {};
  sync_log("[kova-eventkit] ensure_reminder_list(KOVA) creating new");
  return impl_->make_collection("kova-tasks", nullptr);
}

StoreStatus IcsCollections::ensure_event_calendar() {
  if (auto c = impl_->find(Kind::Events, kContainerTitle)) {
    // The colour of an existing calendar is refreshed; failing that changes nothing.
    if (trim(read_small_file(c->dir / "color")) != kEventColor)
      (void)write_file_durably(c->dir / "color", kEventColor);
    return {};
  }
  sync_log("[kova-eventkit] ensure_event_calendar(KOVA) creating new");
  return impl_->make_collection("kova-events", kEventColor);
}

std::expected<std::string, std::string> IcsCollections::upsert_reminder(std::string_view id,
                                                                        std::string_view title,
                                                                        std::string_view notes,
                                                                        std::string_view due,
                                                                        bool completed) {
  auto list = impl_->find(Kind::Tasks, kContainerTitle);
  if (!list)
    return std::unexpected(std::string("reminder list \"") + kContainerTitle + "\" not found");
  // An existing task elsewhere among KOVA's lists is moved into the list.
  std::vector<fs::path> dirs = {list->dir};
  for (const fs::path& d : impl_->kova_dirs(Kind::Tasks))
    if (d != list->dir) dirs.push_back(d);
  auto found = impl_->find_item(dirs, id, ICAL_VTODO_COMPONENT);

  Parsed owned;
  icalcomponent* todo = nullptr;
  fs::path path;
  std::optional<fs::path> old_path;
  if (found) {
    owned = std::move(found->second);
    todo = owned.item(ICAL_VTODO_COMPONENT);
    if (found->first.parent_path() == list->dir) {
      path = found->first;
    } else {
      old_path = found->first;
      path = list->dir / found->first.filename();
    }
    icalcomponent_set_sequence(todo, icalcomponent_get_sequence(todo) + 1);
  } else {
    const std::string uid = new_uid();
    todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
    icalcomponent_set_uid(todo, uid.c_str());
    icalcomponent_add_property(todo, icalproperty_new_created(utc_now()));
    owned = Parsed(Impl::new_calendar(todo));
    path = list->dir / (uid + ".ics");
  }

  set_text(todo, ICAL_SUMMARY_PROPERTY, title);
  set_text(todo, ICAL_DESCRIPTION_PROPERTY, notes);
  const bool was_completed = icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED;
  remove_all_of(todo, ICAL_STATUS_PROPERTY);
  icalcomponent_set_status(todo, completed ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION);
  if (!completed) {
    remove_all_of(todo, ICAL_COMPLETED_PROPERTY);
    remove_all_of(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
  } else if (!was_completed || !icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY)) {
    remove_all_of(todo, ICAL_COMPLETED_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_completed(utc_now()));
  }
  if (due.empty()) {
    remove_all_of(todo, ICAL_DUE_PROPERTY);
  } else if (auto d = read_date(due)) {
    // A task is due at nine in the morning, in whatever zone the reader is in.
    icaltimetype t = *d;
    t.is_date = 0;
    t.hour = 9;
    remove_all_of(todo, ICAL_DUE_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_due(t));
  }
  remove_all_of(todo, ICAL_DTSTAMP_PROPERTY);
  icalcomponent_add_property(todo, icalproperty_new_dtstamp(utc_now()));
  remove_all_of(todo, ICAL_LASTMODIFIED_PROPERTY);
  icalcomponent_add_property(todo, icalproperty_new_lastmodified(utc_now()));

  const std::string uid = icalcomponent_get_uid(todo);
  if (auto w = impl_->write_item(path, owned.root()); !w) return std::unexpected(w.error());
  if (old_path) {
    std::error_code ec;
    fs::remove(*old_path, ec);
    impl_->remember(*old_path);
  }
  return uid;
}

std::expected<std::string, std::string> IcsCollections::upsert_event(std::string_view uid,
                                                                     std::string_view title,
                                                                     std::string_view notes,
                                                                     std::string_view due) {
  sync_log("[kova-eventkit] upsert_event start: uid=" + std::string(uid) +
           " due=" + std::string(due));
  auto cals = impl_->find_all(Kind::Events, kContainerTitle);
  if (cals.empty())
    return std::unexpected(std::string("calendar \"") + kContainerTitle + "\" not found");
  const fs::path dir = cals.front().dir;
  auto day = due.size() == 10 ? read_date(due) : std::nullopt;
  if (!day) return std::unexpected("invalid due");

  auto found = impl_->find_item({dir}, uid, ICAL_VEVENT_COMPONENT);
  Parsed owned;
  icalcomponent* ev = nullptr;
  fs::path path;
  if (found) {
    path = found->first;
    owned = std::move(found->second);
    ev = owned.item(ICAL_VEVENT_COMPONENT);
    icalcomponent_set_sequence(ev, icalcomponent_get_sequence(ev) + 1);
  } else {
    const std::string fresh = new_uid();
    ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_set_uid(ev, fresh.c_str());
    icalcomponent_add_property(ev, icalproperty_new_created(utc_now()));
    owned = Parsed(Impl::new_calendar(ev));
    path = dir / (fresh + ".ics");
  }
  set_text(ev, ICAL_SUMMARY_PROPERTY, title);
  set_text(ev, ICAL_DESCRIPTION_PROPERTY, notes);
  remove_all_of(ev, ICAL_DTSTART_PROPERTY);
  remove_all_of(ev, ICAL_DTEND_PROPERTY);
  remove_all_of(ev, ICAL_DURATION_PROPERTY);
  icaltimetype end = *day;
  icaltime_adjust(&end, 1, 0, 0, 0);
  icalcomponent_set_dtstart(ev, *day);
  icalcomponent_set_dtend(ev, end);
  remove_all_of(ev, ICAL_DTSTAMP_PROPERTY);
  icalcomponent_add_property(ev, icalproperty_new_dtstamp(utc_now()));
  remove_all_of(ev, ICAL_LASTMODIFIED_PROPERTY);
  icalcomponent_add_property(ev, icalproperty_new_lastmodified(utc_now()));

  const std::string id = icalcomponent_get_uid(ev);
  if (auto w = impl_->write_item(path, owned.root()); !w) return std::unexpected(w.error());
  return id;
}

Listing<ReminderDto> IcsCollections::list_reminders() {
  Listing<ReminderDto> out;
  auto cols = collections(calendars_root(), &out.unreadable);
  for (const Collection& c : cols) {
    if (c.kind != Kind::Tasks || c.title != kContainerTitle) continue;
    for (const ItemFile& f : item_files(c.dir, &out.unreadable)) {
      auto p = parse_item(f, ICAL_VTODO_COMPONENT);
      if (!p) {
        out.unreadable.push_back(p.error());
        continue;
      }
      icalcomponent* t = p->item(ICAL_VTODO_COMPONENT);
      ReminderDto r;
      r.id = icalcomponent_get_uid(t);
      r.name = str_or_empty(icalcomponent_get_summary(t));
      r.body = str_or_empty(icalcomponent_get_description(t));
      if (icalcomponent_get_first_property(t, ICAL_DUE_PROPERTY))
        r.due = local_date(icalcomponent_get_due(t));
      r.completed = icalcomponent_get_status(t) == ICAL_STATUS_COMPLETED ||
                    icalcomponent_get_first_property(t, ICAL_COMPLETED_PROPERTY) != nullptr;
      out.items.push_back(std::move(r));
    }
    break;  // the first list titled "KOVA" only
  }
  for (const std::string& u : out.unreadable) sync_log_always("[kova-eventkit] unreadable: " + u);
  return out;
}

std::expected<Listing<EventDto>, std::string> IcsCollections::list_events_in_calendars(
    const std::vector<std::string>& titles, std::string_view start, std::string_view end) {
  if (start.size() != 10 || !read_date(start)) return std::unexpected("invalid start");
  if (end.size() != 10 || !read_date(end)) return std::unexpected("invalid end");
  Listing<EventDto> out;
  auto cols = collections(calendars_root(), &out.unreadable);
  for (const Collection& c : cols) {
    if (c.kind != Kind::Events) continue;
    if (std::find(titles.begin(), titles.end(), c.title) == titles.end()) continue;
    for (const ItemFile& f : item_files(c.dir, &out.unreadable)) {
      auto p = parse_item(f, ICAL_VEVENT_COMPONENT);
      if (!p) {
        out.unreadable.push_back(p.error());
        continue;
      }
      icalcomponent* e = p->item(ICAL_VEVENT_COMPONENT);
      EventDto d;
      d.uid = icalcomponent_get_uid(e);
      d.summary = str_or_empty(icalcomponent_get_summary(e));
      d.description = str_or_empty(icalcomponent_get_description(e));
      d.due = local_date(icalcomponent_get_dtstart(e));
      d.calendar_name = c.title;
      if (d.due.empty()) {
        out.unreadable.push_back(f.path.string() + ": event has no start");
        continue;
      }
      if (d.due < start || d.due > end) continue;
      out.items.push_back(std::move(d));
    }
  }
  for (const std::string& u : out.unreadable) sync_log_always("[kova-eventkit] unreadable: " + u);
  return out;
}

StoreStatus IcsCollections::delete_reminder_by_id(std::string_view id) {
  return impl_->remove_item(Kind::Tasks, id);
}

StoreStatus IcsCollections::delete_event_by_uid(std::string_view uid) {
  return impl_->remove_item(Kind::Events, uid);
}

StoreStatus IcsCollections::delete_reminder_list() {
  auto c = impl_->find(Kind::Tasks, kContainerTitle);
  if (!c) return {};
  return impl_->remove_collection(*c);
}

StoreStatus IcsCollections::delete_event_calendar(std::string_view title) {
  auto c = impl_->find(Kind::Events, title);
  if (!c) return {};
  return impl_->remove_collection(*c);
}

void IcsCollections::watch(std::function<void()> on_change) {
  impl_->on_change = std::move(on_change);
  impl_->attach();
}

void IcsCollections::stop_watch() { impl_->stop(); }

}  // namespace kova
