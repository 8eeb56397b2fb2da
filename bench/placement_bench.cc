// Screen reads as the cursor-polling task makes them: one served by the 3-second screen
// cache against one that hands the read to the main thread and waits for it, and a whole
// health check over a healthy pair. The main thread is a real thread blocked on a queue,
// as the GLib loop is, so the fresh read pays a genuine cross-thread round trip.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "bench/thread_main.h"
#include "native/placement/flags.h"
#include "native/placement/placement.h"
#include "native/windowing/sim_window_system.h"

namespace kova {
namespace {

struct Fixture {
  Fixture() {
    reset_placement_flags();
    ws.set_screens(
        {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}, {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}}});
    ws.add_window(WindowLabel::Sticky, {1170, 0, 270, 900});
    ws.add_window(WindowLabel::Workspace, {0, 0, 1172, 900});
    for (WindowLabel w : {WindowLabel::Sticky, WindowLabel::Workspace}) {
      ws.tamper(w, [](SimWindow& s) {
        s.level = 3;
        s.collection_behavior = 257;
      });
    }
    p.set_health_sink([](std::string_view) {});
  }
  SimWindowSystem ws;
  ThreadMain main;
  SimClock clock;
  Placement p{ws, main, clock};
};

void BM_ScreenFramesCached(benchmark::State& state) {
  Fixture f;
  f.p.ns_screen_frames_pts_safe();  // the clock stands still: every later read is a hit
  for (auto _ : state) benchmark::DoNotOptimize(f.p.ns_screen_frames_pts_safe());
}
BENCHMARK(BM_ScreenFramesCached);

void BM_ScreenPairsFromMainThread(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.p.screen_pairs());
}
BENCHMARK(BM_ScreenPairsFromMainThread)->UseRealTime();

void BM_HealthCheckHealthyPair(benchmark::State& state) {
  Fixture f;
  HealthCheckState hs;
  for (auto _ : state) {
    f.ws.clear_calls();  // the simulated backend's call record would grow without bound
    f.p.health_check(hs);
  }
}
BENCHMARK(BM_HealthCheckHealthyPair)->UseRealTime();

}  // namespace
}  // namespace kova

BENCHMARK_MAIN();
