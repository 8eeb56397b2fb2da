// Saves, deletes and moves against files that another program changed or removed since the
// store last read or wrote them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "native/base/file_ops.h"
#include "native/store/store.h"
#include "native/store/test_home.h"

namespace kova {
namespace {

using OutsideEdit = testing_support::TempHome;

// Builds a note with only an id, text and colour set. note_save's stamping fills in created and
// updated, so the tests leave both empty.
Note make_note(std::string id, std::string text) {
  Note n;
  n.id = std::move(id);
  n.text = std::move(text);
  n.color = "p-yellow";
  return n;
}

// Front matter and body as another editor would write them. The colour differs from make_note's,
// so writing this over a KOVA file changes its bytes and its size.
std::string outside_text(const std::string& id, const std::string& body) {
  return "---\nid: " + id + "\ncolor: post-green\n---\n\n" + body + "\n";
}

// Linear search by id. The pointer it returns points into `notes`, so it is valid only while that
// vector lives unchanged.
const Note* find(const std::vector<Note>& notes, std::string_view id) {
  auto it = std::find_if(notes.begin(), notes.end(), [&](const Note& n) { return n.id == id; });
  return it == notes.end() ? nullptr : &*it;
}

// Another program's ways of changing a file KOVA has read.
enum class Edit { InPlace, RenamedOver, Appended };

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Each kind changes a different part of the stamp the store compares. InPlace keeps the inode but
// changes size and mtime, RenamedOver gives the path a new inode, and Appended grows the file.
void edit_outside(const fs::path& path, Edit how, const std::string& text) {
  switch (how) {
    case Edit::InPlace:
      write_file(path, text);
      break;
    case Edit::RenamedOver: {
      // The temporary file sits in the same folder, so the rename stays on one file system. Its
      // name has no .md extension, so a listing never takes it for a note.
      fs::path tmp = path.parent_path() / ".edit.swp";
      write_file(tmp, text);
      fs::rename(tmp, path);
      break;
    }
    case Edit::Appended: {
      // Appended ignores `text` and leaves the note's front matter intact, so the file still
      // parses as note `id`.
      std::ofstream out(path, std::ios::app);
      out << "more from elsewhere\n";
      break;
    }
  }
}

TEST_F(OutsideEdit, SaveOverAFileChangedOutsideKeepsItAndWritesAConflictCopy) {
  for (Edit how : {Edit::InPlace, Edit::RenamedOver, Edit::Appended}) {
    SCOPED_TRACE(static_cast<int>(how));
    // One id per edit kind (n_0, n_1, n_2), so no pass of the loop inherits another pass's
    // remembered stamp.
    const std::string id = "n_" + std::to_string(static_cast<int>(how));
    ASSERT_TRUE(note_save("sticky", make_note(id, "first from kova")));
    // The listing re-records the file's stamp as what the page last read. The outside edit that
    // follows is the change drift_of must catch.
    ASSERT_TRUE(notes_list("sticky"));  // what the page last read
    const fs::path path = notes() / "sticky" / (id + ".md");
    edit_outside(path, how, outside_text(id, "written by another editor"));
    const std::string outside = read(path);

    SaveReport report;
    // ChangedOutside: KOVA's text is written under a fresh conflict-copy id and the edited file is
    // never opened for writing, so its bytes must equal `outside`.
    ASSERT_TRUE(note_save("sticky", make_note(id, "second from kova"), &report));
    EXPECT_EQ(report.kind, SaveReport::Kind::ConflictCopy);
    EXPECT_EQ(read(path), outside) << "the outside version must stay in place";
    ASSERT_FALSE(report.copy_id.empty());
    EXPECT_NE(report.copy_id, id);

    auto listed = notes_list("sticky");
    ASSERT_TRUE(listed);
    const Note* theirs = find(*listed, id);
    const Note* ours = find(*listed, report.copy_id);
    ASSERT_TRUE(theirs && ours);
    EXPECT_EQ(ours->text, "second from kova");
    EXPECT_NE(theirs->text, "second from kova");
    // The copy is an ordinary note: saving it again writes its own file, not a duplicate.
    SaveReport again;
    // The copy's stamp was remembered when it was written, so drift_of finds no drift and this
    // save writes it in place.
    ASSERT_TRUE(note_save("sticky", *ours, &again));
    EXPECT_EQ(again.kind, SaveReport::Kind::Written);
    EXPECT_TRUE(fs::exists(notes() / "sticky" / (report.copy_id + ".md")));
  }
}

TEST_F(OutsideEdit, OwnSavesMovesAndListingsNeverConflict) {
  SaveReport report;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(note_save("sticky", make_note("a", "v" + std::to_string(i)), &report));
    EXPECT_EQ(report.kind, SaveReport::Kind::Written);
  }
  ASSERT_TRUE(notes_list("sticky"));
  // The move writes archive/a.md and remembers it, then unlinks the source and forgets its stamp.
  // That is why the later save in archive is a plain write.
  ASSERT_TRUE(note_move("sticky", "archive", make_note("a", "archived"), &report));
  EXPECT_EQ(report.kind, SaveReport::Kind::Written);
  ASSERT_TRUE(note_save("archive", make_note("a", "archived, edited"), &report));
  EXPECT_EQ(report.kind, SaveReport::Kind::Written);
  EXPECT_FALSE(fs::exists(notes() / "sticky" / "a.md"));
  // A file the store never saw (created outside and not yet listed) is saved over as before;
  // its text survives in the .bak.
  write(notes() / "workspace" / "b.md", outside_text("b", "unseen"));
  ASSERT_TRUE(note_save("workspace", make_note("b", "from kova"), &report));
  EXPECT_EQ(report.kind, SaveReport::Kind::Written);
  EXPECT_NE(read(notes() / "workspace" / "b.md.bak").find("unseen"), std::string::npos);
}

TEST_F(OutsideEdit, NoteDeletedOutsideGoesToTheTrashWithItsLastKovaText) {
  ASSERT_TRUE(note_save("sticky", make_note("gone", "kept by kova")));
  // The stamp is still remembered but the file is gone: stamp_of fails and path_exists is false,
  // so the next save sees DeletedOutside.
  fs::remove(notes() / "sticky" / "gone.md");
  SaveReport report;
  // The store forgets sticky/gone.md and writes the new text to trash/gone.md rather than bringing
  // the file back.
  ASSERT_TRUE(note_save("sticky", make_note("gone", "typed after the delete"), &report));
  EXPECT_EQ(report.kind, SaveReport::Kind::SentToTrash);
  EXPECT_FALSE(fs::exists(notes() / "sticky" / "gone.md"));
  auto trash = notes_list("trash");
  ASSERT_TRUE(trash);
  const Note* n = find(*trash, "gone");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->text, "typed after the delete");
  // Once the store knows it went, a new save is a plain create again.
  ASSERT_TRUE(note_save("sticky", make_note("gone", "made again"), &report));
  EXPECT_EQ(report.kind, SaveReport::Kind::Written);
  EXPECT_TRUE(fs::exists(notes() / "sticky" / "gone.md"));
}

TEST_F(OutsideEdit, DeleteAndMoveLeaveAFileChangedOutsideInPlace) {
  ASSERT_TRUE(note_save("sticky", make_note("d", "kova")));
  ASSERT_TRUE(note_save("sticky", make_note("m", "kova")));
  const fs::path d = notes() / "sticky" / "d.md";
  const fs::path m = notes() / "sticky" / "m.md";
  edit_outside(d, Edit::RenamedOver, outside_text("d", "changed elsewhere"));
  edit_outside(m, Edit::RenamedOver, outside_text("m", "changed elsewhere"));

  SaveReport report;
  ASSERT_TRUE(note_delete("sticky", "d", &report));
  EXPECT_EQ(report.kind, SaveReport::Kind::KeptOutside);
  EXPECT_NE(read(d).find("changed elsewhere"), std::string::npos);

  // The destination is written before the source is checked, so m ends up in both scopes: KOVA's
  // text in trash, the outside text in sticky.
  ASSERT_TRUE(note_move("sticky", "trash", make_note("m", "kova"), &report));
  EXPECT_EQ(report.kind, SaveReport::Kind::KeptOutside);
  EXPECT_NE(read(m).find("changed elsewhere"), std::string::npos);
  EXPECT_TRUE(fs::exists(notes() / "trash" / "m.md"));
}

TEST_F(OutsideEdit, OwnStateTellsOwnWritesFromOthers) {
  ASSERT_TRUE(ensure_dirs());
  // Canonical, because stamps are kept under the resolved paths that note_path_for returns.
  const fs::path dir = fs::canonical(notes() / "sticky");
  // No stamp and no file: both optionals are empty, so they compare equal.
  EXPECT_TRUE(is_own_state(dir / "never.md"));  // nothing there, nothing known
  ASSERT_TRUE(note_save("sticky", make_note("own", "x")));
  EXPECT_TRUE(is_own_state(dir / "own.md"));
  write(dir / "new.md", outside_text("new", "created elsewhere"));
  // The file exists but no stamp is known yet; the listing below records one.
  EXPECT_FALSE(is_own_state(dir / "new.md"));
  ASSERT_TRUE(notes_list("sticky"));
  EXPECT_TRUE(is_own_state(dir / "new.md"));
  fs::remove(dir / "new.md");
  EXPECT_FALSE(is_own_state(dir / "new.md"));  // known, now gone: deleted outside
  ASSERT_TRUE(note_delete("sticky", "own"));
  // note_delete forgets the stamp and unlinks the file, so both sides are empty again.
  EXPECT_TRUE(is_own_state(dir / "own.md"));
}

TEST_F(OutsideEdit, PartialWritesAreNotNotes) {
  // What an editor writing in place may leave for a moment; none of it is a note.
  static const char* const kPartial[] = {"", "--", "---\nid: p1\ncolor: p-yel", "---\nid: p2\n--"};
  // `i` ends as the count of partial texts and bounds the check loop below.
  int i = 0;
  for (const char* text : kPartial)
    write(notes() / "sticky" / ("p" + std::to_string(i++) + ".md"), text);
  auto listed = notes_list("sticky");
  ASSERT_TRUE(listed);
  // None of these parse as notes, so nothing is listed and file_misfiled_notes, which only touches
  // parsed notes, renames or rewrites none of them.
  EXPECT_TRUE(listed->empty());
  for (int j = 0; j < i; ++j)
    EXPECT_EQ(read(notes() / "sticky" / ("p" + std::to_string(j) + ".md")), kPartial[j]);
}

// Every file of a scope folder, sorted.
std::vector<std::string> files_in(const fs::path& dir) {
  // Every entry, .bak files included, sorted so that failure messages come out in a stable order.
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// atomic_write_note remembers the new file as soon as it is in place, even when the save's status
// is a failure. Without that, the retries would read as outside edits.
TEST_F(OutsideEdit, AFolderFlushThatFailsAfterTheRenameIsStillKovasOwnWrite) {
  using file_ops::Op;
  static const struct {
    Op op;
    int error;
  } kCases[] = {{Op::Open, EMFILE}, {Op::Fsync, EIO}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::strerror(c.error));
    const std::string id = "n_flush" + std::to_string(c.error);
    const fs::path path = notes() / "sticky" / (id + ".md");
    ASSERT_TRUE(note_save("sticky", make_note(id, "v1")));
    ASSERT_TRUE(notes_list("sticky"));
    {
      // The faults exist only in this block, so the retries below run unhindered.
      file_ops::InjectFaults faults({{c.op, "/sticky", c.error}});
      auto st = note_save("sticky", make_note(id, "v2"));
      ASSERT_FALSE(st) << "the folder flush failed: the save must not read as complete";
      EXPECT_NE(st.error().find(os_error_text(c.error)), std::string::npos) << st.error();
    }
    // The failed save still left v2 in place under the note's own name.
    EXPECT_EQ(parse_md(read(path))->text, "v2");
    // The page retries; the retry and every later save land in <id>.md.
    for (const char* text : {"v2", "v3"}) {
      SaveReport report;
      ASSERT_TRUE(note_save("sticky", make_note(id, text), &report));
      EXPECT_EQ(report.kind, SaveReport::Kind::Written);
    }
    EXPECT_EQ(parse_md(read(path))->text, "v3");

    // The same for a move: the note stays in its scope until the retry completes it.
    {
      file_ops::InjectFaults faults({{c.op, "/archive", c.error}});
      // The destination write fails, so note_move returns before it checks or removes the source.
      ASSERT_FALSE(note_move("sticky", "archive", make_note(id, "v4")));
    }
    EXPECT_TRUE(fs::exists(path));
    SaveReport report;
    ASSERT_TRUE(note_move("sticky", "archive", make_note(id, "v4"), &report));
    EXPECT_EQ(report.kind, SaveReport::Kind::Written);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(parse_md(read(notes() / "archive" / (id + ".md")))->text, "v4");
  }
  // Neither scope may hold a conflict copy after the failed saves and moves.
  for (const char* scope : {"sticky", "archive"}) {
    for (const std::string& name : files_in(notes() / scope))
      EXPECT_EQ(name.find("conflict"), std::string::npos) << scope << "/" << name;
  }
}

TEST(ConflictCopyId, StaysAValidIdOfAtMost64Characters) {
  // The suffix is 26 characters, which leaves room for 38 id characters. Lengths 38, 60 and 64
  // therefore all give a 64-character id, and length 1 gives 27.
  for (size_t len : {1u, 38u, 60u, 64u}) {
    std::string id = conflict_copy_id(std::string(len, 'a'), "20261216T200501Z");
    EXPECT_LE(id.size(), 64u);
    EXPECT_TRUE(id.ends_with("-conflict-20261216T200501Z"));
    // The result is letters, digits and hyphens only, so note_path_for accepts it.
    EXPECT_TRUE(note_path_for("sticky", id)) << id;
  }
}

}  // namespace
}  // namespace kova
