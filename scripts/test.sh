#!/usr/bin/env bash
# Installs what is missing, builds KOVA and runs every test: the C++ format check, the native
# tests (CTest), the page modules (node --test), a type check of the pages, the end-to-end
# tests in Chromium against the browser-hosted mode, and the smoke tests of the real app under
# Xvfb.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1
bash scripts/build.sh || exit 1

failed=()
stage() {
  local name=$1
  shift
  echo "=== $name"
  if ! "$@"; then failed+=("$name"); fi
}

# Every C++ source as the checked-in .clang-format lays it out (run clang-format -i to fix).
cxx_format() {
  git ls-files -z 'native/*.cc' 'native/*.h' 'bench/*.cc' 'bench/*.h' 'fuzz/*.cc' |
    xargs -0 clang-format --dry-run -Werror
}

stage "C++ format" cxx_format
stage "native tests" ctest --test-dir build --output-on-failure -j2
stage "page type check" npx --no-install tsc -p tsconfig.json
stage "shared page code, strict" npx --no-install tsc -p tsconfig.lib.json
if [ -n "$(find tests/pages -name '*.test.mjs' -print -quit 2>/dev/null)" ]; then
  stage "page modules" node --test tests/pages/
fi
if compgen -G "tests/e2e/*.test.mjs" >/dev/null; then
  stage "end to end" node --test --test-concurrency=1 tests/e2e/
fi
for s in tests/smoke/*.sh; do
  [ -e "$s" ] || continue
  # a smoke test that hangs (a lost window, a tool waiting for input) fails instead of
  # holding the whole run
  stage "smoke $(basename "$s")" timeout --kill-after=10 600 bash "$s"
done

if ((${#failed[@]})); then
  echo "FAILED stages: ${failed[*]}"
  exit 1
fi
echo "all test stages passed"
