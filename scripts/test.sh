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
# The end-to-end suite drives real browsers against a real kova on a shared machine. A file with
# a failing test is run once more on its own: the stage passes only if that run passes, and the
# tests that failed the first time are named, with what their first run printed above, so a
# flaky test stays in sight.
end_to_end() {
  local log
  log=$(mktemp)
  node --test --test-concurrency=1 tests/e2e/ 2>&1 | tee "$log"
  if ((PIPESTATUS[0] == 0)); then
    rm -f "$log"
    return 0
  fi
  local files failing
  mapfile -t files < <(grep -oE "location: '[^']*tests/e2e/[^':]+\.test\.mjs" "$log" | sed -E "s/^location: '//" | sort -u)
  failing=$(grep -E '^ *not ok ' "$log")
  rm -f "$log"
  if ((${#files[@]} == 0)); then
    echo "end to end: failed, and no failing test file could be named"
    return 1
  fi
  echo "=== end to end: running again, on their own: ${files[*]}"
  if node --test --test-concurrency=1 "${files[@]}"; then
    echo "end to end: FLAKY — these failed on the first run and passed on the second:"
    echo "$failing"
    return 0
  fi
  return 1
}
if compgen -G "tests/e2e/*.test.mjs" >/dev/null; then
  stage "end to end" end_to_end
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
