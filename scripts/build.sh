#!/usr/bin/env bash
# Configures and builds KOVA into build/. Run scripts/setup.sh first (the start and test
# scripts do).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KOVA_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR"
