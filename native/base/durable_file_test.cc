/*
 * Tests write_file_durably and write_new_file inside a fresh temporary folder per test. The cases
 * cover a planted link or stale temporary under the .tmp name, failures injected through file_ops
 * at each step before the rename, and a folder flush failing after it.
 */
#include "native/base/durable_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "native/base/file_ops.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

class DurableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "kova-base-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

  fs::path dir_;
};

TEST_F(DurableFile, NeverWritesThroughALinkOrAStaleTemporary) {
  const fs::path dest = dir_ / "a.md";
  const fs::path tmp = dir_ / "a.md.tmp";
  const fs::path outside = dir_ / "outside";
  static const struct {
    const char* label;
    bool link;  // the .tmp name is a symbolic link to `outside`, else a stale regular file
  } kCases[] = {{"link", true}, {"stale file", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    put(outside, "keep me");
    put(dest, "old");
    if (c.link) {
      fs::create_symlink(outside, tmp);
    } else {
      put(tmp, "half a note from a crash");
    }
    ASSERT_TRUE(write_file_durably(dest, "new"));
    EXPECT_EQ(read(dest), "new");
    EXPECT_FALSE(fs::is_symlink(dest));
    EXPECT_EQ(read(outside), "keep me");
    // symlink_status is used so that a link left under the .tmp name would still be seen, even if
    // it dangled.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
  }
}

// Every fault matches the ".tmp" suffix, so only calls on the temporary fail. The error must equal
// os_error_text exactly, because failures before the rename are reported unwrapped.
TEST_F(DurableFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  using file_ops::Op;
  static const struct {
    Op op;
    const char* suffix;
    int error;
  } kCases[] = {
      {Op::Open, ".tmp", EROFS},
      {Op::Write, ".tmp", ENOSPC},
      {Op::Fsync, ".tmp", EIO},
      {Op::Rename, ".tmp", EROFS},
  };
  const fs::path dest = dir_ / "INDEX.md";
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::strerror(c.error));
    put(dest, "old index");
    Status st;
    {
      // The injector lives only for this block, so the put and read around it run without faults.
      file_ops::InjectFaults faults({{c.op, c.suffix, c.error}});
      st = write_file_durably(dest, "new index");
    }
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), os_error_text(c.error));
    EXPECT_EQ(read(dest), "old index");
    EXPECT_FALSE(fs::exists(dir_ / "INDEX.md.tmp"));
  }
}

// The fault suffix is the temporary folder's own name. It matches the open of the folder and,
// through the recorded descriptor, its fsync, but not the paths of "n.md" or "n.md.tmp".
TEST_F(DurableFile, AFolderFlushFailingAfterTheRenameSaysTheFileHoldsTheNewData) {
  using file_ops::Op;
  static const struct {
    Op op;
    int error;
  } kCases[] = {{Op::Open, EMFILE}, {Op::Fsync, EIO}};
  const fs::path dest = dir_ / "n.md";
  const std::string folder = dir_.filename().string();
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::strerror(c.error));
    put(dest, "old");
    bool in_place = false;
    Status st;
    {
      file_ops::InjectFaults faults({{c.op, folder, c.error}});
      st = write_file_durably(dest, "new", &in_place);
    }
    ASSERT_FALSE(st);
    // find rather than equality, because this error carries the "written, but its folder was not
    // flushed" prefix.
    EXPECT_NE(st.error().find(os_error_text(c.error)), std::string::npos) << st.error();
    EXPECT_TRUE(in_place);
    EXPECT_EQ(read(dest), "new");
    EXPECT_FALSE(fs::exists(dir_ / "n.md.tmp"));
  }
  // A failure before the rename leaves the old data in place and says so.
  bool in_place = true;
  {
    file_ops::InjectFaults faults({{Op::Rename, ".tmp", EROFS}});
    ASSERT_FALSE(write_file_durably(dest, "newer", &in_place));
  }
  EXPECT_FALSE(in_place);
  EXPECT_EQ(read(dest), "new");
}

TEST_F(DurableFile, NewFileRefusesAnExistingName) {
  put(dir_ / "taken", "x");
  // A dangling link under the new name must be refused as well; 639 checks that its target was
  // never created through it.
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  EXPECT_FALSE(write_new_file(dir_ / "taken", "y"));
  EXPECT_FALSE(write_new_file(dir_ / "dangling", "y"));
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  EXPECT_EQ(read(dir_ / "taken"), "x");
}

}  // namespace
}  // namespace kova
