// Console reporter that also averages the real and CPU time per iteration of every run
// (repetitions included), so a benchmark's main can print its ratios to same-run baselines.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kova::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      Sum& s = sums_[r.run_name.function_name];
      s.real += r.GetAdjustedRealTime();
      s.cpu += r.GetAdjustedCPUTime();
      ++s.runs;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "RATIO <label> wall …x cpu …x" of `subject` over `base` (with the aim when > 0).
  // Wall time is what the user waits for; CPU time is steadier on a busy machine and shows the
  // code's own work when the disk or the scheduler dominate the wall time.
  void print_ratio(const char* label, const char* subject, const char* base, double aim = 0) const {
    auto s = sums_.find(subject), b = sums_.find(base);
    if (s == sums_.end() || b == sums_.end() || b->second.real <= 0 || b->second.cpu <= 0) return;
    double real = (s->second.real / s->second.runs) / (b->second.real / b->second.runs);
    double cpu = (s->second.cpu / s->second.runs) / (b->second.cpu / b->second.runs);
    std::printf("RATIO %-46s wall %6.2fx  cpu %6.2fx", label, real, cpu);
    if (aim > 0) std::printf("  (aim <= %.1fx)", aim);
    std::printf("\n");
  }

 private:
  struct Sum {
    double real = 0, cpu = 0;
    int runs = 0;
  };
  std::map<std::string, Sum> sums_;
};

}  // namespace kova::bench
