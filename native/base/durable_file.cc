/*
 * Implements the durable writes. write_new_file creates and flushes a fresh file.
 * write_file_durably uses it on "<dest>.tmp", then renames that over dest and flushes the folder.
 * File-system steps that tests must be able to fail go through file_ops; cleanup calls ::unlink
 * and ::close directly.
 */
#include "native/base/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "native/base/file_ops.h"

namespace kova {

namespace {

std::unexpected<std::string> os_fail(int err) { return std::unexpected(os_error_text(err)); }

// A write may accept only part of the data, so the loop advances past the n bytes taken and
// retries after an EINTR.
Status write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = file_ops::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_fail(errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

std::string os_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

Status write_new_file(const std::filesystem::path& path, std::string_view data) {
  int fd = file_ops::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return os_fail(errno);
  Status st = write_all(fd, data);
  // fsync runs only after a full write. A close error replaces the status only when nothing failed
  // earlier, so the first error is the one returned.
  if (st && file_ops::fsync(fd) != 0) st = os_fail(errno);
  if (::close(fd) != 0 && st) st = os_fail(errno);
  // O_EXCL guarantees the file was created here, so removing it on failure touches nothing else.
  if (!st) ::unlink(path.c_str());
  return st;
}

Status write_file_durably(const std::filesystem::path& dest, std::string_view data,
                          bool* in_place) {
  if (in_place) *in_place = false;
  std::filesystem::path tmp = dest;
  tmp += ".tmp";
  // ENOENT just means no stale temporary was left; any other error stops the write before anything
  // is created.
  if (file_ops::unlink(tmp.c_str()) != 0 && errno != ENOENT) return os_fail(errno);
  if (Status st = write_new_file(tmp, data); !st) return st;
  if (file_ops::rename(tmp.c_str(), dest.c_str()) != 0) {
    // Saved first, because the ::unlink cleanup may overwrite errno.
    int err = errno;
    ::unlink(tmp.c_str());
    return os_fail(err);
  }
  if (in_place) *in_place = true;
  const auto not_flushed = [](int err) {
    return std::unexpected("written, but its folder was not flushed to disk: " +
                           os_error_text(err));
  };
  std::filesystem::path dir = dest.parent_path();
  // A bare name such as "a.md" has an empty parent_path, so the current folder "." is opened
  // instead.
  int dfd = file_ops::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return not_flushed(errno);
  int rc = file_ops::fsync(dfd);
  int err = errno;
  ::close(dfd);
  // Some file systems cannot flush a folder at all; that is not a failed write.
  if (rc != 0 && err != EINVAL && err != ENOTSUP) return not_flushed(err);
  return {};
}

}  // namespace kova
