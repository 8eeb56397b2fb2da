// The watcher against real folders and real inotify events, pumped on this thread's main
// context. Waits are bounded; nothing asserts on how long anything took.
#include "native/app/notes_watch.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "native/store/store.h"
#include "native/store/test_home.h"

namespace kova {
namespace {

// Each test gets a temporary home with a watcher already started on its notes folder. Every report
// the watcher raises is appended to reports_ in arrival order, so a test can check both how many
// reports came and which scopes each one named.
class NotesWatchTest : public testing_support::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    // The 80 ms quiet period keeps the tests quick. The 2000 ms max_wait is long enough that a
    // burst of writes stays inside one window and gives a single report.
    watch_ = std::make_unique<NotesWatch>(
        [this](const std::vector<std::string>& scopes) { reports_.push_back(scopes); },
        NotesWatch::Options{std::chrono::milliseconds(80), std::chrono::milliseconds(2000)});
    ASSERT_TRUE(watch_->start());
    // dir_ is the resolved path of the notes folder. The tests write, rename and delete files
    // under it directly, outside the store.
    dir_ = fs::canonical(notes());
  }
  void TearDown() override {
    watch_.reset();
    TempHome::TearDown();
  }

  // Runs the main context until `want` reports arrived and a further quiet stretch passed
  // (so a second, unwanted report would be seen), or a generous deadline.
  void pump(size_t want) {
    // g_get_monotonic_time counts microseconds, so the deadline is 5 s. The settle window after it
    // is 400 ms, five times the quiet period, so a second flush would still be seen.
    const gint64 deadline = g_get_monotonic_time() + 5'000'000;
    while (reports_.size() < want && g_get_monotonic_time() < deadline) step();
    const gint64 settle = g_get_monotonic_time() + 400'000;
    while (g_get_monotonic_time() < settle) step();
  }

  static void step() {
    // The iteration does not block: when no source is ready it sleeps 2 ms instead of spinning,
    // and timers and inotify sources are dispatched as they fall due.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }

  static Note note(std::string id, std::string text) {
    Note n;
    n.id = std::move(id);
    n.text = std::move(text);
    n.color = "p-yellow";
    return n;
  }
  static std::string md(const std::string& id, const std::string& body) {
    // Builds the text of a note file as another program would write it: a front matter block with
    // id and color, then the body.
    return "---\nid: " + id + "\ncolor: p-yellow\n---\n\n" + body + "\n";
  }

  std::unique_ptr<NotesWatch> watch_;
  std::vector<std::vector<std::string>> reports_;
  fs::path dir_;
};

// The store's save (with its backup link and tmp file), move, delete and index rebuild all touch
// watched folders. Each leaves files that match what the store last wrote, so no report may come.
TEST_F(NotesWatchTest, OwnWritesMovesAndDeletesAreNotEchoed) {
  ASSERT_TRUE(note_save("sticky", note("a", "one")));
  ASSERT_TRUE(note_save("sticky", note("a", "two")));  // backup link, tmp file, rename
  ASSERT_TRUE(note_move("sticky", "archive", note("a", "three")));
  ASSERT_TRUE(note_save("workspace", note("b", "x")));
  ASSERT_TRUE(note_delete("workspace", "b"));
  ASSERT_TRUE(rebuild_index());
  pump(1);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(NotesWatchTest, EachOutsideChangeRaisesOneReportOfItsScope) {
  // Seeds one note per scope through the store, then pumps once to show that these known writes
  // raise nothing before the outside changes start.
  ASSERT_TRUE(note_save("sticky", note("c", "kova")));
  ASSERT_TRUE(note_save("workspace", note("r", "kova")));
  ASSERT_TRUE(note_save("archive", note("d", "kova")));
  pump(1);
  ASSERT_TRUE(reports_.empty());
  const struct {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> scopes;
  } kCases[] = {
      {"change", [&] { write(dir_ / "sticky" / "c.md", md("c", "edited elsewhere")); }, {"sticky"}},
      {"create", [&] { write(dir_ / "workspace" / "n.md", md("n", "new")); }, {"workspace"}},
      {"rename",
       [&] { fs::rename(dir_ / "workspace" / "r.md", dir_ / "workspace" / "r2.md"); },
       {"workspace"}},
      {"move",
       [&] { fs::rename(dir_ / "workspace" / "n.md", dir_ / "trash" / "n.md"); },
       {"trash", "workspace"}},
      {"delete", [&] { fs::remove(dir_ / "archive" / "d.md"); }, {"archive"}},
  };
  // The cases share files and run in order: the n.md made by "create" is the file that "move"
  // carries to trash.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    reports_.clear();
    c.act();
    pump(1);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], c.scopes);
    // The pages read the scopes again, which is what makes the files known.
    for (const std::string& s : c.scopes) ASSERT_TRUE(notes_list(s));
  }
}

TEST_F(NotesWatchTest, AScopeFolderMadeAgainIsWatchedAgain) {
  ASSERT_TRUE(note_save("archive", note("d", "kova")));
  const struct {
    const char* what;
    std::function<void()> act;
  } kCases[] = {
      {"removed and made again",
       [&] {
         // Removing and remaking the folder leaves its old monitor with nothing to watch. Only the
         // monitor on the notes folder itself can notice the new folder and report "archive".
         fs::remove_all(dir_ / "archive");
         fs::create_directory(dir_ / "archive");
       }},
      {"moved away, another moved in",
       [&] {
         // Only reports_.back() is checked below, since these several steps may raise more than
         // one report.
         fs::rename(dir_ / "archive", dir_ / "archive-old");
         fs::create_directory(dir_ / "restored");
         write(dir_ / "restored" / "e.md", md("e", "from a backup"));
         fs::rename(dir_ / "restored", dir_ / "archive");
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    reports_.clear();
    c.act();
    pump(1);
    ASSERT_FALSE(reports_.empty());
    EXPECT_EQ(reports_.back(), std::vector<std::string>{"archive"});
    reports_.clear();
    // A file written after the swap shows that a monitor now sits on the new folder, not only that
    // the swap was reported.
    write(dir_ / "archive" / "later.md", md("later", "written into the new folder"));
    pump(1);
    ASSERT_EQ(reports_.size(), 1u) << "the new folder is watched";
    EXPECT_EQ(reports_[0], std::vector<std::string>{"archive"});
  }
  reports_.clear();
  write(dir_ / "archive-old" / "f.md", md("f", "no scope any more"));
  pump(1);
  EXPECT_TRUE(reports_.empty()) << "the folder moved away is no scope";
}

TEST_F(NotesWatchTest, TheIndexReadingAChangedFileFirstDoesNotHideTheChange) {
  ASSERT_TRUE(note_save("sticky", note("i", "kova")));
  ASSERT_TRUE(notes_list("sticky"));
  write(dir_ / "sticky" / "i.md", md("i", "edited elsewhere"));
  // rebuild_index reads the edited file before the quiet period ends. The report must still come,
  // so a read by the store must not pass for the store's own write.
  ASSERT_TRUE(rebuild_index());  // the strip rebuilds the index after a burst of saves
  pump(1);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], std::vector<std::string>{"sticky"});
}

TEST_F(NotesWatchTest, ABurstOf500FilesIsOneReport) {
  // All 500 writes land within one max_wait window and must merge into one report.
  for (int i = 0; i < 500; ++i) {
    std::string id = "b" + std::to_string(i);
    write(dir_ / "workspace" / (id + ".md"), md(id, "from a checkout"));
  }
  pump(1);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], std::vector<std::string>{"workspace"});
}

TEST_F(NotesWatchTest, SwapBackupAndOtherFilesAreIgnored) {
  for (const char* name : {".c.md.swp", "c.md~", "#c.md#", ".#c.md", "c.md.tmp", "c.md.bak",
                           "notes.txt", "4913", ".hidden.md"}) {
    write(dir_ / "sticky" / name, md("c", "editor scratch"));
  }
  pump(1);
  EXPECT_TRUE(reports_.empty());
}

TEST(WatchedNames, NotesOnly) {
  EXPECT_TRUE(is_watched_note_name("n_1.md"));
  for (const char* name :
       {".md", "a.md.tmp", "a.md.bak", ".a.md", "#a.md#", ".#a.md", "a.md~", "a.txt", "INDEXmd",
        // what a sync engine writes while it receives a file
        ".syncthing.n_1.md.tmp", "~syncthing~n_1.md.tmp"}) {
    EXPECT_FALSE(is_watched_note_name(name)) << name;
  }
}

}  // namespace
}  // namespace kova
