#include "native/store/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "native/base/durable_file.h"
#include "native/base/file_ops.h"
#include "native/base/own_env.h"
#include "native/base/text.h"

namespace kova {

namespace {

bool path_exists(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

constexpr std::string_view kScopes[] = {"sticky", "workspace", "archive", "trash"};

std::unexpected<std::string> os_fail(int err) { return std::unexpected(os_error_text(err)); }
std::unexpected<std::string> os_fail(const std::error_code& ec) { return os_fail(ec.value()); }

// "x/id.md" -> "x/id.md.<suffix>".
fs::path sibling(const fs::path& note_path, std::string_view suffix) {
  fs::path p = note_path;
  p += ".";
  p += std::string(suffix);
  return p;
}

bool has_md_extension(std::string_view name) {
  // A leading dot alone does not start an extension, so ".md" itself is not a note.
  return name.size() > 3 && name.ends_with(".md");
}

FileStamp stamp_from(const struct stat& st) {
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                   static_cast<int64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// What the store last read or wrote, by note path. Saves run on the main thread; the lock
// only keeps a listing on another thread (a benchmark, a test) safe.
struct KnownFiles {
  std::mutex mu;
  std::unordered_map<std::string, FileStamp> stamps;
};
KnownFiles& known_files() {
  static KnownFiles k;
  return k;
}
void remember(const fs::path& path, const FileStamp& stamp) {
  KnownFiles& k = known_files();
  std::lock_guard lock(k.mu);
  k.stamps.insert_or_assign(path.native(), stamp);
}
void remember_current(const fs::path& path) {
  if (auto st = stamp_of(path)) remember(path, *st);
}
void forget(const fs::path& path) {
  KnownFiles& k = known_files();
  std::lock_guard lock(k.mu);
  k.stamps.erase(path.native());
}

// Reads a regular file into `out` with as few calls as possible. False when the entry is
// not a readable regular file (a FIFO named x.md must not block the listing). `stamp` gets
// the state of the file that was read.
bool read_regular_file(int dirfd, const char* name, std::string& out, FileStamp* stamp = nullptr) {
  int fd = ::openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  if (stamp) *stamp = stamp_from(st);
  // One read of the size fstat reported. Only a file that reports no size (some virtual
  // file systems) is read until the end of file.
  size_t size = static_cast<size_t>(st.st_size);
  const bool until_eof = size == 0;
  out.resize(until_eof ? 4096 : size);
  size_t got = 0;
  bool ok = true;
  while (got < out.size() || until_eof) {
    if (got == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return ok;
}

bool needs_color_migration(std::string_view raw) {
  return raw.find("\ncolor: claude\n") != std::string_view::npos ||
         raw.find("\ncolor: claude\r") != std::string_view::npos ||
         raw.ends_with("\ncolor: claude") || raw.starts_with("color: claude\n");
}

Status atomic_write_note(const fs::path& path, const Note& note) {
  std::string md = render_md(note);
  backup_if_exists(path);
  // Once the new file is in place it is KOVA's, even when the folder flush then fails: left
  // unrecorded, the retry of the save took its own text for another program's edit and wrote
  // a conflict copy, and so did every later save of the note.
  bool in_place = false;
  Status st = write_file_durably(path, md, &in_place);
  if (in_place) remember_current(path);
  return st;
}

// "YYYYMMDDTHHMMSSZ" for now.
std::string compact_utc_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[20];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// How the file at `path` stands against what the store last saw of it.
enum class Drift { None, ChangedOutside, DeletedOutside };
Drift drift_of(const fs::path& path) {
  std::optional<FileStamp> known = known_stamp(path);
  if (!known) return Drift::None;  // never seen: nothing KOVA read can be stale
  std::optional<FileStamp> now = stamp_of(path);
  if (!now) return path_exists(path) ? Drift::ChangedOutside : Drift::DeletedOutside;
  return *now == *known ? Drift::None : Drift::ChangedOutside;
}

void set_report(SaveReport* report, SaveReport::Kind kind, std::string copy_id = {}) {
  if (!report) return;
  report->kind = kind;
  report->copy_id = std::move(copy_id);
}

void stamp(Note& note) {
  std::string now = now_iso();
  if (note.created.empty()) note.created = now;
  note.updated = std::move(now);
}

// Component-wise prefix test, so /a/KOVA2 is not inside /a/KOVA.
bool is_within(const fs::path& inner, const fs::path& root) {
  auto i = inner.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++i) {
    if (i == inner.end() || *i != *r) return false;
  }
  return true;
}

}  // namespace

std::optional<FileStamp> stamp_of(const fs::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return stamp_from(st);
}

std::optional<FileStamp> known_stamp(const fs::path& path) {
  KnownFiles& k = known_files();
  std::lock_guard lock(k.mu);
  auto it = k.stamps.find(path.native());
  if (it == k.stamps.end()) return std::nullopt;
  return it->second;
}

bool is_own_state(const fs::path& path) {
  std::optional<FileStamp> known = known_stamp(path);
  std::optional<FileStamp> now = stamp_of(path);
  return known == now;
}

std::string conflict_copy_id(std::string_view id, std::string_view compact_utc) {
  const std::string suffix = "-conflict-" + std::string(compact_utc);
  const size_t room = suffix.size() < 64 ? 64 - suffix.size() : 0;
  return std::string(id.substr(0, std::min(id.size(), room))) + suffix;
}

namespace {

constexpr std::string_view kSyncIgnores =
    "// KOVA: what each machine keeps for itself (previous versions, saves in progress, the\n"
    "// index it writes); two machines would write these differently.\n"
    "(?d)*.md.bak\n"
    "(?d)*.md.tmp\n"
    "(?d)/INDEX.md\n";

// A notes folder shared by Syncthing (it marks the folders it shares with ".stfolder") gets
// KOVA's lines in its ".stignore", added to whatever the user keeps there. Checked once per
// notes folder and process once the lines are there.
void ensure_sync_ignores(const fs::path& root) {
  static std::mutex mu;
  static std::string done;
  std::lock_guard lock(mu);
  if (done == root.native() || !path_exists(root / ".stfolder")) return;
  const fs::path file = root / ".stignore";
  std::string held;
  int dfd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  const bool exists = read_regular_file(dfd, ".stignore", held);
  ::close(dfd);
  if (held.find(kSyncIgnores) != std::string::npos) {
    done = root.native();
    return;
  }
  if (!exists) {
    if (!path_exists(file) && write_new_file(file, kSyncIgnores)) done = root.native();
    return;
  }
  // The user's own file: appended to, never rewritten (and never through a link).
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  std::string add = held.empty() || held.ends_with('\n') ? "" : "\n";
  add += kSyncIgnores;
  if (::write(fd, add.data(), add.size()) == static_cast<ssize_t>(add.size())) done = root.native();
  ::close(fd);
}

}  // namespace

Status ensure_dirs() {
  fs::path root = tevra_dir();
  fs::path legacy = legacy_tevra_dir();
  if (path_exists(legacy) && !path_exists(root)) {
    std::error_code ignored;
    fs::rename(legacy, root, ignored);
  }
  for (std::string_view scope : kScopes) {
    std::error_code ec;
    fs::create_directories(root / scope, ec);
    if (ec) return os_fail(ec);
  }
  ensure_sync_ignores(root);
  return {};
}

std::expected<std::string, std::string> validate_scope(std::string_view scope) {
  for (std::string_view s : kScopes) {
    if (s == scope) return std::string(s);
  }
  return std::unexpected("invalid scope: " + text::debug_quote(scope));
}

std::expected<fs::path, std::string> note_path_for(std::string_view scope, std::string_view id) {
  auto folder = validate_scope(scope);
  if (!folder) return std::unexpected(folder.error());
  if (id.empty()) return std::unexpected("note.id empty");
  if (id.size() > 64)
    return std::unexpected("note.id too long: " + std::to_string(id.size()) + " chars");
  for (size_t i = 0; i < id.size();) {
    char c = id[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-') {
      ++i;
      continue;
    }
    char32_t cp;
    size_t len = text::decode_utf8(id, i, cp);
    if (len == 0) cp = 0xFFFD;  // ids come from JSON and are valid UTF-8; be safe anyway
    return std::unexpected("note.id has invalid char: " + text::debug_quote_char(cp));
  }
  std::string file = std::string(id) + ".md";
  fs::path root = tevra_dir();
  fs::path dir = root / *folder;
  std::error_code ec1, ec2;
  fs::path real_root = fs::canonical(root, ec1);
  fs::path real_dir = fs::canonical(dir, ec2);
  if (ec1 || ec2) return dir / file;
  if (is_within(real_dir, real_root)) return real_dir / file;
  return std::unexpected("scope dir escaped KOVA root: " + text::debug_quote(real_dir.native()));
}

void backup_if_exists(const fs::path& path) {
  if (!path_exists(path)) return;
  fs::path bak = sibling(path, "bak");
  // A second name for the current file is the cheapest copy: the save that follows renames
  // a new file over <id>.md, and the .bak name then alone holds the old content, with no
  // bytes written (or flushed by the save's fsync). Where links fail, copy the bytes into a
  // new file. Whatever held the .bak name (a link included) is removed first and never
  // written through; when it cannot be removed, no backup is kept.
  if (file_ops::unlink(bak.c_str()) != 0 && errno != ENOENT) return;
  if (file_ops::link(path.c_str(), bak.c_str()) == 0) return;
  std::string old;
  int dfd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  bool read = read_regular_file(dfd, path.filename().c_str(), old);
  ::close(dfd);
  if (read) (void)write_new_file(bak, old);
}

namespace {

// The path of a conflict copy of `id` made now that no file holds yet (tried with a counter
// when one does), with its id in `copy_id`.
std::expected<fs::path, std::string> free_copy_path(std::string_view scope, std::string_view id,
                                                    std::string& copy_id) {
  const std::string stamp_text = compact_utc_now();
  copy_id = conflict_copy_id(id, stamp_text);
  auto path = note_path_for(scope, copy_id);
  for (int n = 2; path && path_exists(*path) && n < 100; ++n) {
    copy_id = conflict_copy_id(id, stamp_text + "-" + std::to_string(n));
    path = note_path_for(scope, copy_id);
  }
  return path;
}

bool is_usable_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// Eight hex digits of FNV-1a: names that every machine sharing the folder derives alike.
std::string short_hash(std::string_view s) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(h ^ (h >> 32)));
  return buf;
}

// "YYYYMMDD-HHMMSS-DEVICE" of a file sync engine's conflict file
// "<name>.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.md"; empty for any other name.
std::string sync_conflict_mark(std::string_view name) {
  static constexpr std::string_view kTag = ".sync-conflict-";
  const size_t at = name.rfind(kTag);
  if (at == std::string_view::npos || at == 0 || !name.ends_with(".md")) return {};
  std::string_view mark = name.substr(at + kTag.size());
  mark.remove_suffix(3);
  if (mark.size() < 17 || mark.size() > 32 || !is_usable_id(mark)) return {};
  for (size_t i = 0; i < 15; ++i) {
    const bool digit = mark[i] >= '0' && mark[i] <= '9';
    if (i == 8 ? mark[i] != '-' : !digit) return {};
  }
  if (mark[15] != '-') return {};
  return std::string(mark);
}

// The id a listed note file is kept under, made from what every machine sharing the folder
// sees alike (the file's name and its id), never from the moment of the listing: two machines
// that list the same file turn it into the same file.
//  - An engine's conflict file "<id>.sync-conflict-<when>-<device>.md" carries the id of the
//    note it conflicts with: it becomes the note "<id>-conflict-<when>-<device>".
//  - An id the store cannot use (a space, a dot, too long) gives way to the file's name when
//    that is one, else to the id made usable plus a hash of the file's name.
std::string wanted_id(std::string_view name, const Note& note) {
  const std::string_view stem = name.substr(0, name.size() - 3);
  const std::string mark = sync_conflict_mark(name);
  std::string id = note.id;
  if (!is_usable_id(id)) {
    if (!mark.empty()) {
      id = std::string(stem.substr(0, stem.rfind(".sync-conflict-")));
    } else if (is_usable_id(stem)) {
      return std::string(stem);
    }
    if (!is_usable_id(id)) {
      std::string clean;
      for (char c : id) {
        const bool ok = is_usable_id(std::string_view(&c, 1));
        if (ok)
          clean += c;
        else if (clean.empty() || clean.back() != '_')
          clean += '_';
      }
      if (clean.find_first_not_of('_') == std::string::npos) clean = "n";
      id = clean.substr(0, 55) + "-" + short_hash(name);
    }
  }
  return mark.empty() ? id : conflict_copy_id(id, mark);
}

// A note file named other than <id>.md (written by hand, copied in a file manager, or a sync
// engine's conflict file), or whose id cannot name a file, is filed under the id wanted_id
// gives, which every save, move and delete of its note uses: left as it was, a deleted or
// archived note stayed behind under its own name and came back at the next start, and a note
// with an unusable id could never be saved. The new file is on disk before the old one goes.
// A file whose id another file of the folder already has becomes a note of its own (its id
// made from its name), so neither is hidden nor written over. Returns where the note is now,
// remembered as KOVA's (`seen`: the file as it was read), or nullopt when it stays as it was
// (a refusal of the file system, undone).
std::optional<fs::path> file_under_id(std::string_view scope, const fs::path& dir,
                                      std::string_view name, const FileStamp& seen, Note& note) {
  std::string id = wanted_id(name, note);
  const fs::path from = dir / std::string(name);
  if (id == note.id) {
    // Only the name is wrong: a second name for the same bytes, then the old name goes.
    auto target = note_path_for(scope, id);
    if (!target) return std::nullopt;
    if (*target == from) return std::nullopt;
    if (file_ops::link(from.c_str(), target->c_str()) == 0) {
      if (file_ops::unlink(from.c_str()) == 0) {
        remember(*target, seen);  // the same file under its new name
        return *target;
      }
      (void)file_ops::unlink(target->c_str());
      return std::nullopt;
    }
    // Taken by another note: this file becomes a copy named after itself. (Where the file
    // system has no links, the note is written anew below under its own id.)
    if (errno == EEXIST) id = conflict_copy_id(note.id, short_hash(name));
  }
  Note placed = note;
  placed.id = id;
  const std::string text = render_md(placed);
  auto target = note_path_for(scope, id);
  // A file already there with other text keeps it; the next free "-2", "-3", ... is taken.
  bool made_already = false;
  for (int n = 2; target && *target != from && path_exists(*target); ++n) {
    std::string held;
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    made_already =
        dfd >= 0 && read_regular_file(dfd, target->filename().c_str(), held) && held == text;
    if (dfd >= 0) ::close(dfd);
    if (made_already) break;  // by another machine sharing the folder
    if (n == 10) return std::nullopt;
    placed.id = id.substr(0, 61) + "-" + std::to_string(n);
    target = note_path_for(scope, placed.id);
  }
  if (!target) return std::nullopt;
  const bool in_place = *target == from;
  if (!in_place && !made_already) {
    if (!atomic_write_note(*target, placed)) {
      (void)file_ops::unlink(target->c_str());
      forget(*target);
      return std::nullopt;
    }
  } else if (in_place) {
    // Only the id inside changes; the old text stays as <name>.bak.
    if (!atomic_write_note(*target, placed)) return std::nullopt;
  } else {
    remember_current(*target);
  }
  if (!in_place && file_ops::unlink(from.c_str()) != 0) {
    (void)file_ops::unlink(target->c_str());
    forget(*target);
    return std::nullopt;
  }
  note = std::move(placed);
  return *target;
}

// One .md file of a scope folder as read: a note, or a file that reads as none.
struct ReadFile {
  std::string name;
  fs::path path;  // where the note is (a repair may move it)
  FileStamp seen;
  std::optional<Note> note;  // absent: unreadable
  bool legacy_color = false;
  bool filed = false;  // moved or renamed by file_misfiled_notes
};

struct ScopeRead {
  std::string folder;
  fs::path dir;
  std::vector<ReadFile> files;  // in directory order
};

// Reads every note file of the scope; changes nothing on disk.
std::expected<ScopeRead, std::string> read_scope(std::string_view scope) {
  auto folder = validate_scope(scope);
  if (!folder) return std::unexpected(folder.error());
  if (auto st = ensure_dirs(); !st) return std::unexpected(st.error());
  // The folder every save of these notes would go to: a scope folder linked out of the notes
  // folder is refused here as it is by saves, rather than listed as notes no save can reach
  // (and files of another folder renamed or rewritten). Files are remembered under the paths
  // note_path_for gives, which resolve links.
  auto probe = note_path_for(scope, "x");
  if (!probe) return std::unexpected(probe.error());
  ScopeRead read{*folder, probe->parent_path(), {}};
  DIR* d = ::opendir(read.dir.c_str());
  if (!d) return os_fail(errno);
  int dfd = ::dirfd(d);

  // Counting first lets the result be allocated once; a note record is large to move.
  size_t expected = 0;
  while (struct dirent* ent = ::readdir(d)) expected += has_md_extension(ent->d_name);
  ::rewinddir(d);
  read.files.reserve(expected);
  std::string raw;
  while (true) {
    errno = 0;
    struct dirent* ent = ::readdir(d);
    if (!ent) break;  // an unreadable entry ends the listing like its end would
    std::string_view name = ent->d_name;
    if (!has_md_extension(name)) continue;
    if (ent->d_type == DT_DIR) continue;
    ReadFile& f = read.files.emplace_back();
    f.name = name;
    f.path = read.dir / name;
    if (!read_regular_file(dfd, ent->d_name, raw, &f.seen)) {
      read.files.pop_back();
      continue;
    }
    if (!text::is_valid_utf8(raw)) continue;
    f.legacy_color = needs_color_migration(raw);
    f.note = parse_md(raw);
    if (!f.note) continue;
    // A carriage return inside a value (a file from an old Mac editor) is a line break no save
    // may write: the page would get a note it could never save. It reads as a space.
    Note& note = *f.note;
    for (std::string* v : {&note.color, &note.due, &note.due_start, &note.due_end, &note.start_time,
                           &note.created, &note.updated, &note.reminder_id, &note.calendar_event_id,
                           &note.last_synced_at, &note.project}) {
      std::replace(v->begin(), v->end(), '\r', ' ');
    }
  }
  ::closedir(d);
  return read;
}

// Repair: files every note under a name other than its id's, or with an id no file can
// carry, under the id wanted_id gives (file_under_id). One that stays where it was and that
// no save could reach reads as unreadable, rather than listed as a note whose every change is
// lost.
void file_misfiled_notes(std::string_view scope, ScopeRead& read) {
  for (ReadFile& f : read.files) {
    if (!f.note) continue;
    Note& note = *f.note;
    const std::string_view name = f.name;
    const bool misfiled =
        name != note.id + ".md" || !is_usable_id(note.id) || !sync_conflict_mark(name).empty();
    if (!misfiled) continue;
    std::optional<fs::path> placed = file_under_id(scope, read.dir, name, f.seen, note);
    if (!placed) {
      if (!is_usable_id(note.id)) f.note.reset();
      continue;
    }
    if (placed->filename() == name) {
      std::fprintf(stderr, "[kova] %s/%.*s now has the id %s\n", read.folder.c_str(),
                   int(name.size()), name.data(), note.id.c_str());
    } else {
      std::fprintf(stderr, "[kova] %s/%.*s is now %s/%s\n", read.folder.c_str(), int(name.size()),
                   name.data(), read.folder.c_str(), placed->filename().c_str());
    }
    f.path = *placed;
    f.filed = true;
  }
}

// Repair: rewrites the notes whose file still names the old colour "claude" (read as
// post-blue), with one line for the scope.
void migrate_legacy_colors(ScopeRead& read, bool remember_written) {
  size_t migrated = 0;
  for (ReadFile& f : read.files) {
    if (!f.note || !f.legacy_color || f.note->color != "post-blue") continue;
    bool in_place = false;
    (void)write_file_durably(f.path, render_md(*f.note), &in_place);
    if (in_place) {
      ++migrated;
      if (remember_written) remember_current(f.path);
    }
  }
  if (migrated > 0) {
    std::string line = "[v4.2 migrate] color claude → post-blue: " + std::to_string(migrated) +
                       " notes (scope=" + read.folder + ")\n";
    std::fputs(line.c_str(), stderr);
  }
}

// The listing: the read, then the repairs. `remember_read` records what was read as what KOVA
// holds and files misfiled notes (the pages' listings do; the index's does not: the index
// reading a changed file must not hide it from the watch).
std::expected<std::vector<Note>, std::string> list_scope(std::string_view scope,
                                                         std::vector<std::string>* unreadable,
                                                         bool remember_read) {
  auto read = read_scope(scope);
  if (!read) return std::unexpected(read.error());
  if (remember_read) file_misfiled_notes(scope, *read);
  // What a repair wrote it remembers itself; the rest is remembered as it was read.
  if (remember_read) {
    for (const ReadFile& f : read->files) {
      if (f.note && !f.filed) remember(f.path, f.seen);
    }
  }
  migrate_legacy_colors(*read, remember_read);
  std::vector<Note> notes;
  notes.reserve(read->files.size());
  for (ReadFile& f : read->files) {
    if (f.note) {
      notes.push_back(std::move(*f.note));
    } else if (unreadable) {
      unreadable->push_back(f.name);
    }
  }
  return notes;
}

}  // namespace

std::expected<std::vector<Note>, std::string> notes_list(std::string_view scope,
                                                         std::vector<std::string>* unreadable) {
  return list_scope(scope, unreadable, true);
}

Status note_save(std::string_view scope, Note note, SaveReport* report) {
  set_report(report, SaveReport::Kind::Written);
  if (auto st = check_front_matter(note); !st) return st;
  if (auto st = ensure_dirs(); !st) return st;
  auto path = note_path_for(scope, note.id);
  if (!path) return std::unexpected(path.error());
  stamp(note);
  switch (drift_of(*path)) {
    case Drift::None:
      return atomic_write_note(*path, note);
    case Drift::ChangedOutside: {
      // Both versions stay: the other program's in place, KOVA's as a note of its own.
      std::string copy;
      auto copy_path = free_copy_path(scope, note.id, copy);
      if (!copy_path) return std::unexpected(copy_path.error());
      note.id = copy;
      if (auto st = atomic_write_note(*copy_path, note); !st) return st;
      set_report(report, SaveReport::Kind::ConflictCopy, copy);
      return {};
    }
    case Drift::DeletedOutside: {
      // Deleted by another program while KOVA held it: not brought back, but not lost either.
      forget(*path);
      if (scope == "trash") return atomic_write_note(*path, note);
      auto trash = note_path_for("trash", note.id);
      if (!trash) return std::unexpected(trash.error());
      if (auto st = atomic_write_note(*trash, note); !st) return st;
      set_report(report, SaveReport::Kind::SentToTrash);
      return {};
    }
  }
  return {};
}

Status note_delete(std::string_view scope, std::string_view id, SaveReport* report) {
  set_report(report, SaveReport::Kind::Written);
  auto path = note_path_for(scope, id);
  if (!path) return std::unexpected(path.error());
  if (drift_of(*path) == Drift::ChangedOutside) {
    set_report(report, SaveReport::Kind::KeptOutside);
    return {};
  }
  forget(*path);
  if (!path_exists(*path)) return {};
  if (file_ops::unlink(path->c_str()) != 0) return os_fail(errno);
  return {};
}

Status notes_clear(std::string_view scope) {
  auto folder = validate_scope(scope);
  if (!folder) return std::unexpected(folder.error());
  fs::path dir = tevra_dir() / *folder;
  if (!path_exists(dir)) return {};
  DIR* d = ::opendir(dir.c_str());
  if (!d) return os_fail(errno);
  std::vector<std::string> names;
  std::string raw;
  while (struct dirent* ent = ::readdir(d)) {
    // A folder named x.md is not a note and is left alone, and so is any .md file that is no
    // note KOVA can read (the listing reported it as left as it is).
    if (!has_md_extension(ent->d_name) || ent->d_type == DT_DIR) continue;
    if (!read_regular_file(::dirfd(d), ent->d_name, raw) || !text::is_valid_utf8(raw) ||
        !parse_md(raw)) {
      continue;
    }
    names.emplace_back(ent->d_name);
  }
  ::closedir(d);
  // Every note that can go goes; the first failure is reported with the count left behind.
  size_t left = 0;
  int first_error = 0;
  for (const std::string& name : names) {
    if (file_ops::unlink((dir / name).c_str()) == 0 || errno == ENOENT) continue;
    if (errno == EISDIR) continue;
    if (left++ == 0) first_error = errno;
  }
  if (left > 0) {
    return std::unexpected("failed to remove " + std::to_string(left) + " of " +
                           std::to_string(names.size()) + " files: " + os_error_text(first_error));
  }
  return {};
}

Status note_move(std::string_view from, std::string_view to, Note note, SaveReport* report) {
  set_report(report, SaveReport::Kind::Written);
  if (auto st = check_front_matter(note); !st) return st;
  if (auto st = ensure_dirs(); !st) return st;
  auto dest = note_path_for(to, note.id);
  if (!dest) return std::unexpected(dest.error());
  auto src = note_path_for(from, note.id);
  if (!src) return std::unexpected(src.error());
  stamp(note);
  if (from == to || *src == *dest) return note_save(to, std::move(note), report);
  const bool replaced = path_exists(*dest);
  if (auto st = atomic_write_note(*dest, note); !st) return st;
  if (drift_of(*src) == Drift::ChangedOutside) {
    // The other program's version stays in `from`; KOVA's is in `to`.
    set_report(report, SaveReport::Kind::KeptOutside);
    return {};
  }
  forget(*src);
  if (!path_exists(*src) || file_ops::unlink(src->c_str()) == 0 || errno == ENOENT) return {};
  // The source cannot be removed: take the new copy back out of the destination (restoring
  // what it replaced from its backup), so the note stays where it was and the move fails.
  const std::string why = os_error_text(errno);
  const std::string moving = "failed to move note out of " + std::string(from) + ": " + why;
  remember_current(*src);
  const bool undone = replaced ? file_ops::rename(sibling(*dest, "bak").c_str(), dest->c_str()) == 0
                               : file_ops::unlink(dest->c_str()) == 0;
  if (undone && replaced) remember_current(*dest);
  if (undone && !replaced) forget(*dest);
  if (!undone)
    return std::unexpected(moving + "; it is now in both " + std::string(from) + " and " +
                           std::string(to));
  return std::unexpected(moving);
}

namespace {

std::string index_first_line(std::string_view body) {
  size_t nl = body.find('\n');
  std::string_view first = body.substr(0, nl);
  if (nl != std::string_view::npos && first.ends_with('\r')) first.remove_suffix(1);
  first = text::trim(first);
  if (first.empty()) return "(空)";
  std::string escaped;
  escaped.reserve(first.size() + 4);
  for (char c : first) {
    if (c == '|') escaped += '\\';
    escaped += c;
  }
  return std::string(text::take_chars(escaped, 60));
}

std::string_view index_kind(const Note& n) {
  if (n.is_project) return "📦プロジェクト";
  if (n.has_checkbox && n.done) return "☑完了";
  if (n.has_checkbox) return "☐タスク";
  return "ふせん";
}

}  // namespace

std::string render_index(const std::vector<Note> (&scopes)[4], std::string_view generated_at) {
  static constexpr std::string_view kLabels[] = {"付箋エリア", "ワークスペース", "アーカイブ",
                                                 "ゴミ箱"};
  std::string out;
  out += "# KOVA 付箋インデックス\n";
  out += "\n";
  out += "> このファイルは KOVA が自動生成します（手で書き換えても次回保存で上書きされます）。\n";
  out +=
      "> 各付箋の実データは `<scope>/<id>.md`。本文は各ファイルの `---` "
      "区切りの**下**にあります。\n";
  out +=
      "> 付箋を編集するときは、その `.md` の本文部分を書き換えれば KOVA が拾います（frontmatter の "
      "`id` は変えない）。\n";
  out += "\n";
  size_t total = 0;
  for (size_t s = 0; s < 4; ++s) {
    const std::vector<Note>& notes = scopes[s];
    total += notes.size();
    out += "## ";
    out += kLabels[s];
    out += "（";
    out += kScopes[s];
    out += "）— " + std::to_string(notes.size()) + " 件\n\n";
    if (notes.empty()) {
      out += "（なし）\n\n";
      continue;
    }
    out += "| 付箋（1行目） | 期日 | 色 | 種別 | ファイル |\n";
    out += "|---|---|---|---|---|\n";
    for (const Note& n : notes) {
      out += "| ";
      out += index_first_line(n.text);
      out += " | ";
      out += n.due.empty() ? std::string_view("—") : std::string_view(n.due);
      out += " | ";
      out += n.color;
      out += " | ";
      out += index_kind(n);
      out += " | `";
      out += kScopes[s];
      out += "/";
      out += n.id;
      out += ".md` |\n";
    }
    out += "\n";
  }
  out += "---\n\n";
  out += "合計 " + std::to_string(total) + " 件 / 生成 " + std::string(generated_at) + "\n";
  return out;
}

Status rebuild_index() {
  // An index missing a scope would read as if its notes were gone: a listing that fails
  // fails the rebuild, and the previous INDEX.md stays.
  std::vector<Note> lists[4];
  for (size_t s = 0; s < 4; ++s) {
    auto notes = list_scope(kScopes[s], nullptr, false);
    if (!notes) return std::unexpected(notes.error());
    lists[s] = std::move(*notes);
  }
  std::string text = render_index(lists, now_iso());
  return write_file_durably(tevra_dir() / "INDEX.md", text);
}

Status open_with_system(const std::string& target) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
  // The handler (a file manager, a browser) runs with the environment KOVA was started with,
  // not the settings KOVA made for its own toolkit and web engine.
  std::vector<std::string> env = user_environment();
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid;
  int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, envp.data());
  if (rc != 0) return os_fail(rc);
  // Nobody waits for the handler; a small thread reaps it so no zombie is left.
  try {
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the child stays a zombie until exit; the open itself succeeded.
  }
  return {};
}

Status open_notes_dir() {
  fs::path root = tevra_dir();
  std::error_code ignored;
  fs::create_directories(root, ignored);
  if (auto st = open_with_system(root.native()); !st) {
    return std::unexpected("failed to open folder: " + st.error());
  }
  return {};
}

std::string tevra_dir_path() { return text::lossy_utf8(tevra_dir().native()); }

}  // namespace kova
