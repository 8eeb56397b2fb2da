// Calendar export benchmark, against baselines measured in the same run, over 10,000 dated
// notes (5,000 in the strip, 5,000 on the board):
//   export_ics                 vs writing the same KOVA.ics bytes (temporary file, flush, rename)
//   export_ics                 vs reading the 10,000 note files and writing those bytes: the
//                              input and output the export cannot avoid
// After the run, the ratios are printed. The notes live in a temporary HOME.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/ratio_reporter.h"
#include "native/base/durable_file.h"
#include "native/store/note.h"
#include "native/sync/ics_export.h"

namespace fs = std::filesystem;

namespace {

// The 10,000 notes are split by index parity in main: odd indices go to workspace and even ones to
// sticky, giving 5,000 in each.
constexpr int kNotes = 10000;
// Set in main before any benchmark runs, as HOME/Documents/KOVA under the temporary folder; the
// baselines write KOVA-baseline.ics here, so the file export_ics produced is left alone.
fs::path notes_dir;
// The bytes of the one export made in main, read back from its file, so both baselines write
// exactly what export_ics writes.
std::string ics_bytes;

// Deterministic per index: the id is unique because 100000 + i differs for each i, and the text
// mixes a semicolon, a backslash, Japanese text and list lines.
kova::Note sample_note(int i) {
  kova::Note n;
  n.id = "n_" + std::to_string(100000 + i) + "-4f1c-9a2b-7c3d5e6f7a8b";
  n.text = "Note number " + std::to_string(i) + ", with; some \\ punctuation and 日本語のテキスト" +
           "\nA second line with ==highlight== and more words.\n- item one\n- item two";
  n.color = i % 3 == 0 ? "p-yellow" : "post-blue";
  // Steps of 0.25 from -0.75 to 0.75; for example, i = 3 gives 0.
  n.tilt = (i % 7) * 0.25 - 0.75;
  // The month is 10 to 12 and the day is 10 to 27; for example, i = 5 gives "2025-12-15".
  n.due = n.due_start = "2025-" + std::to_string(10 + i % 3) + "-" + std::to_string(10 + i % 18);
  // Every fourth note gets a time, so all-day and timed dates both appear; for example, i = 4
  // gives "2025-11-14T09:30".
  if (i % 4 == 0) n.due += "T09:30";
  n.created = "2025-02-27T08:00:00.000Z";
  n.updated = "2025-02-27T08:00:00Z";
  return n;
}

// Reads every .md file in dir, adding the sizes to total. buf is reused for each file so its
// capacity carries over, files that fail to open are skipped, and an unopenable folder aborts the
// run.
void read_all(const fs::path& dir, std::string& buf, size_t& total) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) std::abort();
  while (struct dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (!name.ends_with(".md")) continue;
    int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char tmp[16384];
    buf.clear();
    for (ssize_t n; (n = ::read(fd, tmp, sizeof tmp)) > 0;) buf.append(tmp, static_cast<size_t>(n));
    total += buf.size();
    ::close(fd);
  }
  ::closedir(d);
}

// A failed export marks the run as errored; RatioReporter drops errored runs, so the ratio line is
// then not printed.
void BM_ExportIcs(benchmark::State& state) {
  for (auto _ : state) {
    auto r = kova::export_ics();
    if (!r) state.SkipWithError(r.error().c_str());
  }
}

void BM_WriteSameBytes(benchmark::State& state) {
  for (auto _ : state) {
    if (!kova::write_file_durably(notes_dir / "KOVA-baseline.ics", ics_bytes))
      state.SkipWithError("write failed");
  }
}

void BM_ReadNotesWriteSameBytes(benchmark::State& state) {
  // Declared outside the loop so the buffer's allocation is not paid again on every iteration.
  std::string buf;
  for (auto _ : state) {
    size_t total = 0;
    read_all(notes_dir / "sticky", buf, total);
    read_all(notes_dir / "workspace", buf, total);
    // Keeps the reads from being optimised away, since nothing else uses total.
    benchmark::DoNotOptimize(total);
    if (!kova::write_file_durably(notes_dir / "KOVA-baseline.ics", ics_bytes))
      state.SkipWithError("write failed");
  }
}

// Timed by wall clock, because the durable write spends most of its time waiting on the disk
// rather than on the CPU.
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_ReadNotesWriteSameBytes)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_ExportIcs)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, so templ then names the
  // created folder.
  std::string templ = (fs::temp_directory_path() / "kova-export-bench-XXXXXX").string();
  if (!::mkdtemp(templ.data())) return 1;
  ::setenv("HOME", templ.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  notes_dir = fs::path(templ) / "Documents" / "KOVA";
  for (const char* scope : {"sticky", "workspace"}) fs::create_directories(notes_dir / scope);
  for (int i = 0; i < kNotes; ++i) {
    kova::Note n = sample_note(i);
    // Odd indices go to workspace and even ones to sticky.
    fs::path p = notes_dir / (i % 2 ? "workspace" : "sticky") / (n.id + ".md");
    if (!kova::write_new_file(p, kova::render_md(n))) return 1;
  }
  // A single export before timing starts; its file is read back to fill ics_bytes.
  auto path = kova::export_ics();
  if (!path) return 1;
  {
    FILE* f = std::fopen(path->c_str(), "rb");
    char tmp[65536];
    // If the file cannot be opened, ics_bytes stays empty and the baselines then write zero bytes.
    for (size_t n; f && (n = std::fread(tmp, 1, sizeof tmp, f)) > 0;) ics_bytes.append(tmp, n);
    if (f) std::fclose(f);
  }
  std::printf("KOVA.ics: %zu bytes for %d notes\n", ics_bytes.size(), kNotes);

  kova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  reporter.print_ratio("export_ics / write the same bytes", "BM_ExportIcs", "BM_WriteSameBytes");
  // The 1.5 is only printed beside the ratio as the aim; it does not change the measurement.
  reporter.print_ratio("export_ics / read the notes + write the bytes", "BM_ExportIcs",
                       "BM_ReadNotesWriteSameBytes", 1.5);

  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing at exit.
  fs::remove_all(templ, ec);
  return 0;
}
