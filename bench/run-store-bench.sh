#!/usr/bin/env bash
# Builds the store benchmark into build-bench/ (Release) and runs it; the last lines are the
# ratios against the baselines measured in the same run. Extra arguments go to the
# benchmark (e.g. --benchmark_repetitions=5).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KOVA_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target kova_store_bench
"$BUILD_DIR/bench/kova_store_bench" --benchmark_repetitions=3 --benchmark_color=false "$@"
