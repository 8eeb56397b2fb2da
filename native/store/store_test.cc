/*
 * Exercises the note store against a temporary HOME provided by the TempHome fixture (aliased
 * Store), judging each call by its returned message and by the files left on disk afterwards.
 * Tests build notes with make_note, compare folder contents with tree, and use
 * file_ops::InjectFaults to make chosen system calls fail with a given errno inside a block, then
 * check that the store reports it and leaves the earlier files. Some tests fork a child or point
 * HOME at another folder to act as a second machine sharing the notes; HOME is restored afterwards
 * because every store call finds the notes folder through it.
 */
#include "native/store/store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "native/base/file_ops.h"
#include "native/base/own_env.h"
#include "native/store/test_home.h"

namespace kova {
namespace {

using Store = testing_support::TempHome;

// Only id, text and a fixed colour are set, so created and updated stay empty and note_save has to
// stamp them itself.
Note make_note(std::string id, std::string text = "hello") {
  Note n;
  n.id = std::move(id);
  n.text = std::move(text);
  n.color = "p-yellow";
  return n;
}

// Every file below the notes folder, relative, sorted.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  // The error_code overloads end the walk quietly on a missing or unreadable root, so the tree of
  // a folder that does not exist is an empty list rather than an exception.
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Directories are left out, so an empty folder such as trash/folder.md never appears, and
    // paths are relative so expectations can be written as plain names.
    if (!it->is_directory()) out.push_back(fs::relative(it->path(), root).string());
  }
  // Directory order is unspecified; sorting lets the expected vectors be written in sorted order.
  std::sort(out.begin(), out.end());
  return out;
}

// Each bad scope or id must be refused with the same exact message by save, delete and move,
// before anything at all is created under HOME.
TEST_F(Store, BadScopeOrIdFailsWithItsMessageAndWritesNothing) {
  static const struct {
    const char* scope;
    std::string id;
    const char* error;
  } kCases[] = {
      {"Sticky", "a", "invalid scope: \"Sticky\""},
      {"a\"b\n", "a", "invalid scope: \"a\\\"b\\n\""},
      {"sticky", "", "note.id empty"},
      {"sticky", std::string(65, 'a'), "note.id too long: 65 chars"},
      {"sticky", std::string(22, 'x') + "\xE3\x81\x82", "note.id has invalid char: 'あ'"},
      {"sticky", "../x", "note.id has invalid char: '.'"},
      {"sticky", "a'b", "note.id has invalid char: '\\''"},
      {"sticky", "a\tb", "note.id has invalid char: '\\t'"},
      {"sticky", "a/b", "note.id has invalid char: '/'"},
  };
  // The id limit is 64 bytes: 65 fails and 64 passes at the end. A non-ASCII character is quoted
  // whole in the message, and a tab or quote is shown escaped.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    auto save = note_save(c.scope, make_note(c.id));
    ASSERT_FALSE(save);
    EXPECT_EQ(save.error(), c.error);
    auto del = note_delete(c.scope, c.id);
    ASSERT_FALSE(del);
    EXPECT_EQ(del.error(), c.error);
    // The source scope is valid, so the move's failure comes from the destination scope or the id.
    auto move = note_move("sticky", c.scope, make_note(c.id));
    ASSERT_FALSE(move);
    EXPECT_EQ(move.error(), c.error);
    // An empty tree under HOME shows the checks run before any folder is made.
    EXPECT_EQ(tree(home_), std::vector<std::string>{});
  }
  EXPECT_EQ(notes_list("Trash").error(), "invalid scope: \"Trash\"");
  EXPECT_EQ(notes_clear("").error(), "invalid scope: \"\"");
  // 64 bytes is still fine.
  EXPECT_TRUE(note_save("sticky", make_note(std::string(64, 'Z'))));
}

// Only regular files named <name>.md that carry front matter and valid UTF-8 count as notes; a
// backup, a temporary file, another extension, a bare ".md", a folder and a FIFO with a note's
// name are all passed over.
TEST_F(Store, ListingReturnsOnlyNoteFiles) {
  ASSERT_TRUE(note_save("sticky", make_note("a", "the note")));
  ASSERT_TRUE(note_save("sticky", make_note("a", "the note")));  // makes a.md.bak
  fs::path dir = notes() / "sticky";
  write(dir / "a.md.tmp", "---\nid: tmp\n---\n");
  write(dir / "notes.txt", "---\nid: txt\n---\n");
  write(dir / "b.md", "just some markdown\n");
  write(dir / "c.md", "---\nid: c\n---\nbad \xFF utf-8\n");
  write(dir / ".md", "---\nid: hidden\n---\n");
  fs::create_directories(dir / "d.md");
  // The listing must not hang here: opening a FIFO for reading blocks until some writer appears.
  ASSERT_EQ(::mkfifo((dir / "e.md").c_str(), 0600), 0);
  ASSERT_TRUE(fs::exists(dir / "a.md.bak"));

  auto list = notes_list("sticky");
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].id, "a");
  EXPECT_EQ((*list)[0].text, "the note");
  // Nothing that is not a note was touched.
  EXPECT_EQ(read(dir / "b.md"), "just some markdown\n");
  EXPECT_EQ(read(dir / "c.md"), "---\nid: c\n---\nbad \xFF utf-8\n");
}

// created is set once, on the first save, equal to updated; later saves keep a created the caller
// supplies, keep the previous file as .bak and leave no .tmp.
TEST_F(Store, SaveStampsAndKeepsOnePreviousVersion) {
  Note n = make_note("n_1", "first");
  ASSERT_TRUE(note_save("workspace", n));
  fs::path file = notes() / "workspace" / "n_1.md";
  auto one = parse_md(read(file));
  ASSERT_TRUE(one);
  EXPECT_FALSE(one->created.empty());
  EXPECT_EQ(one->created, one->updated);
  EXPECT_FALSE(fs::exists(notes() / "workspace" / "n_1.md.bak"));
  std::string first_text = read(file);

  n.text = "second";
  // A non-empty created must be kept as given rather than stamped again.
  n.created = "2024-01-01T00:00:00.000Z";
  ASSERT_TRUE(note_save("workspace", n));
  auto two = parse_md(read(file));
  EXPECT_EQ(two->text, "second");
  EXPECT_EQ(two->created, "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(read(notes() / "workspace" / "n_1.md.bak"), first_text);
  EXPECT_FALSE(fs::exists(notes() / "workspace" / "n_1.md.tmp"));

  n.text = "third";
  ASSERT_TRUE(note_save("workspace", n));
  fs::path bak = notes() / "workspace" / "n_1.md.bak";
  EXPECT_EQ(parse_md(read(bak))->text, "second");
  // Editing the note in place by hand leaves the backup alone.
  { std::ofstream(file, std::ios::app) << "edited by hand\n"; }
  // The .bak still holds "second": the new file was renamed over n_1.md after the old one became
  // the .bak, so by now they are different files and appending to the note cannot reach the
  // backup.
  EXPECT_EQ(parse_md(read(file))->text, "third\nedited by hand");
  EXPECT_EQ(parse_md(read(bak))->text, "second");
  // The folders of all four scopes exist after a save.
  for (const char* s : {"sticky", "workspace", "archive", "trash"})
    EXPECT_TRUE(fs::is_directory(notes() / s));
}

TEST_F(Store, FailedSaveLeavesThePreviousFile) {
  ASSERT_TRUE(note_save("sticky", make_note("a", "kept")));
  std::string before = read(notes() / "sticky" / "a.md");
  // A folder where the temporary file should go makes the write fail.
  fs::create_directories(notes() / "sticky" / "a.md.tmp");
  auto r = note_save("sticky", make_note("a", "lost"));
  ASSERT_FALSE(r);
  // The failure reads as the OS description with its errno, the form the header gives for system
  // errors.
  EXPECT_EQ(r.error(), "Is a directory (os error 21)");
  EXPECT_EQ(read(notes() / "sticky" / "a.md"), before);

  // Same for a move: the source stays.
  ASSERT_TRUE(note_save("archive", make_note("a", "archived")));
  // The move's write into sticky runs into the same a.md.tmp folder, so it fails before the
  // archive file is removed and sticky keeps its earlier text.
  auto m = note_move("archive", "sticky", make_note("a", "moved"));
  ASSERT_FALSE(m);
  EXPECT_TRUE(fs::exists(notes() / "archive" / "a.md"));
  EXPECT_EQ(read(notes() / "sticky" / "a.md"), before);
}

// Each front-matter field refuses CR or LF, since a break could start a new key such as "id:" or
// close the block; the refusal comes before any write, for save and move alike.
TEST_F(Store, FrontMatterValueWithALineBreakIsRefusedAndNothingWritten) {
  static const struct {
    const char* field;
    void (*set)(Note&);
  } kCases[] = {
      {"color", [](Note& n) { n.color = "p-yellow\nid: hijack"; }},
      {"due", [](Note& n) { n.due = "2025-01-01\r"; }},
      {"startTime", [](Note& n) { n.start_time = "\n09:00"; }},
      {"created", [](Note& n) { n.created = "x\ny"; }},
      {"reminderId", [](Note& n) { n.reminder_id = "r\r\nid: other"; }},
      {"project", [](Note& n) { n.project = "p\n---"; }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.field);
    Note n = make_note("a");
    c.set(n);
    // Messages name the front-matter keys (startTime, reminderId), not the C++ member names.
    const std::string error = std::string("note.") + c.field + " holds a line break";
    auto save = note_save("sticky", n);
    ASSERT_FALSE(save);
    EXPECT_EQ(save.error(), error);
    auto move = note_move("sticky", "archive", n);
    ASSERT_FALSE(move);
    EXPECT_EQ(move.error(), error);
    EXPECT_EQ(tree(home_), std::vector<std::string>{});
  }
  // The body is free text.
  ASSERT_TRUE(note_save("sticky", make_note("a", "line one\nid: not a key\r\n---\nthree")));
  auto list = notes_list("sticky");
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].id, "a");
  // The body keeps its CR LF and its "---" line on the round trip, so only the first front-matter
  // block is parsed as keys.
  EXPECT_EQ((*list)[0].text, "line one\nid: not a key\r\n---\nthree");
}

// A symlink left at a.md.tmp or a.md.bak pointing outside the notes folder must be replaced, never
// written through: the save still succeeds, the outside file keeps its text and no .tmp is left.
TEST_F(Store, TemporaryAndBackupLinksAreNeverWrittenThrough) {
  ASSERT_TRUE(note_save("sticky", make_note("a", "one")));
  const fs::path dir = notes() / "sticky";
  const fs::path outside = home_ / "outside.txt";
  static const struct {
    const char* name;
    bool bak_unremovable;
  } kCases[] = {{"a.md.tmp", false}, {"a.md.bak", false}, {"a.md.bak", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (c.bak_unremovable ? " (cannot be removed)" : ""));
    write(outside, "not a note");
    // create_symlink fails when the name exists, so the previous round's file goes first.
    fs::remove(dir / c.name);
    fs::create_symlink(outside, dir / c.name);
    Status st;
    {
      std::vector<file_ops::Fault> faults;
      if (c.bak_unremovable) faults.push_back({file_ops::Op::Unlink, ".md.bak", EPERM});
      file_ops::InjectFaults inject(std::move(faults));
      st = note_save("sticky", make_note("a", "two"));
    }
    ASSERT_TRUE(st) << st.error();
    EXPECT_EQ(read(outside), "not a note");
    EXPECT_EQ(parse_md(read(dir / "a.md"))->text, "two");
    // symlink_status looks at the link itself, so even a dangling .tmp link would count as present
    // here.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "a.md.tmp")));
  }
}

TEST_F(Store, FailuresThatLeaveFilesBehindAreReported) {
  using file_ops::Op;
  // notes_clear: every removable note goes, the one that cannot makes the call fail.
  ASSERT_TRUE(note_save("trash", make_note("a")));
  ASSERT_TRUE(note_save("trash", make_note("b")));
  {
    file_ops::InjectFaults faults({{Op::Unlink, "trash/b.md", EROFS}});
    auto st = notes_clear("trash");
    ASSERT_FALSE(st);
    // The message counts failed removals against attempts, 1 of 2 note files, followed by the OS
    // error text.
    EXPECT_EQ(st.error(), "failed to remove 1 of 2 files: Read-only file system (os error 30)");
  }
  EXPECT_EQ(tree(notes() / "trash"), std::vector<std::string>{"b.md"});

  // note_move whose source cannot be removed: the note stays where it was, and a note it
  // replaced in the destination comes back.
  static const struct {
    const char* label;
    bool destination_had_note;
  } kMoves[] = {{"new in destination", false}, {"replacing", true}};
  for (const auto& c : kMoves) {
    SCOPED_TRACE(c.label);
    // Each round starts without an archive folder, so in the first case there really is nothing to
    // restore.
    fs::remove_all(notes() / "archive");
    ASSERT_TRUE(note_save("sticky", make_note("m", "on the strip")));
    if (c.destination_had_note) {
      ASSERT_TRUE(note_save("archive", make_note("m", "archived before")));
    }
    const std::string archived = c.destination_had_note ? read(notes() / "archive" / "m.md") : "";
    {
      // The source unlink fails after the destination was written, which forces note_move to take
      // its copy in archive back.
      file_ops::InjectFaults faults({{Op::Unlink, "sticky/m.md", EROFS}});
      auto st = note_move("sticky", "archive", make_note("m", "on the strip"));
      ASSERT_FALSE(st);
      EXPECT_EQ(st.error(),
                "failed to move note out of sticky: Read-only file system (os error 30)");
    }
    EXPECT_EQ(parse_md(read(notes() / "sticky" / "m.md"))->text, "on the strip");
    if (c.destination_had_note) {
      // The destination matches its earlier bytes exactly, so the replaced file was put back
      // rather than written again.
      EXPECT_EQ(read(notes() / "archive" / "m.md"), archived);
    } else {
      EXPECT_FALSE(fs::exists(notes() / "archive" / "m.md"));
    }
  }

  // rebuild_index on a full disk keeps the previous index.
  ASSERT_TRUE(rebuild_index());
  const std::string index = read(notes() / "INDEX.md");
  ASSERT_FALSE(index.empty());
  ASSERT_TRUE(note_save("workspace", make_note("w", "new since")));
  {
    // The write of INDEX.md.tmp fails after a new note exists, so a changed index was due; the old
    // one must stay whole and the temporary file must go.
    file_ops::InjectFaults faults({{Op::Write, "INDEX.md.tmp", ENOSPC}});
    auto st = rebuild_index();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "No space left on device (os error 28)");
  }
  EXPECT_EQ(read(notes() / "INDEX.md"), index);
  EXPECT_FALSE(fs::exists(notes() / "INDEX.md.tmp"));
}

TEST_F(Store, KilledInTheMiddleOfSavesLeavesOneCompleteNote) {
  // A child process saves the note over and over and is killed after a different number of
  // saves each round, so somewhere inside a save; the note on disk is always whole.
  const std::string texts[] = {std::string(4000, 'a'), std::string(9000, 'b')};
  ASSERT_TRUE(note_save("sticky", make_note("k", texts[0])));
  for (int round = 1; round <= 10; ++round) {
    SCOPED_TRACE(round);
    int saved[2];
    // The pipe carries one byte per finished save, so the parent knows how many saves completed
    // before it kills the child.
    ASSERT_EQ(::pipe(saved), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(saved[0]);
      for (int i = 0;; ++i) {
        char done = 0;
        // _exit leaves at once on any failure, without running exit handlers or flushing buffers
        // copied from the parent by fork.
        if (!note_save("sticky", make_note("k", texts[i % 2])) ||
            ::write(saved[1], &done, 1) != 1) {
          ::_exit(1);
        }
      }
    }
    ::close(saved[1]);
    char done;
    // Round r waits for r completed saves, so the kill lands after a different count each round
    // while the child keeps alternating 4000- and 9000-byte texts.
    for (int i = 0; i < round; ++i) ASSERT_EQ(::read(saved[0], &done, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(saved[0]);
    auto list = notes_list("sticky");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    // A half-written note would parse to neither text or not parse at all; only whole files pass.
    EXPECT_TRUE((*list)[0].text == texts[0] || (*list)[0].text == texts[1]);
  }
}

// A regular file where the notes folder belongs makes every call fail with ENOTDIR's text, and
// none of them replaces that file.
TEST_F(Store, FolderErrorsReadAsOsErrors) {
  write(notes(), "a file where the notes folder belongs");
  const std::string err = "Not a directory (os error 20)";
  EXPECT_EQ(notes_list("sticky").error(), err);
  EXPECT_EQ(note_save("sticky", make_note("a")).error(), err);
  EXPECT_EQ(note_move("sticky", "trash", make_note("a")).error(), err);
  EXPECT_EQ(rebuild_index().error(), err);
  EXPECT_EQ(read(notes()), "a file where the notes folder belongs");
}

TEST_F(Store, MoveReplacesDestinationAndRemovesSource) {
  ASSERT_TRUE(note_save("archive", make_note("a", "old archive text")));
  std::string old_archive = read(notes() / "archive" / "a.md");
  ASSERT_TRUE(note_save("sticky", make_note("a", "from the strip")));

  ASSERT_TRUE(note_move("sticky", "archive", make_note("a", "from the strip")));
  EXPECT_FALSE(fs::exists(notes() / "sticky" / "a.md"));
  EXPECT_EQ(parse_md(read(notes() / "archive" / "a.md"))->text, "from the strip");
  // The destination's previous file became its .bak, just as a save does.
  EXPECT_EQ(read(notes() / "archive" / "a.md.bak"), old_archive);

  // from == to: a plain save, nothing deleted.
  ASSERT_TRUE(note_move("archive", "archive", make_note("a", "again")));
  EXPECT_EQ(parse_md(read(notes() / "archive" / "a.md"))->text, "again");

  // Moving a note whose source file does not exist just writes the destination.
  ASSERT_TRUE(note_move("workspace", "trash", make_note("b")));
  EXPECT_TRUE(fs::exists(notes() / "trash" / "b.md"));
}

TEST_F(Store, DeleteAndClear) {
  // Deleting a note that does not exist succeeds.
  EXPECT_TRUE(note_delete("sticky", "missing"));
  ASSERT_TRUE(note_save("trash", make_note("a")));
  // The second save of a leaves a.md.bak behind, which the clear below keeps because it only
  // removes note files.
  ASSERT_TRUE(note_save("trash", make_note("a")));
  ASSERT_TRUE(note_save("trash", make_note("b")));
  write(notes() / "trash" / "c.md.tmp", "x");
  write(notes() / "trash" / "keep.txt", "x");
  // .md files that are no notes KOVA can read are not KOVA's to remove.
  write(notes() / "trash" / "readme.md", "# Someone's own notes\n");
  write(notes() / "trash" / "latin1.md", "---\nid: l\n---\ncaf\xE9\n");
  fs::create_directories(notes() / "trash" / "folder.md");

  ASSERT_TRUE(note_delete("trash", "b"));
  EXPECT_FALSE(fs::exists(notes() / "trash" / "b.md"));
  EXPECT_FALSE(fs::exists(notes() / "trash" / "b.md.bak"));  // saved once: no backup

  ASSERT_TRUE(note_save("trash", make_note("d")));
  // Only a.md and d.md are note files KOVA can read; backups, temporary files, other extensions,
  // unreadable .md files and the folder all stay.
  ASSERT_TRUE(notes_clear("trash"));
  EXPECT_EQ(tree(notes() / "trash"), (std::vector<std::string>{"a.md.bak", "c.md.tmp", "keep.txt",
                                                               "latin1.md", "readme.md"}));
  // tree leaves out directories, so the folder's survival is checked on its own.
  EXPECT_TRUE(fs::is_directory(notes() / "trash" / "folder.md"));

  // Clearing a scope whose folder does not exist succeeds and creates nothing.
  fs::remove_all(notes() / "archive");
  EXPECT_TRUE(notes_clear("archive"));
  EXPECT_FALSE(fs::exists(notes() / "archive"));
}

TEST_F(Store, LegacyFolderIsRenamedOnce) {
  // Documents/tevra is the legacy folder; the first store call renames it to Documents/KOVA.
  fs::path legacy = home_ / "Documents" / "tevra";
  write(legacy / "sticky" / "old.md", "---\nid: old\ncolor: post-red\n---\nfrom before\n");
  auto list = notes_list("sticky");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].text, "from before");
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_TRUE(fs::exists(notes() / "sticky" / "old.md"));

  // With both present, nothing is renamed.
  write(legacy / "sticky" / "other.md", "---\nid: other\n---\n");
  ASSERT_TRUE(notes_list("sticky"));
  EXPECT_TRUE(fs::exists(legacy / "sticky" / "other.md"));
}

// A note file written or copied by hand under another name than its id: the listing gives it
// the name the note's saves, moves and deletes use, so none of them leaves it behind.
TEST_F(Store, NoteFileUnderAnotherNameTakesItsIdsName) {
  fs::path dir = notes() / "sticky";
  write(dir / "groceries.md", "---\nid: n_g\n---\nmilk\n");
  write(dir / "n_a.md", "---\nid: n_a\n---\nfirst\n");
  write(dir / "n_a copy.md", "---\nid: n_a\n---\nsecond\n");  // copied in a file manager
  testing::internal::CaptureStderr();
  auto list = notes_list("sticky");
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(list) << list.error();
  // groceries.md holds id n_g and no n_g.md existed, so the file is renamed to its id's name and
  // the rename is logged on stderr.
  EXPECT_NE(log.find("[kova] sticky/groceries.md is now sticky/n_g.md\n"), std::string::npos)
      << log;

  std::vector<std::string> texts;
  std::string copy_id;
  for (const Note& n : *list) {
    // The copy's id ends in a time suffix, so it is found by prefix and compared under a fixed
    // label.
    texts.push_back(n.id.starts_with("n_a-conflict-") ? "copy:" + n.text : n.id + ":" + n.text);
    if (n.id.starts_with("n_a-conflict-")) copy_id = n.id;
  }
  std::sort(texts.begin(), texts.end());
  // Of the two files with id n_a, the one already named n_a.md keeps the id; the copy gets a
  // conflict id, a file of that name and front matter that says so.
  EXPECT_EQ(texts, (std::vector<std::string>{"copy:second", "n_a:first", "n_g:milk"}));
  EXPECT_EQ(tree(dir), (std::vector<std::string>{copy_id + ".md", "n_a.md", "n_g.md"}));
  EXPECT_EQ(parse_md(read(dir / (copy_id + ".md")))->id, copy_id);

  // What the page then does with them acts on those files: a save is a plain write, a delete
  // and a move leave nothing behind.
  SaveReport report;
  // Written means the store treats the re-filed files as its own state, so this save makes no
  // conflict copy.
  ASSERT_TRUE(note_save("sticky", make_note(copy_id, "edited"), &report));
  EXPECT_EQ(report.kind, SaveReport::Kind::Written);
  ASSERT_TRUE(note_delete("sticky", "n_g", &report));
  EXPECT_EQ(report.kind, SaveReport::Kind::Written);
  ASSERT_TRUE(note_move("sticky", "archive", make_note("n_a", "first")));
  // The move took n_a.md out and the delete removed n_g.md; only the conflict copy and the .bak of
  // its edit are left.
  EXPECT_EQ(tree(dir), (std::vector<std::string>{copy_id + ".md", copy_id + ".md.bak"}));

  // listed again: nothing more to rename
  testing::internal::CaptureStderr();
  ASSERT_TRUE(notes_list("sticky"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Lists `files` (name, text) in the sticky folder of a fresh HOME and returns the folder's
// files afterwards (name, text), then goes back to the test's HOME.
std::vector<std::pair<std::string, std::string>> listed_on_another_machine(
    const fs::path& root, const std::vector<std::pair<std::string, std::string>>& files) {
  // HOME is read before switching so it can be set back; store paths follow HOME on every call.
  const std::string own_home = std::getenv("HOME");
  fs::create_directories(root / "Documents" / "KOVA" / "sticky");
  for (const auto& [name, text] : files)
    std::ofstream(root / "Documents" / "KOVA" / "sticky" / name, std::ios::binary) << text;
  ::setenv("HOME", root.c_str(), 1);
  // Rename logs are captured and dropped so they do not clutter the test output.
  testing::internal::CaptureStderr();
  (void)notes_list("sticky");
  (void)testing::internal::GetCapturedStderr();
  ::setenv("HOME", own_home.c_str(), 1);
  std::vector<std::pair<std::string, std::string>> out;
  // Results come in sorted name order, so two runs compare equal exactly when they made the same
  // names and bytes.
  for (const std::string& name : tree(root / "Documents" / "KOVA" / "sticky")) {
    std::ifstream in(root / "Documents" / "KOVA" / "sticky" / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out.emplace_back(name, ss.str());
  }
  return out;
}

TEST_F(Store, NoteWithAnIdThatCannotNameAFileGetsOneItsChangesReach) {
  // 65 characters is one past the id limit, so a note carrying this id cannot be saved under it.
  const std::string long_id(65, 'q');
  static const struct {
    const char* file;
    std::string id;
    std::string becomes;  // "" when the id is the name made usable plus a hash
    const char* prefix;
  } kCases[] = {
      {"odd.md", "not a file name", "odd", ""},  // the file's name is an id
      {"long.md", long_id, "long", ""},
      {"my note.md", "my note", "", "my_note-"},
      {"a.b.md", "a.b", "", "a_b-"},
      {"買い物.md", "買い物", "", "n-"},
  };
  const fs::path dir = notes() / "sticky";
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& c : kCases) {
    // Each body is the file's own name, which lets the listing be searched for the note after its
    // id has changed.
    files.emplace_back(c.file, "---\nid: " + c.id + "\ncolor: post-red\n---\n" + c.file + "\n");
    write(dir / c.file, files.back().second);
  }
  auto list = notes_list("sticky");
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), std::size(kCases));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    auto it =
        std::find_if(list->begin(), list->end(), [&](const Note& n) { return n.text == c.file; });
    ASSERT_NE(it, list->end());
    const Note n = *it;
    // Empty becomes: the file name is no usable id either, so the note is written to a new file
    // with a made-up id and the old file removed. Otherwise the note is rewritten in place, taking
    // the file name as its id and keeping a .bak of the original.
    if (c.becomes.empty()) {
      EXPECT_TRUE(n.id.starts_with(c.prefix)) << n.id;
      EXPECT_FALSE(fs::exists(dir / c.file)) << "the old file goes once the new one is written";
    } else {
      EXPECT_EQ(n.id, c.becomes);
      // Rewritten in place: the text as it was stays in the backup.
      EXPECT_EQ(read(dir / (std::string(c.file) + ".bak")),
                "---\nid: " + c.id + "\ncolor: post-red\n---\n" + c.file + "\n");
    }
    const auto on_disk = parse_md(read(dir / (n.id + ".md")));
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(on_disk->id, n.id);
    // Other front matter, here the colour, survives the re-filing.
    EXPECT_EQ(on_disk->color, "post-red");
    // Every change of the page reaches the file.
    SaveReport report;
    Note edited = n;
    edited.text = "edited";
    // Written shows the store holds the re-filed file as its own, so an edit reaches it without a
    // conflict copy.
    ASSERT_TRUE(note_save("sticky", edited, &report)) << n.id;
    EXPECT_EQ(report.kind, SaveReport::Kind::Written);
    EXPECT_EQ(parse_md(read(dir / (n.id + ".md")))->text, "edited");
  }
  testing::internal::CaptureStderr();
  auto again = notes_list("sticky");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing more to rename";
  ASSERT_TRUE(again);
  for (const Note& n : *again) {
    // Moving then deleting every note must leave no .md anywhere, so each re-filed note can be
    // reached by both.
    ASSERT_TRUE(note_move("sticky", "archive", n)) << n.id;
    ASSERT_TRUE(note_delete("archive", n.id)) << n.id;
  }
  for (const std::string& f : tree(notes())) EXPECT_FALSE(f.ends_with(".md")) << f;

  // Another machine sharing the folder makes the same files of the same hand-written notes.
  const auto a = listed_on_another_machine(home_ / "a", files);
  const auto b = listed_on_another_machine(home_ / "b", files);
  EXPECT_EQ(a, b);
  // The two extra files are odd.md.bak and long.md.bak from the in-place rewrites.
  EXPECT_EQ(a.size(), std::size(kCases) + 2);  // and the two backups of in-place rewrites
}

TEST_F(Store, SyncEnginesConflictFileBecomesANoteNamedAfterIt) {
  const std::string theirs =
      "---\nid: n_a\ncolor: p-yellow\nupdated: 2026-12-17T15:12:00Z\n---\ntheirs\n";
  const std::string mine =
      "---\nid: n_a\ncolor: p-yellow\nupdated: 2026-12-17T15:12:01Z\n---\nmine\n";
  const std::string conflict = "n_a.sync-conflict-20261217-151200-ABCDEF7.md";
  // The id is made from the conflict file's name alone, with "-conflict-" in place of
  // ".sync-conflict-", so every machine derives the same one whether or not n_a.md is there.
  const std::string conflict_id = "n_a-conflict-20261217-151200-ABCDEF7";
  // With or without the note it conflicts with in the folder (an engine may deliver the two
  // in either order), on every machine, at any moment: the same file.
  const std::vector<std::vector<std::pair<std::string, std::string>>> kFolders = {
      {{"n_a.md", mine}, {conflict, theirs}},
      {{conflict, theirs}},
  };
  int n = 0;
  for (const auto& files : kFolders) {
    SCOPED_TRACE(files.size());
    const auto out = listed_on_another_machine(home_ / ("m" + std::to_string(n++)), files);
    std::vector<std::string> names;
    for (const auto& [name, text] : out) names.push_back(name);
    EXPECT_TRUE(std::find(names.begin(), names.end(), conflict) == names.end());
    ASSERT_TRUE(std::find(names.begin(), names.end(), conflict_id + ".md") != names.end());
    for (const auto& [name, text] : out) {
      // The note it conflicts with is never touched by the re-filing.
      if (name == "n_a.md") {
        EXPECT_EQ(text, mine);
      }
      if (name != conflict_id + ".md") continue;
      auto note = parse_md(text);
      ASSERT_TRUE(note);
      EXPECT_EQ(note->id, conflict_id);
      EXPECT_EQ(note->text, "theirs");
      EXPECT_EQ(note->updated, "2026-12-17T15:12:00Z") << "a rename is no edit";
      // The new file is exactly render_md of its note, now carrying the conflict id in its front
      // matter.
      EXPECT_EQ(text, render_md(*note));
    }
  }
  // A device id the engine shortens differently, or a name that only looks alike, is no
  // engine's conflict file: filed as a copy of its own like any misnamed file.
  const auto odd = listed_on_another_machine(
      home_ / "odd", {{"n_a.md", mine}, {"n_a.sync-conflict-2026-x.md", theirs}});
  // Only two files remain, and sorting puts the n_a-conflict- copy first because '-' sorts before
  // '.'.
  ASSERT_EQ(odd.size(), 2u);
  EXPECT_TRUE(odd[0].first.starts_with("n_a-conflict-")) << odd[0].first;
}

TEST_F(Store, FolderSharedBySyncthingKeepsEachMachinesOwnFilesOut) {
  // Each line starts with (?d), and INDEX.md is anchored at the folder root by its leading slash.
  static const char* const kLines[] = {"(?d)*.md.bak\n", "(?d)*.md.tmp\n", "(?d)/INDEX.md\n"};
  // Not shared: nothing is added to the folder.
  ASSERT_TRUE(notes_list("sticky"));
  EXPECT_FALSE(fs::exists(notes() / ".stignore"));
  // Shared, with no ignore file yet, then with the user's own: KOVA's lines are added once.
  fs::create_directories(notes() / ".stfolder");
  ASSERT_TRUE(notes_list("sticky"));
  std::string made = read(notes() / ".stignore");
  for (const char* line : kLines) EXPECT_NE(made.find(line), std::string::npos) << line;

  // The user's file ends without a newline, so a newline has to go in before KOVA's lines or the
  // first would be joined to "*.pdf".
  const std::string own = "// mine\n*.pdf";
  for (const char* home : {"h1", "h2"}) {
    const std::string saved = std::getenv("HOME");
    ::setenv("HOME", (home_ / home).c_str(), 1);
    const fs::path root = home_ / home / "Documents" / "KOVA";
    fs::create_directories(root / ".stfolder");
    write(root / ".stignore", own);
    ASSERT_TRUE(notes_list("sticky"));
    // The save runs ensure_dirs again, checking the lines are not appended a second time.
    ASSERT_TRUE(note_save("sticky", make_note("a")));
    ::setenv("HOME", saved.c_str(), 1);
    // Expected: the user's text, one newline, then exactly the block written for a fresh file,
    // once.
    EXPECT_EQ(read(root / ".stignore"), own + "\n" + made) << home;
  }
}

// A lone CR inside a front-matter value must still list as a note, and the save must pass the
// line-break check, so whatever the listing makes of that value holds no line break.
TEST_F(Store, ValueWithACarriageReturnInsideIsListedAsANoteThatCanBeSaved) {
  write(notes() / "sticky" / "n_cr.md", "---\nid: n_cr\ncolor: post-red\rtilt: 2\n---\nold Mac\n");
  auto list = notes_list("sticky");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  Note n = (*list)[0];
  n.text = "saved";
  ASSERT_TRUE(note_save("sticky", n));
  EXPECT_EQ(parse_md(read(notes() / "sticky" / "n_cr.md"))->text, "saved");
}

TEST_F(Store, NoteFileThatCannotBeRenamedIsListedAsItWas) {
  fs::path dir = notes() / "sticky";
  write(dir / "groceries.md", "---\nid: n_g\n---\nmilk\n");
  {
    // EXDEV on link and EROFS on renaming a temporary file close both ways of re-filing: linking
    // the file under its id's name and writing it anew.
    file_ops::InjectFaults faults(
        {{file_ops::Op::Link, "groceries.md", EXDEV}, {file_ops::Op::Rename, ".md.tmp", EROFS}});
    auto list = notes_list("sticky");
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].id, "n_g");
  }
  // With neither way open, the note is listed under its id while its file stays exactly as it was.
  EXPECT_EQ(tree(dir), (std::vector<std::string>{"groceries.md"}));
  // Where the file system has no links, the note is written anew under its id.
  {
    file_ops::InjectFaults faults({{file_ops::Op::Link, "groceries.md", EXDEV}});
    ASSERT_TRUE(notes_list("sticky"));
  }
  // With only links refused, the note is written anew to n_g.md and groceries.md goes.
  EXPECT_EQ(tree(dir), (std::vector<std::string>{"n_g.md"}));
  EXPECT_EQ(parse_md(read(dir / "n_g.md"))->text, "milk");
  // An id that cannot name a file, where nothing can be written: no note the page could never
  // save is listed; the file is reported and left as it is.
  write(dir / "bad name.md", "---\nid: bad name\n---\nkept\n");
  std::vector<std::string> unreadable;
  {
    // The id "bad name" cannot name a file, so re-filing has to write; with renames failing no
    // save could ever reach the note, so it is reported instead of listed.
    file_ops::InjectFaults faults({{file_ops::Op::Rename, ".md.tmp", EROFS}});
    auto list = notes_list("sticky", &unreadable);
    ASSERT_TRUE(list);
    // Only n_g is listed.
    EXPECT_EQ(list->size(), 1u);
  }
  EXPECT_EQ(unreadable, std::vector<std::string>{"bad name.md"});
  EXPECT_EQ(read(dir / "bad name.md"), "---\nid: bad name\n---\nkept\n");
}

TEST_F(Store, LegacyColourIsMigratedOnDisk) {
  fs::path dir = notes() / "sticky";
  const std::string legacy =
      "---\nid: a\ncolor: claude\ntilt: 0\nupdated: 2020-01-01T00:00:00Z\n---\nblue\n";
  write(dir / "a.md", legacy);
  // A CR before the line end still counts as the legacy colour; "claudette" only begins like it
  // and is left alone.
  write(dir / "b.md", "---\nid: b\ncolor: claude\r\n---\ncrlf\n");
  write(dir / "c.md", "---\nid: c\ncolor: claudette\n---\nnot legacy\n");
  testing::internal::CaptureStderr();
  auto list = notes_list("sticky");
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(list);
  // One log line counts both migrated notes of the scope.
  EXPECT_EQ(err, "[v4.2 migrate] color claude → post-blue: 2 notes (scope=sticky)\n");
  auto a = parse_md(read(dir / "a.md"));
  EXPECT_EQ(a->color, "post-blue");
  EXPECT_EQ(a->updated, "2020-01-01T00:00:00Z");  // timestamps untouched
  // The migration rewrites the file without keeping a .bak.
  EXPECT_FALSE(fs::exists(dir / "a.md.bak"));
  EXPECT_EQ(parse_md(read(dir / "c.md"))->color, "claudette");

  // A second listing finds nothing left to migrate and logs nothing.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(notes_list("sticky"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Store, ScopeFolderLinkedOutsideIsRefused) {
  ASSERT_TRUE(ensure_dirs());
  fs::path outside = home_ / "elsewhere";
  fs::create_directories(outside);
  // The sticky folder is replaced by a link to a folder outside the notes folder.
  fs::remove(notes() / "sticky");
  fs::create_directory_symlink(outside, notes() / "sticky");

  auto r = note_save("sticky", make_note("a"));
  ASSERT_FALSE(r);
  // The message quotes the canonical target, so any links in the temporary home's own path are
  // resolved too.
  EXPECT_EQ(r.error(), "scope dir escaped KOVA root: \"" + fs::canonical(outside).string() + "\"");
  EXPECT_TRUE(fs::is_empty(outside));
  // Listing it fails alike, and touches nothing there: no note is listed that no save could
  // reach.
  const std::string theirs = "---\nid: n_x\ncolor: claude\n---\nnot KOVA's folder\n";
  write(outside / "someone.md", theirs);
  // The listing fails with the same message and does not migrate the legacy colour in the outside
  // file.
  auto listed = notes_list("sticky");
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), r.error());
  EXPECT_EQ(read(outside / "someone.md"), theirs);
  fs::remove(outside / "someone.md");

  // A link that stays inside the notes folder is fine.
  fs::remove(notes() / "sticky");
  fs::create_directories(notes() / "inner");
  // The check resolves links and compares against the notes folder, so a link to notes/inner
  // passes and the note lands in inner.
  fs::create_directory_symlink(notes() / "inner", notes() / "sticky");
  EXPECT_TRUE(note_save("sticky", make_note("a")));
  EXPECT_TRUE(fs::exists(notes() / "inner" / "a.md"));
}

TEST_F(Store, IndexText) {
  // With all four lists empty, each section shows zero and a placeholder, and the total is zero.
  std::vector<Note> empty[4];
  EXPECT_EQ(render_index(empty, "2025-01-01T00:00:00Z"),
            "# KOVA 付箋インデックス\n\n"
            "> このファイルは KOVA が自動生成します（手で書き換えても次回保存で上書きされます）。\n"
            "> 各付箋の実データは `<scope>/<id>.md`。本文は各ファイルの `---` "
            "区切りの**下**にあります。\n"
            "> 付箋を編集するときは、その `.md` の本文部分を書き換えれば KOVA "
            "が拾います（frontmatter の `id` は変えない）。\n"
            "\n"
            "## 付箋エリア（sticky）— 0 件\n\n（なし）\n\n"
            "## ワークスペース（workspace）— 0 件\n\n（なし）\n\n"
            "## アーカイブ（archive）— 0 件\n\n（なし）\n\n"
            "## ゴミ箱（trash）— 0 件\n\n（なし）\n\n"
            "---\n\n合計 0 件 / 生成 2025-01-01T00:00:00Z\n");

  std::vector<Note> lists[4];
  // The cell takes the first line, trimmed, with '|' escaped as "\|" so it cannot split the table;
  // the part after CR LF is dropped.
  Note pipe = make_note("a", "  a|b  \r\nsecond");
  pipe.due = "2025-03-01";
  // A blank first line shows the marker (空), and has_checkbox selects the open-task kind.
  Note blank = make_note("b", " \n text");
  blank.has_checkbox = true;
  // The first line is shortened so that only one of the two pipes stays, escaped, and "tail" drops
  // out; done turns the kind into the finished task.
  Note done = make_note("c", std::string(58, 'x') + "||tail");
  done.has_checkbox = done.done = true;
  // Non-ASCII text passes whole, and is_project selects the project kind.
  Note project = make_note("d", "あいう");
  project.is_project = true;
  project.color = "post-blue";
  // Workspace and trash stay empty; the total adds 2 in sticky and 2 in archive to 4.
  lists[0] = {pipe, blank};
  lists[2] = {done, project};
  std::string text = render_index(lists, "T");
  EXPECT_NE(text.find("## 付箋エリア（sticky）— 2 件\n\n| 付箋（1行目） | 期日 | 色 | 種別 | "
                      "ファイル |\n|---|---|---|---|---|\n"
                      "| a\\|b | 2025-03-01 | p-yellow | ふせん | `sticky/a.md` |\n"
                      "| (空) | — | p-yellow | ☐タスク | `sticky/b.md` |\n\n"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find("| " + std::string(58, 'x') + "\\| | — | p-yellow | ☑完了 | `archive/c.md` |\n"),
      std::string::npos);
  EXPECT_NE(text.find("| あいう | — | post-blue | 📦プロジェクト | `archive/d.md` |\n"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("---\n\n合計 4 件 / 生成 T\n"));
}

TEST_F(Store, RebuildIndexWritesTheFile) {
  ASSERT_TRUE(note_save("sticky", make_note("a", "one")));
  ASSERT_TRUE(note_save("trash", make_note("b", "two")));
  ASSERT_TRUE(rebuild_index());
  std::string text = read(notes() / "INDEX.md");
  EXPECT_NE(text.find("| one | — | p-yellow | ふせん | `sticky/a.md` |"), std::string::npos);
  EXPECT_NE(text.find("## ゴミ箱（trash）— 1 件"), std::string::npos);
  EXPECT_NE(text.find("合計 2 件 / 生成 "), std::string::npos);
  // INDEX.md is not a note of any scope.
  EXPECT_EQ(notes_list("sticky")->size(), 1u);
}

TEST_F(Store, FolderLocations) {
  EXPECT_EQ(tevra_dir(), home_ / "Documents" / "KOVA");
  EXPECT_EQ(tevra_dir_path(), (home_ / "Documents" / "KOVA").string());
  static const struct {
    const char* xdg;                  // nullptr: unset
    const char* expected_under_home;  // nullptr: the XDG folder itself
  } kCases[] = {
      {"/srv/data", nullptr},
      {"", ".local/share/KOVA"},
      {"relative/data", ".local/share/KOVA"},
      {nullptr, ".local/share/KOVA"},
  };
  for (const auto& c : kCases) {
    if (c.xdg)
      ::setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    fs::path want =
        c.expected_under_home ? home_ / c.expected_under_home : fs::path(c.xdg) / "KOVA";
    EXPECT_EQ(support_dir(), want) << (c.xdg ? c.xdg : "(unset)");
  }
  ::unsetenv("HOME");
  // With HOME unset the notes folder is the relative path Documents/KOVA.
  EXPECT_EQ(tevra_dir(), fs::path("Documents/KOVA"));
  ::setenv("HOME", "/tmp/bad\xFFhome", 1);
  // The invalid byte 0xFF becomes U+FFFD, encoded as EF BF BD, in the string form only.
  EXPECT_EQ(tevra_dir_path(), "/tmp/bad\xEF\xBF\xBDhome/Documents/KOVA");
}

TEST_F(Store, OpenNotesDirStartsTheDesktopHandler) {
  fs::path bin = home_ / "bin";
  fs::path log = home_ / "opened.txt";
  // The fake xdg-open writes its arguments and the KOVA_T_ENGINE value to a .part file, then
  // renames it, so the log only ever appears complete.
  write(bin / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" \"${KOVA_T_ENGINE-unset}\" > '" +
                              log.string() + ".part'\nmv '" + log.string() + ".part' '" +
                              log.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  // A setting KOVA made for its own web engine does not reach the handler.
  ::unsetenv("KOVA_T_ENGINE");
  // set_own_env sets the variable for KOVA alone; the handler's environment must not carry it, so
  // the log shows "unset".
  set_own_env("KOVA_T_ENGINE", "1", false);
  ASSERT_TRUE(open_notes_dir());
  // Opening the notes folder creates it first when it is missing.
  EXPECT_TRUE(fs::is_directory(notes()));
  // open_with_system does not wait for the child, so the test polls up to 500 times 10 ms, five
  // seconds, for the log.
  for (int i = 0; i < 500 && !fs::exists(log); ++i) ::usleep(10000);
  EXPECT_EQ(read(log), notes().string() + "|unset|");

  ::setenv("PATH", (home_ / "empty").c_str(), 1);
  auto r = open_notes_dir();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "failed to open folder: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kova
