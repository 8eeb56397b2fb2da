#!/usr/bin/env bash
# Smoke test of the real desktop app under Xvfb, once without a window manager and once with
# openbox: the three windows appear with their titles and placed sizes, Ctrl+Alt+N emits
# exactly one "quick-new-note" that reaches the strip page, the tray's new-note item emits one
# more, and the tray's quit item (bare) or SIGTERM (openbox) ends the app with exit code 0.
# With openbox the web process is killed once and the pages must come back.
# A third run starts while another instance holds Ctrl+Alt+N: it reports the failed
# registration, starts anyway and its tray item still works.
#
# Env: KOVA_BIN (default build/kova), SMOKE_KEEP=1 keeps the logs folder.
set -uo pipefail
cd "$(dirname "$0")/../.."
KOVA_BIN=${KOVA_BIN:-build/kova}

for tool in Xvfb xdotool xwininfo xprop dbus-run-session gdbus openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "desktop smoke: $tool is missing (scripts/setup.sh installs it)"
    exit 1
  fi
done
if [ ! -x "$KOVA_BIN" ]; then
  echo "desktop smoke: $KOVA_BIN is not built"
  exit 1
fi
KOVA_BIN=$(realpath "$KOVA_BIN")

WORK=$(mktemp -d /tmp/kova-smoke.XXXXXX)
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  if [ "${SMOKE_KEEP:-}" = 1 ]; then echo "desktop smoke: logs kept in $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash

passed=0
failed=0
fail() {
  echo "not ok - $CASE: $*"
  failed=$((failed + 1))
}

has_window() { [ -n "$(window_id "$1" "$2")" ]; }

# size_of ID: "WIDTHxHEIGHT" of the window's inside.
# (Without an id xwininfo would wait for a click on a window: never call it so.)
size_of() {
  [ -n "$1" ] || { echo "unknown"; return; }
  timeout 10 xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}


# stop_kova HOW: ends kova by "SIGTERM" or "tray" (the quit item) and checks exit code 0.
stop_kova() {
  local how
  if [ "$1" = tray ]; then
    how="the tray item KOVAを終了"
    tray_click "$KOVA_PID" 'KOVAを終了' || fail "no tray item KOVAを終了"
  else
    how="SIGTERM"
    kill -TERM "$KOVA_PID"
  fi
  local code=124
  local deadline=$((SECONDS + 10))
  while kill -0 "$WRAPPER" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
  if ! kill -0 "$WRAPPER" 2>/dev/null; then
    wait "$WRAPPER"
    code=$?
  fi
  if [ "$code" = 0 ]; then
    echo "ok - $CASE: $how ends kova with exit code 0"
    passed=$((passed + 1))
  else
    fail "after $how the exit code is $code (124: still running)"
  fi
  # Before the loop ends the pages are told to save; pages that do not confirm (these pages
  # do not yet) are waited for two seconds, no longer.
  local log=${STOP_LOG:-$WORK/$CASE/stderr.log}
  if grep -q '^\[kova\] event app-will-quit {}$' "$log" &&
    grep -Eq '^\[kova\] quit: (pages done|no word from .* within 2000 ms; quitting anyway)$' "$log"; then
    echo "ok - $CASE: $how first sent app-will-quit and waited at most 2 s for the pages"
    passed=$((passed + 1))
  else
    fail "no app-will-quit, or no end to the wait for the pages"
    grep '^\[kova\] quit' "$log" | sed 's/^/    /'
  fi
}

# emissions DIR: how many quick-new-note events that instance emitted.
emissions() { grep -c '^\[kova\] event quick-new-note null$' "$1/stderr.log"; }
# count_is N FILE PATTERN: the file has exactly N lines matching PATTERN (for wait_for).
count_is() { [ "$(grep -c "$3" "$2")" = "$1" ]; }

# tray_new_note DIR EXPECTED: clicks the tray's new-note item; the count must reach EXPECTED.
tray_new_note() {
  if tray_click "$KOVA_PID" '新規付箋（Ctrl+Alt+N）' && wait_for 10 count_is "$2" "$1/stderr.log" '^\[kova\] event quick-new-note null$'; then
    echo "ok - $CASE: the tray item 新規付箋（Ctrl+Alt+N） emits quick-new-note"
    passed=$((passed + 1))
  else
    fail "the tray item 新規付箋（Ctrl+Alt+N） did not emit quick-new-note"
  fi
}

stop_x() {
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
}

run_case() {
  CASE=$1
  local with_wm=$2
  local dir=$WORK/$CASE
  mkdir -p "$dir"
  start_xvfb "$CASE" || { fail "no X server"; return; }

  local wm_pid=""
  if [ "$with_wm" = 1 ]; then
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    wm_pid=$!
    PIDS+=("$wm_pid")
    if ! wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
      fail "openbox did not start"
      return
    fi
  fi

  if ! start_kova "$dir"; then
    fail "kova did not start"
    return
  fi

  local title size expected id
  local role
  # Placement stands the strip (270 wide) and the board at the full height of the screen.
  for spec in "KOVA=sticky=270x1080" "KOVA workspace=workspace=*x1080" "KOVA edge=edge-zone=16x240"; do
    IFS== read -r title role expected <<<"$spec"
    if ! wait_for 20 has_window "$title" "$role"; then
      fail "no window titled \"$title\""
      sed 's/^/    /' "$dir/stderr.log" | tail -n 20
      continue
    fi
    id=$(window_id "$title" "$role")
    size=$(size_of "$id")
    # shellcheck disable=SC2053  # $expected is a pattern
    if [[ $size == $expected ]]; then
      echo "ok - $CASE: \"$title\" is $size"
      passed=$((passed + 1))
    else
      fail "\"$title\" is $size, expected $expected"
    fi
  done

  # With one screen no summon zone is wanted: the window stays unmapped.
  id=$(window_id "KOVA edge" edge-zone)
  if [ -n "$id" ] && wait_for 10 sh -c "xwininfo -id $id | grep -q 'Map State: IsUnMapped'"; then
    echo "ok - $CASE: the summon zone is hidden on a single screen"
    passed=$((passed + 1))
  else
    fail "the summon zone stays on screen"
  fi

  # The strip page has to be up (its bridge receiver installed) before the key press counts.
  if ! wait_for 20 grep -q '^\[kova\] page sticky bridge ready$' "$dir/stderr.log"; then
    fail "the strip page did not finish loading"
  fi
  # Nor is its page loaded, on one screen.
  if grep -q '^\[kova\] page edge-zone bridge ready$' "$dir/stderr.log"; then
    fail "the summon zone's page was loaded on a single screen"
  else
    echo "ok - $CASE: the summon zone's page is not loaded on a single screen"
    passed=$((passed + 1))
  fi
  xdotool key ctrl+alt+n
  if wait_for 10 grep -q '^\[kova\] delivered sticky quick-new-note$' "$dir/stderr.log"; then
    sleep 0.5  # room for a wrong second emission to show up
    local emitted
    emitted=$(grep -c '^\[kova\] event quick-new-note null$' "$dir/stderr.log")
    if [ "$emitted" = 1 ]; then
      echo "ok - $CASE: Ctrl+Alt+N emitted one quick-new-note, delivered to the strip page"
      passed=$((passed + 1))
    else
      fail "Ctrl+Alt+N emitted quick-new-note $emitted times"
    fi
  else
    fail "quick-new-note was not delivered to the strip page"
    grep '^\[kova\]' "$dir/stderr.log" | sed 's/^/    /' | tail -n 20
  fi

  if [ "$with_wm" = 1 ]; then
    # A web process that dies takes the pages with it; they are loaded again.
    local web
    web=$(pgrep -P "$KOVA_PID" WebKitWebProces | head -n1)
    kill -KILL "$web" 2>/dev/null
    if wait_for 20 count_is 2 "$dir/stderr.log" '^\[kova\] page sticky bridge ready$'; then
      echo "ok - $CASE: the pages come back after their web process is killed"
      passed=$((passed + 1))
    else
      fail "the strip page did not come back after its web process was killed"
    fi
  fi

  # The tray menu as a tray host sees it (its D-Bus menu).
  tray_new_note "$dir" 2
  if ! wait_for 10 count_is 2 "$dir/stderr.log" '^\[kova\] delivered sticky quick-new-note$'; then
    fail "the tray's quick-new-note did not reach the strip page"
  fi
  if [ "$with_wm" = 1 ]; then stop_kova SIGTERM; else stop_kova tray; fi

  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  stop_x
}

# Another instance holds Ctrl+Alt+N: the one under test says so, starts, and its tray works.
run_taken_case() {
  CASE=taken
  start_xvfb "$CASE" || { fail "no X server"; return; }
  local holder=$WORK/$CASE/holder dir=$WORK/$CASE/kova
  if ! start_kova "$holder" || ! wait_for 20 grep -q '^\[kova\] page sticky bridge ready$' "$holder/stderr.log"; then
    fail "the first instance did not start"
    stop_x
    return
  fi
  local holder_pid=$KOVA_PID holder_wrapper=$WRAPPER
  if ! start_kova "$dir"; then
    fail "kova did not start"
    stop_x
    return
  fi
  if wait_for 20 grep -q '^\[kova\] quick-capture shortcut register failed: ' "$dir/stderr.log" &&
    wait_for 20 grep -q '^\[kova\] page sticky bridge ready$' "$dir/stderr.log"; then
    echo "ok - $CASE: the failed registration is reported and start-up goes on"
    passed=$((passed + 1))
  else
    fail "no register-failed line, or the strip page never came up"
  fi
  xdotool key ctrl+alt+n
  if wait_for 10 count_is 1 "$holder/stderr.log" '^\[kova\] event quick-new-note null$' && sleep 0.5 && test "$(emissions "$dir")" = 0; then
    echo "ok - $CASE: Ctrl+Alt+N goes to the instance holding it"
    passed=$((passed + 1))
  else
    fail "Ctrl+Alt+N: holder emitted $(emissions "$holder"), kova $(emissions "$dir")"
  fi
  tray_new_note "$dir" 1
  STOP_LOG=$dir/stderr.log stop_kova tray
  kill -TERM "$holder_pid" 2>/dev/null
  wait "$holder_wrapper" 2>/dev/null
  stop_x
}

# A web process that cannot start (here: no EGL implementation to be found) is restarted a few
# times, then the page is left alone; kova stays up and quits normally.
run_broken_web_case() {
  CASE=broken-web
  start_xvfb "$CASE" || { fail "no X server"; return; }
  local dir=$WORK/$CASE
  if ! START_ENV="__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl.json" start_kova "$dir"; then
    fail "kova did not start"
    stop_x
    return
  fi
  if wait_for 30 grep -q '^\[kova\] sticky: web process crashed again .* left unloaded$' "$dir/stderr.log" &&
    count_is 3 "$dir/stderr.log" '^\[kova\] sticky: web process crashed; reloading the page$' &&
    sleep 2 && kill -0 "$KOVA_PID" 2>/dev/null; then
    echo "ok - $CASE: three reloads, then the page is left and kova keeps running"
    passed=$((passed + 1))
  else
    fail "reload lines: $(grep -c 'sticky: web process' "$dir/stderr.log"); running: $(kill -0 "$KOVA_PID" 2>/dev/null && echo yes || echo no)"
  fi
  stop_kova SIGTERM
  stop_x
}

run_case bare 0
run_case openbox 1
run_taken_case
run_broken_web_case

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
