// Cost of one cursor-polling tick on the simulated window system, against the pure planning
// it is built around (the baseline, measured in the same run).
//
//   BM_PlanOnly           plan_cursor + plan_edge_zone_pts: the arithmetic of a tick
//   BM_Tick/...           a whole tick, main thread = caller (no hand-over)
//   BM_TickCrossThread/.. a whole tick with every main-thread read and post handed to another
//                         thread, as in the desktop app (a bounded round trip per moving tick)
//   BM_IdleTickCrossThread the same with the cursor at rest: the ticks of an idle app, which
//                         reuse their reads and visit the main thread about once a second
//   BM_MovingInRegionCrossThread the cursor moving over another application, read by the
//                         window system's pointer probe: within the plan's stable region a
//                         tick reads only the pointer (no main-thread visit, no plan run)
//
// Each tick moves the cursor a little and advances the clock by 33 ms, so the screen cache,
// the refresh counter, the zone trace every 30 ticks and the health check every ~30 ticks
// take their real share. CPU share at the 33 ms interval = time per tick / 33 ms.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "bench/thread_main.h"
#include "native/placement/flags.h"
#include "native/placement/polling.h"
#include "native/windowing/sim_window_system.h"

namespace kova {
namespace {

struct Rig {
  explicit Rig(MainThread& main, bool collapsed, bool probe = false) : main(main) {
    reset_placement_flags();
    reset_polling_values();
    sim.set_screens(
        {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}, {{1440, 0, 1280, 800}, {1440, 0, 1280, 800}}});
    for (WindowLabel w : {WindowLabel::Sticky, WindowLabel::Workspace, WindowLabel::EdgeZone}) {
      sim.add_window(w);
    }
    placement.set_app_data_dir(
        [] { return std::filesystem::temp_directory_path() / "kova-bench"; });
    placement.set_zone_sink([](std::string_view) {});
    placement.set_health_sink([](std::string_view) {});
    DOCK_LEFT = true;
    sim.set_frame(WindowLabel::Sticky, {0, 0, 270, 900});
    sim.set_frame(WindowLabel::Workspace, {268, 0, 1172, 900});
    sim.show(WindowLabel::Workspace);
    STICKY_COLLAPSED = collapsed;
    bus = setup_power_state([this] { return clock.epoch_ms(); });
    clock.advance(std::chrono::seconds(5));
    PollingTask::Options opt;
    opt.emit = [](std::string_view, const nlohmann::ordered_json&) {};
    opt.power_log = [](std::string_view) {};
    opt.later = [](std::chrono::milliseconds, std::function<void()> w) { w(); };
    sim.set_probes_pointer(probe);
    task.emplace(placement, bus, std::move(opt));
  }

  void tick(int i, bool moving = true) {
    // Sweep across the tab band, the strip and the other screen's edge.
    static const PointPts kPath[] = {{10, 450},   {30, 450},   {200, 880},  {275, 450},
                                     {1450, 400}, {1470, 400}, {2710, 400}, {900, 100}};
    if (moving) sim.set_cursor(kPath[i % 8]);
    clock.advance(kTickActive);
    task->tick();
    sim.clear_calls();
  }

  MainThread& main;
  SimWindowSystem sim;
  SimClock clock;
  Placement placement{sim, main, clock};
  std::shared_ptr<StateBus> bus;
  std::optional<PollingTask> task;
};

void BM_PlanOnly(benchmark::State& state) {
  const std::vector<ScreenPts> frames = {{0, 0, 1440, 900}, {1440, 0, 1280, 800}};
  CursorInputs in;
  in.monitor.w = 1440;
  in.monitor.h = 900;
  in.primary = in.monitor;
  in.dock_left = true;
  in.collapsed = true;
  int i = 0;
  for (auto _ : state) {
    in.cursor = {static_cast<double>(1440 + (i++ % 40)), 400};
    benchmark::DoNotOptimize(plan_cursor(in));
    benchmark::DoNotOptimize(plan_edge_zone_pts(frames, 0, in.cursor.x, in.cursor.y));
  }
}
BENCHMARK(BM_PlanOnly);

void BM_Tick(benchmark::State& state) {
  SimMainThread main;
  Rig rig(main, state.range(0) != 0);
  int i = 0;
  for (auto _ : state) rig.tick(i++);
}
BENCHMARK(BM_Tick)->ArgName("collapsed")->Arg(0)->Arg(1);

void BM_TickCrossThread(benchmark::State& state) {
  ThreadMain main;
  Rig rig(main, state.range(0) != 0);
  int i = 0;
  for (auto _ : state) rig.tick(i++);
  // Let posted window messages finish before the rig goes away.
  (void)dispatch_to_main(
      main, [] {}, std::chrono::seconds(5));
}
BENCHMARK(BM_TickCrossThread)->ArgName("collapsed")->Arg(0)->Arg(1);

void BM_IdleTickCrossThread(benchmark::State& state) {
  ThreadMain main;
  Rig rig(main, false);
  rig.sim.set_cursor({700, 450});
  int i = 0;
  for (auto _ : state) rig.tick(i++, /*moving=*/false);
  (void)dispatch_to_main(
      main, [] {}, std::chrono::seconds(5));
}
BENCHMARK(BM_IdleTickCrossThread);

void BM_MovingInRegionCrossThread(benchmark::State& state) {
  ThreadMain main;
  Rig rig(main, false, /*probe=*/true);
  int i = 0;
  for (auto _ : state) {
    rig.sim.set_cursor({700.0 + (i % 36), 450.0 + (i % 7)});
    ++i;
    rig.clock.advance(kTickActive);
    rig.task->tick();
  }
  (void)dispatch_to_main(
      main, [] {}, std::chrono::seconds(5));
}
BENCHMARK(BM_MovingInRegionCrossThread);

}  // namespace
}  // namespace kova

BENCHMARK_MAIN();
