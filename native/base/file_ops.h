// The few file-system calls that writes of notes and preference files make, in one place,
// so that a test can make any of them fail as a full disk or a read-only folder would.
// Tests run as root, which no permission bit stops, so failures are injected here instead.
//
// Each call behaves exactly like the POSIX call of the same name (same return value, errno
// set on failure). Thread-safe; an injection applies only to the thread that installed it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kova::file_ops {

int open(const char* path, int flags, mode_t mode = 0);
ssize_t write(int fd, const void* data, size_t size);
int fsync(int fd);
int rename(const char* from, const char* to);
int unlink(const char* path);
// linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW)
int link(const char* from, const char* to);

enum class Op { Open, Write, Fsync, Rename, Unlink, Link };

// One injected failure: `op` on a path ending in `path_suffix` (for write and fsync, the path
// the descriptor was opened under; for rename and link, the source) fails with `error`.
struct Fault {
  Op op;
  std::string path_suffix;
  int error;
};

// Makes the calls above fail as listed, on the calling thread, while it lives. Not nested.
class InjectFaults {
 public:
  explicit InjectFaults(std::vector<Fault> faults);
  ~InjectFaults();
  InjectFaults(const InjectFaults&) = delete;
  InjectFaults& operator=(const InjectFaults&) = delete;

 private:
  std::vector<Fault> faults_;
};

}  // namespace kova::file_ops
