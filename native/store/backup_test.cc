/*
 * Tests the backup functions against a temporary home given by the TempHome fixture. It covers
 * which names select_prune picks from plain lists, what copy_dir_recursive copies and skips, how
 * snapshot prunes and when it skips, and the stderr line run_once prints for each of its three
 * outcomes. The last test also pins where the backups root lies under this fixture.
 */
#include "native/store/backup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "native/store/store.h"
#include "native/store/test_home.h"

namespace kova {
namespace {

using Backup = testing_support::TempHome;

// The names are sorted, so the comparisons below do not depend on the order of the directory
// listing.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(SelectPrune, KeepsNewestDatedNames) {
  // The cases are: one dated name too many; exactly keep names; a mix where only two names have
  // the dated shape; and keep 0, which returns every dated name, newest first.
  static const struct {
    std::vector<std::string> names;
    size_t keep;
    std::vector<std::string> pruned;
  } kCases[] = {
      {{"2025-01-03", "2025-01-01", "2025-01-02"}, 2, {"2025-01-01"}},
      {{"2025-01-01", "2025-01-02"}, 2, {}},
      {{"2025-01-01", "old-copy", "2025-1-02", "2025_01_03", "2025-01-0a", "x2025-01-04",
        "2025-01-05"},
       1,
       {"2025-01-01"}},
      {{"2024-12-31", "2025-01-01", "2023-06-30"}, 0, {"2025-01-01", "2024-12-31", "2023-06-30"}},
  };
  // The keep value is printed on failure to tell the cases apart.
  for (const auto& c : kCases) EXPECT_EQ(select_prune(c.names, c.keep), c.pruned) << c.keep;
}

TEST_F(Backup, CopySkipsLinksAndKeepsEveryRegularFile) {
  fs::path src = home_ / "src";
  write(src / "INDEX.md", "index");
  write(src / "sticky" / "a.md", "a");
  write(src / "sticky" / "a.md.bak", "bak");
  write(src / "sticky" / "a.md.tmp", "tmp");
  write(home_ / "outside" / "secret.txt", "s");
  // There are three links: to a file outside the source, to a folder outside it, and to a folder
  // inside it. None of them may appear in the copy.
  fs::create_symlink(home_ / "outside" / "secret.txt", src / "link.txt");
  fs::create_directory_symlink(home_ / "outside", src / "linkdir");
  fs::create_directory_symlink(src / "sticky", src / "sticky-again");

  fs::path dst = home_ / "dst";
  ASSERT_TRUE(copy_dir_recursive(src, dst));
  EXPECT_EQ(names_in(dst), (std::vector<std::string>{"INDEX.md", "sticky"}));
  // Names such as .bak and .tmp are ordinary regular files and are all copied.
  EXPECT_EQ(names_in(dst / "sticky"), (std::vector<std::string>{"a.md", "a.md.bak", "a.md.tmp"}));
  EXPECT_EQ(read(dst / "sticky" / "a.md.bak"), "bak");

  // A missing source fails with the path quoted, followed by the OS text and its error number.
  auto r = copy_dir_recursive(home_ / "missing", home_ / "dst2");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "read_dir(\"" + (home_ / "missing").string() +
                           "\"): No such file or directory (os error 2)");
}

TEST_F(Backup, SnapshotPrunesOnlyTheOldestDatedFolders) {
  fs::path src = home_ / "notes";
  write(src / "sticky" / "a.md", "a");
  fs::path root = home_ / "backups";
  // Fifteen dated folders, 2025-01-01 to 2025-01-15; with the new snapshot that makes sixteen, two
  // over the keep of 14.
  for (int day = 1; day <= 15; ++day) {
    char name[16];
    std::snprintf(name, sizeof name, "2025-01-%02d", day);
    fs::create_directories(root / name);
  }
  // Neither an undated folder nor a plain file may be pruned.
  fs::create_directories(root / "old-copy");
  write(root / "notes.txt", "keep me");

  auto r = snapshot(src, root, "2025-02-01", 14);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(*r);
  auto left = names_in(root);
  // Every dated name here starts with "2025-", so this counts the dated snapshots only.
  EXPECT_EQ(std::count_if(left.begin(), left.end(), [](auto& n) { return n.starts_with("2025-"); }),
            14);
  EXPECT_FALSE(fs::exists(root / "2025-01-01"));
  EXPECT_FALSE(fs::exists(root / "2025-01-02"));
  EXPECT_TRUE(fs::exists(root / "2025-01-03"));
  EXPECT_TRUE(fs::exists(root / "old-copy"));
  EXPECT_EQ(read(root / "notes.txt"), "keep me");
  EXPECT_EQ(read(root / "2025-02-01" / "sticky" / "a.md"), "a");

  // Same date again: skipped, nothing copied.
  write(src / "sticky" / "b.md", "b");
  r = snapshot(src, root, "2025-02-01", 14);
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  // The existing folder is not refreshed, so b.md stays out of it.
  EXPECT_FALSE(fs::exists(root / "2025-02-01" / "sticky" / "b.md"));

  // No source: skipped and no root created.
  fs::path other_root = home_ / "other";
  r = snapshot(home_ / "no-notes", other_root, "2025-02-01", 14);
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  // Skipping on a missing source happens before the root is created.
  EXPECT_FALSE(fs::exists(other_root));
}

TEST_F(Backup, RunOncePrintsItsOutcome) {
  std::string date = local_date_today();
  testing::internal::CaptureStderr();
  // No note has been saved yet, so the source is missing and run_once skips.
  run_once();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[kova-backup] skipped (already exists or no source) " + date + "\n");
  EXPECT_FALSE(fs::exists(support_dir() / "backups"));

  Note note;
  note.id = "a";
  // Saving a note creates the source folder, so the next run makes a snapshot.
  ASSERT_TRUE(note_save("sticky", note));
  testing::internal::CaptureStderr();
  run_once();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[kova-backup] created snapshot " + date + "\n");
  // The snapshot lands under the fixture's app data folder in home_, with the note's sticky/a.md
  // inside it.
  EXPECT_TRUE(fs::exists(home_ / "data" / "KOVA" / "backups" / date / "sticky" / "a.md"));

  // A file where the backups root should be: the error line.
  fs::remove_all(home_ / "data" / "KOVA");
  // A plain file at the app data path makes creating the backups folder beneath it fail, which is
  // reported on the error line with the OS text.
  write(home_ / "data" / "KOVA", "not a folder");
  testing::internal::CaptureStderr();
  run_once();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[kova-backup] error: create_dir_all(\"" +
                (home_ / "data" / "KOVA" / "backups").string() +
                "\"): Not a directory (os error 20)\n");
}

}  // namespace
}  // namespace kova
