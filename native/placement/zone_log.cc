/*
 * Appends trace lines to a file; a function-local mutex serialises writers within the process, and
 * each call opens, checks, writes and closes the file.
 */
#include "native/placement/zone_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace kova {

void zone_debug_log_to(const std::filesystem::path& path, std::string_view line) {
  static std::mutex mu;
  std::lock_guard lock(mu);
  // O_NONBLOCK keeps a planted FIFO from stalling the caller; fstat then rejects it.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                  0600);
  // Any open failure, including a symlink refused by O_NOFOLLOW, drops the line.
  if (fd < 0) return;
  struct stat st {};
  // Something other than a regular file owned by the effective user is closed unwritten.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return;
  }
  std::string text(line);
  text += '\n';
  const char* p = text.data();
  size_t left = text.size();
  // Partial writes continue from where they stopped and EINTR retries; any other error drops the
  // rest of the line.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

void zone_debug_log(std::string_view line) { zone_debug_log_to(kZoneLogPath, line); }

}  // namespace kova
