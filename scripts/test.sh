#!/usr/bin/env bash
# Builds KOVA and runs its tests.
#
#   bash scripts/test.sh            everything, as CI runs it (.ci/run): installs what is missing,
#                                   builds, then the C++ format check, the native tests (CTest),
#                                   a type check of the pages, the page modules (node --test), the
#                                   end-to-end tests in Chromium against the browser-hosted mode
#                                   and the smoke tests of the real app under Xvfb
#   bash scripts/test.sh quick [E2E FILE...]
#                                   the loop between edits: builds, then the format check, the
#                                   native tests except those labelled `slow`, the type checks,
#                                   the page modules and the end-to-end files the change touches
#                                   (see touched_e2e_files) or the ones named; no smoke tests
#
# Each stage prints how long it took; a summary of the stages ends the run.
set -uo pipefail
cd "$(dirname "$0")/.."

mode=full
if [ "${1:-}" = quick ]; then
  mode=quick
  shift
elif (($#)); then
  echo "usage: bash scripts/test.sh [quick [tests/e2e/FILE.test.mjs ...]]" >&2
  exit 2
fi

if [ "$mode" = full ]; then
  bash scripts/setup.sh || exit 1
fi
bash scripts/build.sh || exit 1

failed=()
timings=()
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "=== $name"
  if ! "$@"; then failed+=("$name"); fi
  timings+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
  echo "=== $name: $((SECONDS - start)) s"
}

# Every C++ source as the checked-in .clang-format lays it out (run clang-format -i to fix).
cxx_format() {
  git ls-files -z 'native/*.cc' 'native/*.h' 'bench/*.cc' 'bench/*.h' 'fuzz/*.cc' |
    xargs -0 clang-format --dry-run -Werror
}

# The end-to-end suite drives real browsers against a real kova on a shared machine. A file with
# a failing test is run once more on its own: the stage passes only if that run passes, and the
# tests that failed the first time are named, with what their first run printed above, so a
# flaky test stays in sight.
end_to_end() {
  local log
  log=$(mktemp)
  node --test --test-concurrency=1 "$@" 2>&1 | tee "$log"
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

# The end-to-end files a change touches, for quick: each file that changed itself, and each file
# that opens a page whose folder changed (pages/sticky: the strip, pages/workspace: the board,
# pages/edge-zone: the edge zone; a change in pages/lib or tests/e2e/harness.mjs touches every
# file). "Changed" means against the merge base with main (KOVA_BASE names another branch), plus
# whatever is not committed. Native changes select none: the full command runs them all.
touched_e2e_files() {
  local base changed
  base=$(git merge-base HEAD "${KOVA_BASE:-main}" 2>/dev/null) || base=HEAD
  changed=$({
    git diff --name-only "$base" --
    git ls-files --others --exclude-standard
  } | sort -u)
  local -A opens=(
    [sticky]="newPage\('(strip|sticky)'\)|urls\.strip|openPages\("
    [workspace]="newPage\('(board|workspace)'\)|urls\.board|openPages\("
    [edge-zone]="newPage\('(edge|edge-zone)'\)|urls\.edge"
  )
  local f folder
  for f in tests/e2e/*.test.mjs; do
    if grep -qxF "$f" <<<"$changed" || grep -qE '^(pages/lib/|tests/e2e/harness\.mjs$)' <<<"$changed"; then
      echo "$f"
      continue
    fi
    for folder in "${!opens[@]}"; do
      if grep -q "^pages/$folder/" <<<"$changed" && grep -qE "${opens[$folder]}" "$f"; then
        echo "$f"
        break
      fi
    done
  done
}

# The smoke tests that start the default screen with openbox (start_desktop in
# tests/smoke/lib.bash) share one X server and window manager, started here; the others start
# their own.
smoke_tests() {
  local WORK PIDS=() s
  WORK=$(mktemp -d /tmp/kova-smoke-desktop.XXXXXX)
  # shellcheck source=tests/smoke/lib.bash
  source tests/smoke/lib.bash
  share_desktop >/dev/null || echo "no shared X server: each smoke test starts its own"
  for s in tests/smoke/*.sh; do
    [ -e "$s" ] || continue
    # a smoke test that hangs (a lost window, a tool waiting for input) fails instead of
    # holding the whole run
    stage "smoke $(basename "$s")" timeout --kill-after=10 600 bash "$s"
  done
  kill "${PIDS[@]}" 2>/dev/null
  wait "${PIDS[@]}" 2>/dev/null
  unset KOVA_SMOKE_DISPLAY
  rm -rf "$WORK"
}

stage "C++ format" cxx_format
if [ "$mode" = quick ]; then
  stage "native tests (not slow)" ctest --test-dir build --output-on-failure -j2 -LE slow
else
  stage "native tests" ctest --test-dir build --output-on-failure -j2
fi
stage "page type check" npx --no-install tsc -p tsconfig.json
stage "shared page code, strict" npx --no-install tsc -p tsconfig.lib.json
if [ -n "$(find tests/pages -name '*.test.mjs' -print -quit 2>/dev/null)" ]; then
  stage "page modules" node --test tests/pages/
fi
if [ "$mode" = quick ]; then
  if (($#)); then
    e2e=("$@")
  else
    mapfile -t e2e < <(touched_e2e_files)
  fi
  if ((${#e2e[@]})); then
    stage "end to end (${#e2e[@]} files)" end_to_end "${e2e[@]}"
  else
    echo "=== end to end: no file touched"
  fi
else
  if compgen -G "tests/e2e/*.test.mjs" >/dev/null; then
    stage "end to end" end_to_end tests/e2e/
  fi
  smoke_tests
fi

echo "=== stage times"
printf '%s\n' "${timings[@]}"
if ((${#failed[@]})); then
  echo "FAILED stages: ${failed[*]}"
  exit 1
fi
echo "all test stages passed"
