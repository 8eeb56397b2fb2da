/*
 * Copies the notes folder into a folder named for a date under a backups root, then deletes the
 * oldest dated folders beyond a count. snapshot drives the work: it skips when the source is
 * missing or that date's folder exists, copies through copy_dir_recursive, lists the root and
 * removes what select_prune returns. run_once supplies today's local date and a keep of 14, and
 * start_daily_backup repeats run_once on a detached thread every six hours. Every outcome is
 * reported as a single stderr line.
 */
#include "native/store/backup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <thread>

#include "native/base/text.h"
#include "native/store/store.h"

namespace kova {

namespace {

std::string quoted(const fs::path& p) { return text::debug_quote(p.native()); }

std::string err_text(const std::error_code& ec) { return os_error_text(ec.value()); }

void print_line(const std::string& line) {
  std::string out = line + "\n";
  std::fputs(out.c_str(), stderr);  // one write per line so threads do not interleave
}

// Only the shape is tested: ten characters, dashes at positions 4 and 7 and digits everywhere
// else, so "2025-01-0a" and "2025-1-02" are rejected.
bool is_dated_name(std::string_view s) {
  if (s.size() != 10) return false;
  for (size_t i = 0; i < 10; ++i) {
    bool dash = i == 4 || i == 7;
    if (dash ? s[i] != '-' : !(s[i] >= '0' && s[i] <= '9')) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> select_prune(const std::vector<std::string>& names, size_t keep) {
  std::vector<std::string> dated;
  for (const std::string& n : names) {
    if (is_dated_name(n)) dated.push_back(n);
  }
  // For this fixed-width form, text order equals date order, so a descending sort puts the newest
  // first. Example: 03, 01, 02 with keep 2 sort to 03, 02, 01, and only 01 is returned.
  std::sort(dated.begin(), dated.end(), std::greater<>());
  if (dated.size() <= keep) return {};
  return std::vector<std::string>(dated.begin() + static_cast<std::ptrdiff_t>(keep), dated.end());
}

std::expected<void, std::string> copy_dir_recursive(const fs::path& source,
                                                    const fs::path& destination) {
  std::error_code ec;
  fs::create_directories(destination, ec);
  if (ec) return std::unexpected("create_dir_all(" + quoted(destination) + "): " + err_text(ec));
  // The error_code overloads are used throughout, so a failure becomes a message instead of an
  // exception.
  fs::directory_iterator it(source, ec);
  if (ec) return std::unexpected("read_dir(" + quoted(source) + "): " + err_text(ec));
  for (fs::directory_iterator end; it != end;) {
    const fs::directory_entry& entry = *it;
    // symlink_status looks at the entry itself, so a link to a folder is seen as a link and is
    // never followed.
    fs::file_status st = entry.symlink_status(ec);
    if (ec) return std::unexpected("file_type(" + quoted(entry.path()) + "): " + err_text(ec));
    fs::path target = destination / entry.path().filename();
    // Entries that are neither links, folders nor regular files fall through every branch and are
    // left out.
    if (fs::is_symlink(st)) {
      // Links are skipped: what they point to is copied only where it lies in the folder.
    } else if (fs::is_directory(st)) {
      if (auto r = copy_dir_recursive(entry.path(), target); !r) return r;
    } else if (fs::is_regular_file(st)) {
      // overwrite_existing lets a copy into an already filled destination replace the files that
      // are there.
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        return std::unexpected("copy(" + quoted(entry.path()) + " -> " + quoted(target) +
                               "): " + err_text(ec));
      }
    }
    // increment with an error code is used because ++ would throw on a failed read.
    it.increment(ec);
    if (ec) return std::unexpected("read_dir entry in " + quoted(source) + ": " + err_text(ec));
  }
  return {};
}

std::expected<bool, std::string> snapshot(const fs::path& source, const fs::path& root,
                                          std::string_view date, size_t keep) {
  std::error_code ec;
  // A missing source is a skip rather than an error, and nothing is created; an error while
  // checking also counts as missing.
  if (!fs::exists(source, ec)) return false;
  fs::path dest = root / std::string(date);
  // An existing folder for this date allows at most one snapshot per date, so running again on the
  // same day returns false.
  if (fs::exists(dest, ec)) return false;
  fs::create_directories(root, ec);
  if (ec) return std::unexpected("create_dir_all(" + quoted(root) + "): " + err_text(ec));
  // A failed copy returns its error before any pruning happens.
  if (auto r = copy_dir_recursive(source, dest); !r) return std::unexpected(r.error());

  std::vector<std::string> names;
  fs::directory_iterator it(root, ec);
  // Pruning problems are only printed: the snapshot now exists, so the result stays true.
  if (ec) {
    print_line("[kova-backup] prune error: read_dir(" + quoted(root) + "): " + err_text(ec));
    return true;
  }
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    // A failed step ends the listing, and pruning then works with the names read so far.
    if (ec) break;
    std::error_code tec;
    fs::file_status st = it->symlink_status(tec);
    // Only real folders are candidates, so files and links in the root are never removed.
    if (tec || !fs::is_directory(st)) continue;
    std::string name = it->path().filename().native();
    // Names that are not valid UTF-8 are left alone; select_prune then keeps only the dated names.
    if (!text::is_valid_utf8(name)) continue;
    names.push_back(std::move(name));
  }
  // The new date is in the listing too, so keep counts it: with 15 older dated folders plus
  // today's and a keep of 14, the two oldest are removed.
  for (const std::string& name : select_prune(names, keep)) {
    fs::path victim = root / name;
    std::error_code rec;
    fs::remove_all(victim, rec);
    if (rec)
      print_line("[kova-backup] remove_dir_all(" + quoted(victim) + ") failed: " + err_text(rec));
  }
  return true;
}

std::string local_date_today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // localtime_r fills a caller-owned tm, so the backup thread does not share the static buffer of
  // std::localtime.
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

void run_once() {
  std::string date = local_date_today();
  // Fourteen dated snapshots are kept under support_dir()/backups, and the source is tevra_dir().
  auto r = snapshot(tevra_dir(), support_dir() / "backups", date, 14);
  if (!r) {
    print_line("[kova-backup] error: " + r.error());
  } else if (*r) {
    print_line("[kova-backup] created snapshot " + date);
  } else {
    print_line("[kova-backup] skipped (already exists or no source) " + date);
  }
}

void start_daily_backup() {
  try {
    // The first run happens at once. Later runs on the same local date find that date's folder and
    // skip, so a new snapshot appears only after the date has changed.
    std::thread([] {
      while (true) {
        run_once();
        std::this_thread::sleep_for(std::chrono::hours(6));
      }
    }).detach();
  } catch (const std::system_error&) {
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
  }
}

}  // namespace kova
