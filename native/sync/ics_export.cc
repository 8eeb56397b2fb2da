#include "native/sync/ics_export.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "native/base/app_paths.h"
#include "native/base/clock.h"
#include "native/base/durable_file.h"
#include "native/base/text.h"
#include "native/store/note.h"
#include "native/store/store.h"

namespace kova {

namespace {

constexpr size_t kSummaryChars = 80;

// Reads a regular file whole. False for anything else: a FIFO named x.md must not block the
// export, and a folder is not a note.
bool read_regular(int dirfd, const char* name, std::string& out) {
  int fd = ::openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  out.clear();
  char buf[16384];
  while (ok) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

void collect_folder(const std::filesystem::path& dir, std::vector<IcsEvent>& events) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (struct dirent* ent = ::readdir(d)) {
    std::string_view name = ent->d_name;
    // Exactly the extension "md": x.md.bak and x.md.tmp are not notes, nor is ".md".
    if (name.size() > 3 && name.ends_with(".md")) names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  std::string raw;
  for (const std::string& name : names) {
    if (!read_regular(::dirfd(d), name.c_str(), raw)) continue;
    if (!text::is_valid_utf8(raw)) continue;
    std::optional<Note> note = parse_md(raw);
    if (!note) continue;
    std::string date = ics_date(note->due);
    if (date.empty()) continue;
    events.push_back({note->id + "@kova", std::move(date), ics_summary(note->text)});
  }
  ::closedir(d);
}

}  // namespace

std::string ics_date(std::string_view due) {
  // "2025-3-7" is shorter than ten characters and has no date; a time after the date is
  // dropped with everything past the tenth character.
  std::string_view head = text::take_chars(due, 10);
  size_t chars = 0;
  for (char c : head) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (chars < 10) return {};
  std::string digits;
  for (char c : head)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return digits.size() == 8 ? digits : std::string();
}

std::string ics_summary(std::string_view text) {
  if (text.empty()) return "(空)";
  std::string_view line = text.substr(0, text.find('\n'));
  if (line.size() < text.size() && line.ends_with('\r')) line.remove_suffix(1);
  std::string escaped;
  size_t chars = 0;
  for (size_t i = 0; i < line.size() && chars < kSummaryChars;) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    // Control characters (a stray carriage return, say) would end or corrupt the content
    // line; calendar text may not hold them, so they are left out.
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      ++i;
      continue;
    }
    if (c == '\\' || c == ';' || c == ',') {
      // An escape is never cut in half: a lone backslash at the end would escape the line end.
      if (chars + 2 > kSummaryChars) break;
      escaped.push_back('\\');
      escaped.push_back(static_cast<char>(c));
      chars += 2;
      ++i;
      continue;
    }
    size_t len = 1;
    while (i + len < line.size() && (static_cast<unsigned char>(line[i + len]) & 0xC0) == 0x80)
      ++len;
    escaped.append(line.substr(i, len));
    ++chars;
    i += len;
  }
  return escaped;
}

std::string render_ics(const std::vector<IcsEvent>& events, int64_t stamp_unix) {
  std::time_t t = static_cast<std::time_t>(std::max<int64_t>(stamp_unix, 0));
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);

  std::string out;
  out.reserve(128 + events.size() * 200);
  auto line = [&out](std::string_view a, std::string_view b = {}) {
    out.append(a);
    out.append(b);
    out.append("\r\n");
  };
  line("BEGIN:VCALENDAR");
  line("VERSION:2.0");
  line("PRODID:-//KOVA//sticky notes//EN");
  line("CALSCALE:GREGORIAN");
  line("X-WR-CALNAME:KOVA");
  for (const IcsEvent& e : events) {
    line("BEGIN:VEVENT");
    line("UID:", e.uid);
    line("DTSTAMP:", stamp);
    line("DTSTART;VALUE=DATE:", e.date);
    line("SUMMARY:", e.summary);
    line("END:VEVENT");
  }
  line("END:VCALENDAR");
  return out;
}

std::vector<IcsEvent> collect_ics_events() {
  std::vector<IcsEvent> events;
  const std::filesystem::path root = tevra_dir();
  for (const char* scope : {"sticky", "workspace"}) collect_folder(root / scope, events);
  return events;
}

std::expected<std::string, std::string> export_ics() {
  if (auto st = ensure_dirs(); !st) return std::unexpected(st.error());
  const int64_t stamp = system_epoch_ms() / 1000;
  std::string text = render_ics(collect_ics_events(), stamp);
  const std::filesystem::path path = tevra_dir() / "KOVA.ics";
  if (auto st = write_file_durably(path, text); !st) return std::unexpected(st.error());
  return text::lossy_utf8(path.string());
}

}  // namespace kova
