// The note store: one note file per note in one of four scope folders under the notes
// folder ($HOME/Documents/KOVA).
//
// Every operation works on the folders as they are. The one thing the store remembers is
// the state (device, inode, size, modification time) in which it last read or wrote each note
// file, so that a save never replaces a file another program changed since: see SaveReport.
// Every failure is a message text ready to hand to a page. Operating-system failures
// read as "<description> (os error N)". Functions are synchronous and meant to run one at a
// time (the shell runs them on the main thread); the daily backup may read concurrently,
// which the write-then-rename of saves makes safe.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/base/app_paths.h"
#include "native/base/durable_file.h"
#include "native/store/note.h"

namespace kova {

namespace fs = std::filesystem;

// The folders (tevra_dir, legacy_tevra_dir, support_dir) are in native/base/app_paths.h.

// Renames the legacy folder once, then creates the four scope folders. In a folder Syncthing
// shares (it holds ".stfolder"), adds KOVA's lines to ".stignore": the files each machine keeps
// for itself (*.md.bak, *.md.tmp, INDEX.md).
Status ensure_dirs();
// The folder name of a scope, or "invalid scope: \"...\"".
std::expected<std::string, std::string> validate_scope(std::string_view scope);
// Path of <id>.md in the scope folder, after checking the id and that the scope folder
// does not resolve outside the notes folder.
std::expected<fs::path, std::string> note_path_for(std::string_view scope, std::string_view id);
// Keeps the current <id>.md as <id>.md.bak (replacing an older one) when it exists. Never
// fails. The .bak may be a second link to the file, so call it only right before renaming a
// new file over <id>.md.
void backup_if_exists(const fs::path& path);

// The state of a file on disk that tells KOVA's own writes from other programs' ones.
struct FileStamp {
  uint64_t dev = 0;
  uint64_t ino = 0;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
// The file's current state; nullopt when nothing (or no regular file) is there.
std::optional<FileStamp> stamp_of(const fs::path& path);
// The state in which the store last read or wrote the note file at `path` (as note_path_for
// gives it); nullopt when it has not seen the file or saw it go.
std::optional<FileStamp> known_stamp(const fs::path& path);
// True when the file at `path` is just as the store last read or wrote it, or is gone and the
// store removed or moved it: a change there is the store's own.
bool is_own_state(const fs::path& path);

// What a save, delete or move did instead of the plain write, when the file had been changed
// or removed by another program since the store last read or wrote it.
struct SaveReport {
  enum class Kind {
    Written,       // the plain write
    ConflictCopy,  // the other program's file stays; KOVA's version went to `copy_id`
    SentToTrash,   // the file was deleted outside; KOVA's version went to the trash
    KeptOutside,   // a delete or move left the changed file where it is
  };
  Kind kind = Kind::Written;
  std::string copy_id;
};
// The id of a conflict copy of `id` made at `when` (UTC): "<id>-conflict-YYYYMMDDTHHMMSSZ",
// the id shortened so that the whole stays within 64 characters.
std::string conflict_copy_id(std::string_view id, std::string_view compact_utc);

// `unreadable`, when given, receives the names of the scope's .md files that could not be read
// as notes (not UTF-8, or no front matter); they are skipped and never written to. A note file
// under a name other than <id>.md, a sync engine's conflict file, or a note whose id cannot name
// a file is filed under an id made from its name and id (alike on every machine) before it is
// listed; one that cannot be is listed as it was, or, when no save could reach it, reported as
// unreadable.
std::expected<std::vector<Note>, std::string> notes_list(
    std::string_view scope, std::vector<std::string>* unreadable = nullptr);
// Stamps created (when empty) and updated, then writes atomically. A front-matter value
// holding a line break is refused before anything is written (see check_front_matter).
// When the file was changed outside since the store last read or wrote it, the outside version
// stays and the note is written as a conflict copy with its own id; when it was deleted
// outside, the note goes to the trash instead of coming back. `report` says which.
Status note_save(std::string_view scope, Note note, SaveReport* report = nullptr);
// A file changed outside since the store last saw it is not removed (KeptOutside).
Status note_delete(std::string_view scope, std::string_view id, SaveReport* report = nullptr);
// Removes every note file of the scope (.md files that are no notes KOVA can read stay); fails
// when any could not be removed.
Status notes_clear(std::string_view scope);
// Writes the note into `to`, then removes it from `from`. The note is on disk in `to` before
// it leaves `from`; when it cannot leave `from`, the copy in `to` is taken back (the file it
// replaced restored) and the move fails, so a failed move leaves the note where it was.
// A source file changed outside since the store last saw it stays where it is (KeptOutside).
Status note_move(std::string_view from, std::string_view to, Note note,
                 SaveReport* report = nullptr);
// Writes INDEX.md in the notes folder, like a note (temporary file, flush, rename). On
// failure the previous INDEX.md is kept. Its reading of the notes does not count as KOVA
// holding them (is_own_state): only the pages' listings do.
Status rebuild_index();
// The INDEX.md text for the given listings (sticky, workspace, archive, trash) and time.
std::string render_index(const std::vector<Note> (&scopes)[4], std::string_view generated_at);
// Opens the notes folder in the desktop's file manager.
Status open_notes_dir();
// The notes folder path, invalid UTF-8 replaced by U+FFFD.
std::string tevra_dir_path();

// Starts the desktop's default handler (xdg-open) for one argument without a shell and
// without waiting; the child is reaped in the background. On failure returns the OS error
// text.
Status open_with_system(const std::string& target);

}  // namespace kova
