/*
 * Wraps the POSIX calls with a per-thread fault table. While an InjectFaults lives, open, rename,
 * unlink and link check their path against it. write and fsync look up the path their descriptor
 * was opened under instead. Descriptor paths are recorded only for opens made while faults are
 * active, and the recorded paths are cleared when the injector is destroyed.
 */
#include "native/base/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>

namespace kova::file_ops {

namespace {

struct Active {
  const std::vector<Fault>* faults = nullptr;
  // Lets write and fsync match a fault by the path their descriptor came from.
  std::map<int, std::string> fd_paths;  // descriptors opened while faults were active
};
thread_local Active active;

std::optional<int> injected(Op op, std::string_view path) {
  if (!active.faults) return std::nullopt;
  for (const Fault& f : *active.faults) {
    // The first matching fault wins; an empty suffix matches every path.
    if (f.op == op && path.ends_with(f.path_suffix)) return f.error;
  }
  return std::nullopt;
}

std::optional<int> injected_fd(Op op, int fd) {
  if (!active.faults) return std::nullopt;
  auto it = active.fd_paths.find(fd);
  if (it == active.fd_paths.end()) return std::nullopt;
  return injected(op, it->second);
}

// Sets errno and returns -1, as the real call does on failure.
int fail(int err) {
  errno = err;
  return -1;
}

}  // namespace

int open(const char* path, int flags, mode_t mode) {
  if (auto err = injected(Op::Open, path)) return fail(*err);
  int fd = ::open(path, flags, mode);
  // Recorded only while faults are active, so normal runs keep no map.
  if (fd >= 0 && active.faults) active.fd_paths[fd] = path;
  return fd;
}

ssize_t write(int fd, const void* data, size_t size) {
  if (auto err = injected_fd(Op::Write, fd)) return fail(*err);
  return ::write(fd, data, size);
}

int fsync(int fd) {
  if (auto err = injected_fd(Op::Fsync, fd)) return fail(*err);
  return ::fsync(fd);
}

int rename(const char* from, const char* to) {
  if (auto err = injected(Op::Rename, from)) return fail(*err);
  return ::rename(from, to);
}

int unlink(const char* path) {
  if (auto err = injected(Op::Unlink, path)) return fail(*err);
  return ::unlink(path);
}

int link(const char* from, const char* to) {
  if (auto err = injected(Op::Link, from)) return fail(*err);
  // With AT_SYMLINK_FOLLOW, a `from` that is a symbolic link is followed, so the new name refers
  // to the link's target.
  return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

InjectFaults::InjectFaults(std::vector<Fault> faults) : faults_(std::move(faults)) {
  active.faults = &faults_;
}

InjectFaults::~InjectFaults() {
  active.faults = nullptr;
  active.fd_paths.clear();
}

}  // namespace kova::file_ops
