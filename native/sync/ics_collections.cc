#include "native/sync/ics_collections.h"

#include <libical/ical.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "native/base/app_paths.h"
#include "native/base/durable_file.h"
#include "native/base/folder_watch.h"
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

// KOVA's mark in a collection it made or took over: sync tools carry only the items and the
// `displayname`/`color` files, so the mark stays whatever they do to the title. It names the
// kind, so that an empty collection keeps it too.
constexpr const char* kMarker = ".kova-collection";
// The collections KOVA made, in the app data folder: one "<kind>\t<folder>" line each. A
// collection listed there that is gone was lost, not emptied.
constexpr const char* kMadeRecord = "calendars_made";

const char* kind_word(Kind k) { return k == Kind::Tasks ? "tasks" : "events"; }

std::optional<Kind> kind_from_word(std::string_view w) {
  if (w == "tasks") return Kind::Tasks;
  if (w == "events") return Kind::Events;
  return std::nullopt;
}

struct Collection {
  fs::path dir;
  std::string title;
  Kind kind;
  bool kova = false;    // one of KOVA's own: its title reads "KOVA" whatever the folder says
  bool marked = false;  // carries the mark
  bool titled = false;  // `title` comes from a `displayname` file, not the folder name
  bool only_items = false;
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

// A file of a collection that KOVA may write or remove: an item, a title or colour file, the
// mark, or a temporary file of one of them.
bool is_collection_file(std::string_view name) {
  if (name.ends_with(".tmp")) name.remove_suffix(4);
  return (name.size() > 4 && name.front() != '.' && name.ends_with(".ics")) ||
         name == "displayname" || name == "color" || name == kMarker;
}

// Whether the folder holds nothing but calendar items and collection files (hidden files of
// other programs aside).
bool holds_only_items(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return false;
  for (const fs::directory_entry& e : it) {
    const std::string name = e.path().filename().string();
    if (name.empty() || (name.front() == '.' && name != kMarker && e.is_regular_file(ec))) continue;
    if (!e.is_regular_file(ec) || e.is_symlink(ec) || !is_collection_file(name)) return false;
  }
  return true;
}

// The folder names KOVA gives its collections: "kova-tasks", "kova-events", "kova-tasks-2"...
std::optional<Kind> made_name_kind(const std::string& name) {
  for (Kind k : {Kind::Tasks, Kind::Events}) {
    const std::string stem = std::string("kova-") + kind_word(k);
    if (name == stem) return k;
    if (name.starts_with(stem + "-") && name.size() > stem.size() + 1 &&
        name.find_first_not_of("0123456789", stem.size() + 1) == std::string::npos)
      return k;
  }
  return std::nullopt;
}

std::vector<std::pair<Kind, fs::path>> made_record() {
  std::vector<std::pair<Kind, fs::path>> out;
  std::istringstream in(read_small_file(support_dir() / kMadeRecord));
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    auto kind = kind_from_word(std::string_view(line).substr(0, tab));
    const fs::path dir = line.substr(tab + 1);
    if (kind && dir.is_absolute()) out.emplace_back(*kind, dir);
  }
  return out;
}

StoreStatus write_made_record(const std::vector<std::pair<Kind, fs::path>>& entries) {
  std::string text;
  for (const auto& [kind, dir] : entries)
    text += std::string(kind_word(kind)) + "\t" + dir.string() + "\n";
  std::error_code ec;
  fs::create_directories(support_dir(), ec);
  if (ec) return std::unexpected(fs_error(support_dir(), ec));
  return write_file_durably(support_dir() / kMadeRecord, text);
}

// A collection folder is KOVA's when it carries the mark, when KOVA's record names it, or when
// it holds nothing but calendar items and either is titled "KOVA" or bears a name KOVA gives
// (as a sync tool makes it from the server's copy). Nothing else is, whatever its name: a
// folder without a title is never taken for the calendar "KOVA".
Collection read_collection(const fs::path& dir,
                           const std::vector<std::pair<Kind, fs::path>>& record) {
  Collection c{dir, {}, Kind::Events};
  bool ok = false;
  const std::string displayname = trim(read_small_file(dir / "displayname", &ok));
  c.titled = ok;
  c.title = ok ? displayname : dir.filename().string();
  c.only_items = holds_only_items(dir);
  if (auto k = kind_from_word(trim(read_small_file(dir / kMarker)))) {
    c.kind = *k;
    c.kova = c.marked = true;
  } else if (auto it = std::find_if(record.begin(), record.end(),
                                    [&](const auto& r) { return r.second == dir; });
             it != record.end()) {
    c.kind = it->first;
    c.kova = true;
  } else {
    c.kind = kind_of(dir);
    const auto named = made_name_kind(dir.filename().string());
    c.kova = c.only_items && ((c.titled && displayname == kContainerTitle) || named == c.kind);
  }
  if (c.kova) c.title = kContainerTitle;
  return c;
}

// Why a calendars root cannot be used, if it cannot: the mirror writes and removes items
// there, so it must lie apart from the notes and from the app's own data (the default root
// inside the latter excepted).
std::optional<std::string> root_problem(const fs::path& root) {
  auto real = [](const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    std::string s = (ec ? p : c).lexically_normal().string();
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  auto within = [](const std::string& inner, const std::string& outer) {
    return inner == outer || outer == "/" || inner.starts_with(outer + "/");
  };
  const std::string r = real(root);
  if (r == real(default_calendars_root())) return std::nullopt;
  for (const fs::path& notes : {tevra_dir(), legacy_tevra_dir()}) {
    const std::string n = real(notes);
    if (within(r, n) || within(n, r))
      return root.string() + ": the calendars folder must lie outside the notes folder " +
             notes.string() + " and must not contain it";
  }
  const std::string d = real(support_dir());
  if (within(r, d) || within(d, r))
    return root.string() + ": the calendars folder must lie outside the app data folder " +
           support_dir().string() + " and must not contain it";
  return std::nullopt;
}

// Every collection under the root, by folder name. A root that cannot be listed, or that
// must not be used, is reported.
std::vector<Collection> collections(const fs::path& root, std::vector<std::string>* unreadable) {
  std::vector<Collection> out;
  if (auto why = root_problem(root)) {
    if (unreadable) unreadable->push_back(*why);
    return out;
  }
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
  const auto record = made_record();
  for (const fs::path& d : dirs) out.push_back(read_collection(d, record));
  // Marked collections first: when a copy is taken over beside one KOVA made, writes keep
  // going where they went.
  std::stable_sort(out.begin(), out.end(),
                   [](const Collection& a, const Collection& b) { return a.marked > b.marked; });
  return out;
}

// What a listing that found none of KOVA's collections of a kind says: nothing, unless KOVA
// made one under this root that is gone (moved, renamed or removed by another program).
void report_lost(const fs::path& root, Kind kind, std::vector<std::string>& unreadable) {
  for (const auto& [k, dir] : made_record()) {
    if (k != kind || dir.parent_path() != root) continue;
    unreadable.push_back(dir.string() + ": KOVA's " +
                         (kind == Kind::Tasks ? "task list" : "calendar") +
                         " is no longer there (moved or removed by another program); switch "
                         "the mirror off and on again to make a new one");
    return;
  }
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
  if (!p.empty()) {
    if (auto why = root_problem(fs::path(p).lexically_normal())) return std::unexpected(*why);
  }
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
  // Keyed by folder path.
  FolderWatch folders{{std::chrono::milliseconds(100), std::nullopt},
                      [this](const std::string&, const fs::path& path, FolderWatch::Change c) {
                        on_event(path, c);
                      },
                      [this] {
                        sync_log("[kova-eventkit] store changed by another program");
                        if (on_change) on_change();
                      }};
  fs::path watched_root;

  void remember(const fs::path& p) { own[p.string()] = stamp_of(p); }
  bool is_own(const fs::path& p) const {
    auto it = own.find(p.string());
    return it != own.end() && it->second == stamp_of(p);
  }

  // KOVA's first collection of a kind.
  std::optional<Collection> find(Kind kind) {
    for (Collection& c : collections(calendars_root(), nullptr)) {
      if (c.kova && c.kind == kind) return c;
    }
    return std::nullopt;
  }

  // The calendar titled `title` that KOVA may remove: KOVA's own for "KOVA", else one titled
  // so by its `displayname` (an older version's per-colour calendar) that holds only items.
  std::optional<Collection> find_removable(Kind kind, std::string_view title) {
    if (title == kContainerTitle) return find(kind);
    for (Collection& c : collections(calendars_root(), nullptr)) {
      if (!c.kova && c.kind == kind && c.titled && c.only_items && c.title == title) return c;
    }
    return std::nullopt;
  }

  // Marks a collection as KOVA's (a taken-over copy, or one whose mark went) and records it.
  StoreStatus own_collection(const Collection& c) {
    if (!c.marked) {
      if (auto st = write_file_durably(c.dir / kMarker, std::string(kind_word(c.kind)) + "\n"); !st)
        return st;
    }
    auto record = made_record();
    const bool listed =
        std::any_of(record.begin(), record.end(), [&](const auto& r) { return r.second == c.dir; });
    // Entries of collections gone from this root are dropped: KOVA knows where its items are.
    const size_t before = record.size();
    std::erase_if(record, [&](const auto& r) {
      std::error_code ec;
      return r.first == c.kind && r.second.parent_path() == c.dir.parent_path() &&
             !fs::is_directory(r.second, ec);
    });
    if (listed && record.size() == before) return {};
    if (!listed) record.emplace_back(c.kind, c.dir);
    return write_made_record(record);
  }

  StoreStatus forget_collections(Kind kind, const fs::path& root) {
    auto record = made_record();
    const size_t before = record.size();
    std::erase_if(record,
                  [&](const auto& r) { return r.first == kind && r.second.parent_path() == root; });
    if (record.size() == before) return {};
    return write_made_record(record);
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

  // Where KOVA's ids live: its own collections of one kind, and calendars of older versions
  // titled "KOVA…" that hold only items.
  std::vector<fs::path> kova_dirs(Kind kind) {
    std::vector<fs::path> out;
    for (const Collection& c : collections(calendars_root(), nullptr)) {
      if (c.kind != kind) continue;
      if (c.kova || (c.titled && c.only_items && c.title.starts_with(kContainerTitle)))
        out.push_back(c.dir);
    }
    return out;
  }

  StoreStatus make_collection(Kind kind, const char* color) {
    const fs::path root = calendars_root();
    if (auto why = root_problem(root)) return std::unexpected(*why);
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) return std::unexpected(fs_error(root, ec));
    const std::string stem = std::string("kova-") + kind_word(kind);
    fs::path dir = root / stem;
    for (int n = 2; fs::exists(dir, ec); ++n) dir = root / (stem + "-" + std::to_string(n));
    if (!fs::create_directory(dir, ec)) return std::unexpected(fs_error(dir, ec));
    remember(dir);
    if (auto st = write_file_durably(dir / kMarker, std::string(kind_word(kind)) + "\n"); !st)
      return st;
    if (auto st = write_file_durably(dir / "displayname", kContainerTitle); !st) return st;
    if (color) {
      if (auto st = write_file_durably(dir / "color", color); !st) return st;
    }
    Collection made{dir, kContainerTitle, kind, true, true, true, true};
    if (auto st = own_collection(made); !st) return st;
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

  // Removes a collection's items and KOVA's own files in it, then the folder if that left it
  // empty: whatever else another program keeps there stays, and nothing below it is touched.
  StoreStatus remove_collection(const Collection& c) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(c.dir, ec)) {
      std::error_code fec;
      if (e.is_symlink(fec) || !e.is_regular_file(fec)) continue;
      if (is_collection_file(e.path().filename().string())) files.push_back(e.path());
    }
    if (ec) return std::unexpected(fs_error(c.dir, ec));
    // The mark last: a removal cut short leaves a collection still known as KOVA's.
    std::stable_partition(files.begin(), files.end(),
                          [](const fs::path& p) { return p.filename() != kMarker; });
    for (const fs::path& f : files) {
      // Each item first, so the watch knows all of them as KOVA's own deletions.
      own[f.string()] = std::nullopt;
      if (!fs::remove(f, ec) && ec) return std::unexpected(fs_error(f, ec));
    }
    if (c.kova) {
      auto record = made_record();
      if (std::erase_if(record, [&](const auto& r) { return r.second == c.dir; }) > 0) {
        if (auto st = write_made_record(record); !st) return st;
      }
    }
    if (!fs::remove(c.dir, ec) && ec)
      sync_log_always("[kova-eventkit] kept " + c.dir.string() +
                      ": it holds files of another program");
    remember(c.dir);
    return {};
  }

  // --- the watch ---

  void stop() { folders.stop(); }

  void monitor(const fs::path& dir) {
    if (auto st = folders.add(dir.string(), dir); !st) sync_log("[kova-eventkit] " + st.error());
  }

  void attach() {
    folders.remove_all();
    watched_root = calendars_root();
    // A root that does not exist yet is watched once KOVA makes it (nothing is written
    // under it before the mirror is switched on).
    std::error_code ec;
    if (!fs::is_directory(watched_root, ec)) return;
    monitor(watched_root);
    for (const Collection& c : collections(watched_root, nullptr)) {
      if (c.kova) monitor(c.dir);
    }
  }

  void changed() { folders.note(); }

  void consider(const fs::path& p) {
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

  // Completed writes, and files or collections made, removed or renamed; a write still going
  // on is counted once it is done.
  void on_event(const fs::path& path, FolderWatch::Change change) {
    if (change == FolderWatch::Change::Written || change == FolderWatch::Change::Attributes) {
      return;
    }
    consider(path);
  }
};

IcsCollections::IcsCollections() : impl_(std::make_unique<Impl>()) {}
IcsCollections::~IcsCollections() = default;

std::expected<bool, std::string> IcsCollections::request_access(EntityType) {
  const fs::path root = calendars_root();
  if (auto why = root_problem(root)) return std::unexpected(*why);
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec == std::errc::permission_denied || ec == std::errc::read_only_file_system) return false;
  if (ec) return std::unexpected(fs_error(root, ec));
  if (!fs::is_directory(root, ec)) return std::unexpected(root.string() + ": not a folder");
  if (impl_->on_change && (impl_->watched_root != root || impl_->folders.empty())) impl_->attach();
  return ::access(root.c_str(), R_OK | W_OK | X_OK) == 0;
}

StoreStatus IcsCollections::ensure_reminder_list() {
  if (auto c = impl_->find(Kind::Tasks)) return impl_->own_collection(*c);
  sync_log("[kova-eventkit] ensure_reminder_list(KOVA) creating new");
  return impl_->make_collection(Kind::Tasks, nullptr);
}

StoreStatus IcsCollections::ensure_event_calendar() {
  if (auto c = impl_->find(Kind::Events)) {
    if (auto st = impl_->own_collection(*c); !st) return st;
    // The colour of an existing calendar is refreshed; failing that changes nothing.
    if (trim(read_small_file(c->dir / "color")) != kEventColor)
      (void)write_file_durably(c->dir / "color", kEventColor);
    return {};
  }
  sync_log("[kova-eventkit] ensure_event_calendar(KOVA) creating new");
  return impl_->make_collection(Kind::Events, kEventColor);
}

std::expected<std::string, std::string> IcsCollections::upsert_reminder(std::string_view id,
                                                                        std::string_view title,
                                                                        std::string_view notes,
                                                                        std::string_view due,
                                                                        bool completed) {
  auto list = impl_->find(Kind::Tasks);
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
  auto cal = impl_->find(Kind::Events);
  if (!cal) return std::unexpected(std::string("calendar \"") + kContainerTitle + "\" not found");
  const fs::path dir = cal->dir;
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
  const fs::path root = calendars_root();
  auto cols = collections(root, &out.unreadable);
  if (out.unreadable.empty() && std::none_of(cols.begin(), cols.end(), [](const Collection& c) {
        return c.kova && c.kind == Kind::Tasks;
      }))
    report_lost(root, Kind::Tasks, out.unreadable);
  for (const Collection& c : cols) {
    if (c.kind != Kind::Tasks || !c.kova) continue;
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
  const fs::path root = calendars_root();
  auto cols = collections(root, &out.unreadable);
  const bool kova = std::find(titles.begin(), titles.end(), kContainerTitle) != titles.end();
  if (kova && out.unreadable.empty() &&
      std::none_of(cols.begin(), cols.end(),
                   [](const Collection& c) { return c.kova && c.kind == Kind::Events; }))
    report_lost(root, Kind::Events, out.unreadable);
  for (const Collection& c : cols) {
    if (c.kind != Kind::Events) continue;
    // KOVA's own go by their mark; a calendar of another program is never taken for "KOVA".
    if (c.kova ? !kova
               : c.title == kContainerTitle ||
                     std::find(titles.begin(), titles.end(), c.title) == titles.end())
      continue;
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
  const fs::path root = calendars_root();
  if (auto why = root_problem(root)) return std::unexpected(*why);
  auto c = impl_->find(Kind::Tasks);
  if (!c) return impl_->forget_collections(Kind::Tasks, root);
  return impl_->remove_collection(*c);
}

StoreStatus IcsCollections::delete_event_calendar(std::string_view title) {
  const fs::path root = calendars_root();
  if (auto why = root_problem(root)) return std::unexpected(*why);
  auto c = impl_->find_removable(Kind::Events, title);
  if (!c)
    return title == kContainerTitle ? impl_->forget_collections(Kind::Events, root) : StoreStatus{};
  return impl_->remove_collection(*c);
}

void IcsCollections::watch(std::function<void()> on_change) {
  impl_->on_change = std::move(on_change);
  impl_->attach();
}

void IcsCollections::stop_watch() { impl_->stop(); }

}  // namespace kova
