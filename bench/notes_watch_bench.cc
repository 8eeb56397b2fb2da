// What a burst of outside writes costs the main thread, against reading the files once.
//
// A scope holds 1,000 notes that KOVA has listed. Another program rewrites all of them at once
// (a git checkout, a sync). Measured on the main thread, in thread CPU time:
//   watch    the folder watch taking in the burst: its events and the one report it makes
//   reload   the listing of the scope that the report leads to (the page reads it again)
//   baseline reading those files once: the same listing, as a page start does
// The burst costs watch + reload; the figure printed is (watch + reload) / baseline, median of
// the rounds. Waiting for the quiet period is idle time and not counted.
#include <gio/gio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "native/app/notes_watch.h"
#include "native/store/store.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNotes = 1000;
constexpr int kRounds = 7;

double thread_cpu_ms() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

std::string note_text(int i, int round) {
  return "---\nid: n_" + std::to_string(i) +
         "\ncolor: p-yellow\nx: 12\ny: 40\ntilt: 0\ncheckbox: false\ndone: false\ncreated: "
         "2026-01-01T00:00:00Z\nupdated: 2026-01-01T00:00:00Z\n---\nNote " +
         std::to_string(i) + ", version " + std::to_string(round) +
         "\nA second line with ==highlight== and more words, like a real note.\n";
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::string templ = (fs::temp_directory_path() / "kova-watch-bench-XXXXXX").string();
  const fs::path home = ::mkdtemp(templ.data());
  ::setenv("HOME", home.c_str(), 1);
  if (!kova::ensure_dirs()) return 1;
  const fs::path dir = fs::canonical(kova::tevra_dir() / "workspace");
  for (int i = 0; i < kNotes; ++i)
    std::ofstream(dir / ("n_" + std::to_string(i) + ".md")) << note_text(i, 0);

  int reports = 0;
  kova::NotesWatch watch([&](const std::vector<std::string>&) { ++reports; },
                         kova::NotesWatch::Options{});
  if (!watch.start()) return 1;

  std::vector<double> watch_ms, reload_ms, baseline_ms, ratio;
  for (int round = 1; round <= kRounds; ++round) {
    double t0 = thread_cpu_ms();
    if (!kova::notes_list("workspace")) return 1;
    baseline_ms.push_back(thread_cpu_ms() - t0);

    for (int i = 0; i < kNotes; ++i)
      std::ofstream(dir / ("n_" + std::to_string(i) + ".md")) << note_text(i, round);
    const int before = reports;
    double busy = 0;
    const gint64 deadline = g_get_monotonic_time() + 10'000'000;
    while (reports == before && g_get_monotonic_time() < deadline) {
      double s = thread_cpu_ms();
      bool worked = g_main_context_iteration(nullptr, FALSE);
      busy += thread_cpu_ms() - s;
      if (!worked) g_usleep(1000);
    }
    if (reports != before + 1) {
      std::fprintf(stderr, "round %d: %d reports\n", round, reports - before);
      return 1;
    }
    watch_ms.push_back(busy);

    t0 = thread_cpu_ms();
    if (!kova::notes_list("workspace")) return 1;
    reload_ms.push_back(thread_cpu_ms() - t0);
    ratio.push_back((watch_ms.back() + reload_ms.back()) / baseline_ms.back());
  }
  std::printf("burst of %d outside writes, main-thread CPU, median of %d rounds:\n", kNotes,
              kRounds);
  std::printf("  watch (events + report)   %8.2f ms\n", median(watch_ms));
  std::printf("  reload (listing)          %8.2f ms\n", median(reload_ms));
  std::printf("  baseline (one listing)    %8.2f ms\n", median(baseline_ms));
  std::printf("  burst / baseline          %8.2f x\n", median(ratio));
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
