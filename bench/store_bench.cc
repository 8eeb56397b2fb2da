// Store benchmarks, each against a baseline measured in the same run:
//   notes_list over 10,000 notes      vs a plain loop reading the same files into strings
//   note_save (flushes, backup copy)  vs write + fsync + rename of the same bytes
//   rebuild_index over four scopes    vs listing the four scopes
// After the run, the ratios are printed. The fixtures live in a temporary HOME on the same
// file system as the system temporary folder (TMPDIR).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "native/store/note.h"
#include "native/store/store.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNotes = 10000;
// In the index home each scope holds kNotes / 4 = 2,500 notes, so listing all four must total
// kNotes.
constexpr const char* kScopes[] = {"sticky", "workspace", "archive", "trash"};

// Each benchmark points HOME at its own home, so the listing, index and save runs never see each
// other's files.
struct Fixture {
  fs::path root;        // temporary folder holding the three homes
  fs::path list_home;   // 10,000 notes in sticky
  fs::path index_home;  // 2,500 notes in each scope
  fs::path save_home;   // one note, saved over and over
};

// Points at a local Fixture in main, which outlives RunSpecifiedBenchmarks.
Fixture* fixture = nullptr;

kova::Note sample_note(int i) {
  kova::Note n;
  n.id = "n_" + std::to_string(100000 + i) + "-4f1c-9a2b-7c3d5e6f7a8b";
  n.text = "Note number " + std::to_string(i) +
           "\nA second line with ==highlight== and some more words to look like a real note.\n- "
           "item one\n- item two";
  n.color = i % 3 == 0 ? "p-yellow" : "post-blue";
  // Half the notes get a free position; for example, i = 2 gives {14.5, 42.25}.
  if (i % 2 == 0) n.free_pos = kova::NotePos{12.5 + i % 300, 40.25 + i % 500};
  n.tilt = (i % 7) * 0.25 - 0.75;
  // A checkbox on every fourth note, done on every eighth, and a due date on every fifth, so the
  // rendered front matter varies in length.
  n.has_checkbox = i % 4 == 0;
  n.done = i % 8 == 0;
  if (i % 5 == 0) n.due = n.due_start = "2025-03-" + std::to_string(10 + i % 18);
  n.created = "2025-02-27T08:00:00.000Z";
  n.updated = "2025-02-27T08:00:00Z";
  return n;
}

// Setup only, with no flush; any open or short-write failure aborts the run.
void write_plain(const fs::path& p, const std::string& text) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    std::abort();
  ::close(fd);
}

// Writes notes first to first + count - 1, so each scope filled from a different first gets
// disjoint ids.
void fill(const fs::path& home, const char* scope, int first, int count) {
  fs::path dir = home / "Documents" / "KOVA" / scope;
  fs::create_directories(dir);
  for (int i = first; i < first + count; ++i) {
    kova::Note n = sample_note(i);
    write_plain(dir / (n.id + ".md"), kova::render_md(n));
  }
}

// The store calls below find their notes through HOME, so this must run before each benchmark's
// loop.
void use_home(const fs::path& home) { ::setenv("HOME", home.c_str(), 1); }

void BM_NotesList(benchmark::State& state) {
  use_home(fixture->list_home);
  for (auto _ : state) {
    auto notes = kova::notes_list("sticky");
    // The count check catches a listing that silently skipped files.
    if (!notes || notes->size() != kNotes) state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(notes);
  }
}

// What any listing must at least do: enumerate the folder and read every .md file.
void BM_ReadFilesBaseline(benchmark::State& state) {
  fs::path dir = fixture->list_home / "Documents" / "KOVA" / "sticky";
  for (auto _ : state) {
    std::vector<std::string> texts;
    DIR* d = ::opendir(dir.c_str());
    int dfd = ::dirfd(d);
    while (struct dirent* e = ::readdir(d)) {
      std::string_view name = e->d_name;
      // The size test excludes a file named just ".md".
      if (name.size() <= 3 || !name.ends_with(".md")) continue;
      int fd = ::openat(dfd, e->d_name, O_RDONLY | O_CLOEXEC);
      struct stat st;
      ::fstat(fd, &st);
      // The string is sized from fstat and filled with a single read; a short read shrinks it, and
      // a failed read leaves it empty.
      std::string s(static_cast<size_t>(st.st_size), '\0');
      ssize_t got = ::read(fd, s.data(), s.size());
      ::close(fd);
      s.resize(got < 0 ? 0 : static_cast<size_t>(got));
      texts.push_back(std::move(s));
    }
    ::closedir(d);
    if (texts.size() != kNotes) state.SkipWithError("baseline read the wrong count");
    benchmark::DoNotOptimize(texts);
  }
}

// The same note is saved over and over in the save home, so each iteration overwrites the previous
// file.
void BM_NoteSave(benchmark::State& state) {
  use_home(fixture->save_home);
  kova::Note n = sample_note(1);
  for (auto _ : state) {
    if (!kova::note_save("sticky", n)) state.SkipWithError("save failed");
  }
}

// The plain crash-safe write of the same bytes, optionally with the folder flush that
// makes the rename itself durable.
void plain_write_rename(benchmark::State& state, bool flush_folder) {
  fs::path dir = fixture->save_home / "Documents" / "KOVA" / "sticky";
  kova::Note n = sample_note(1);
  // Timestamps and rendering happen once, outside the loop, so only the write, flush and rename
  // are timed.
  n.updated = n.created = kova::now_iso();
  std::string text = kova::render_md(n);
  fs::path tmp = dir / "plain.md.tmp", dest = dir / "plain.md";
  for (auto _ : state) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      state.SkipWithError("write");
    ::fsync(fd);
    ::close(fd);
    ::rename(tmp.c_str(), dest.c_str());
    // The folder flush makes the rename itself durable; the two variants separate its cost.
    if (flush_folder) {
      int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::fsync(dfd);
      ::close(dfd);
    }
  }
}
void BM_WriteFsyncRename(benchmark::State& state) { plain_write_rename(state, false); }
void BM_WriteFsyncRenameFsyncDir(benchmark::State& state) { plain_write_rename(state, true); }

void BM_RebuildIndex(benchmark::State& state) {
  use_home(fixture->index_home);
  for (auto _ : state) {
    if (!kova::rebuild_index()) state.SkipWithError("rebuild failed");
  }
}

void BM_ListFourScopes(benchmark::State& state) {
  use_home(fixture->index_home);
  for (auto _ : state) {
    size_t total = 0;
    for (const char* scope : kScopes) total += kova::notes_list(scope)->size();
    if (total != kNotes) state.SkipWithError("wrong count");
  }
}

// Listing and index runs use CPU-time iteration control, while the flush-bound writes use wall
// time because fsync waits mostly off the CPU.
BENCHMARK(BM_ReadFilesBaseline)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NotesList)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WriteFsyncRename)->Unit(benchmark::kMicrosecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_WriteFsyncRenameFsyncDir)->Unit(benchmark::kMicrosecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_NoteSave)->Unit(benchmark::kMicrosecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_ListFourScopes)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RebuildIndex)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::string templ = (fs::temp_directory_path() / "kova-bench-XXXXXX").string();
  if (!::mkdtemp(templ.data())) return 1;
  // Aggregate initialisation follows the field order: root, list, index, save.
  Fixture fx{templ, fs::path(templ) / "list", fs::path(templ) / "index", fs::path(templ) / "save"};
  fixture = &fx;
  ::unsetenv("XDG_DATA_HOME");
  fill(fx.list_home, "sticky", 0, kNotes);
  // Scope s starts at s * 2500; for example, trash (s = 3) gets ids 7,500 to 9,999.
  for (int s = 0; s < 4; ++s) fill(fx.index_home, kScopes[s], s * (kNotes / 4), kNotes / 4);
  // Only the sticky folder is needed here; the plain baseline writes its plain.md files into it.
  fs::create_directories(fx.save_home / "Documents" / "KOVA" / "sticky");

  kova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  reporter.print_ratio("notes_list / read loop (10,000 notes)", "BM_NotesList",
                       "BM_ReadFilesBaseline", 1.3);
  // note_save is compared against both baselines, with and without the folder flush, using the
  // same aim.
  reporter.print_ratio("note_save / write+fsync+rename", "BM_NoteSave", "BM_WriteFsyncRename", 1.2);
  reporter.print_ratio("note_save / same + fsync of the folder", "BM_NoteSave",
                       "BM_WriteFsyncRenameFsyncDir", 1.2);
  reporter.print_ratio("rebuild_index / list four scopes", "BM_RebuildIndex", "BM_ListFourScopes",
                       1.5);

  std::error_code ec;
  // Removes all three homes at once, without throwing if cleanup fails.
  fs::remove_all(templ, ec);
  return 0;
}
