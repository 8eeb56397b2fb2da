#!/usr/bin/env bash
# Smoke test of the guards and the cursor polling in the real desktop app, under Xvfb with
# openbox and a mocked logind on a private system bus: sleep cloaks the windows and wake
# brings them back, a desktop switch turns the desktop-switch guard on, moving the pointer
# over the top of the strip makes the polling task emit "menu-area" while a still pointer
# runs no cursor plan at all, and a shutdown announced by logind makes kova save its pages
# and quit.
#
# Env: KOVA_BIN (default build/kova), SMOKE_KEEP=1 keeps the logs folder.
set -uo pipefail
cd "$(dirname "$0")/../.."
KOVA_BIN=${KOVA_BIN:-build/kova}

for tool in Xvfb xdotool xprop dbus-daemon dbus-run-session gdbus openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "guards smoke: $tool is missing (scripts/setup.sh installs it)"
    exit 1
  fi
done
if ! /usr/bin/python3 -c 'import dbusmock' 2>/dev/null; then
  echo "guards smoke: python3-dbusmock is missing (scripts/setup.sh installs it)"
  exit 1
fi
if [ ! -x "$KOVA_BIN" ]; then
  echo "guards smoke: $KOVA_BIN is not built"
  exit 1
fi
KOVA_BIN=$(realpath "$KOVA_BIN")

WORK=$(mktemp -d /tmp/kova-guards.XXXXXX)
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  if [ "${SMOKE_KEEP:-}" = 1 ]; then echo "guards smoke: logs kept in $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash

passed=0
failed=0
ok() {
  echo "ok - $*"
  passed=$((passed + 1))
}
fail() {
  echo "not ok - $*"
  failed=$((failed + 1))
}

# expect_line SECONDS TEXT WHAT: passes when stderr gains a line equal to TEXT in time.
expect_line() {
  if wait_for "$1" grep -qxF -- "$2" "$WORK/stderr.log"; then
    ok "$3"
  else
    fail "$3 (no line \"$2\")"
    grep -E '^\[kova' "$WORK/stderr.log" | tail -n 15 | sed 's/^/    /'
  fi
}

start_desktop guards || exit 1

# A private bus standing in for the system bus, with a mocked logind and one session.
dbus-daemon --session --nofork --print-address=1 >"$WORK/sysbus" 2>"$WORK/sysbus.log" &
PIDS+=($!)
wait_for 10 test -s "$WORK/sysbus" || { echo "guards smoke: no private bus"; exit 1; }
SYSBUS=$(head -n 1 "$WORK/sysbus")
DBUS_SYSTEM_BUS_ADDRESS=$SYSBUS /usr/bin/python3 -m dbusmock --template logind --system \
  >"$WORK/logind.log" 2>&1 &
PIDS+=($!)
logind() { gdbus call --address "$SYSBUS" --dest org.freedesktop.login1 "$@"; }
wait_for 10 logind --object-path /org/freedesktop/login1 \
  --method org.freedesktop.login1.Manager.CanSuspend ||
  { echo "guards smoke: mocked logind did not start"; exit 1; }
logind --object-path /org/freedesktop/login1 --method org.freedesktop.DBus.Mock.AddSession \
  c1 seat0 1000 someone true >/dev/null

env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK" \
  DBUS_SYSTEM_BUS_ADDRESS="$SYSBUS" XDG_SESSION_ID=c1 \
  KOVA_DEBUG_EVENTS=1 KOVA_MC_GUARD_LOG=1 KOVA_TRACE_PLAN=1 NO_AT_BRIDGE=1 \
  dbus-run-session -- sh -c 'echo $$ >"$1"; exec "$2"' sh "$WORK/kova.pid" "$KOVA_BIN" \
  >"$WORK/stdout.log" 2>"$WORK/stderr.log" &
wrapper=$!
PIDS+=("$wrapper")
mkdir -p "$WORK/home"
wait_for 10 test -s "$WORK/kova.pid" || { echo "guards smoke: kova did not start"; exit 1; }

expect_line 20 "[kova-power] logind observers installed (sleep, session /org/freedesktop/login1/session/c1)" \
  "logind observed on the system bus"

# The strip: titled KOVA, role sticky.
strip_id() {
  local id
  for id in $(xdotool search --name '^KOVA$' 2>/dev/null); do
    if xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q '= "sticky"$'; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
# (A search can miss a window now and then: ask until one answers.)
STRIP=
for _ in $(seq 100); do
  STRIP=$(strip_id) && break
  sleep 0.2
done
[ -n "$STRIP" ] || { fail "no strip window"; exit 1; }
position() { xdotool getwindowgeometry "$STRIP" | awk '/Position:/ {print $2}'; }

# Polling: the pointer over the top band of the expanded strip (docked right) is the menu area.
# The pointer moves as a mouse moves it (device motion), which wakes the polling task.
wait_for 20 grep -q '^\[kova\] page sticky bridge ready$' "$WORK/stderr.log"
device_move 1500 300 1700 100 1800 10
expect_line 5 "[kova] event menu-area true" "pointer over the strip's top band emits menu-area true"
device_move 1800 200 1800 500
expect_line 5 "[kova] event menu-area false" "leaving the band emits menu-area false"
# A warp, which no device reports, is seen by the periodic fresh read.
xdotool mousemove 1800 10
expect_line 5 "[kova] event menu-area true" "a pointer warped into the band is seen too"
xdotool mousemove 1800 500
wait_for 5 sh -c "[ \$(grep -cxF '[kova] event menu-area false' '$WORK/stderr.log') -ge 2 ]"

# The pointer at rest: the polling task waits for it to move and plans nothing meanwhile
# (one "[kova] cursor plan N" line per plan run); its thread wakes about once a second, for
# the health check, where polling would wake it 30 times.
plan_runs() { grep -c '^\[kova\] cursor plan ' "$WORK/stderr.log"; }
polling_wakes() {
  local t
  for t in /proc/"$(cat "$WORK/kova.pid")"/task/*; do
    if [ "$(cat "$t/comm" 2>/dev/null)" = kova-polling ]; then
      awk '/^voluntary_ctxt_switches:/ {print $2}' "$t/status"
      return 0
    fi
  done
  echo "none"
}
sleep 1
runs=$(plan_runs)
wakes=$(polling_wakes)
sleep 5
wakes_after=$(polling_wakes)
if [ "$runs" -gt 0 ] && [ "$(plan_runs)" = "$runs" ]; then
  ok "a still pointer runs no cursor plan for 5 s"
else
  fail "plan runs went from $runs to $(plan_runs) in 5 s with the pointer still"
fi
if [ "$wakes" != none ] && [ $((wakes_after - wakes)) -le 15 ]; then
  ok "a still pointer wakes the polling thread $((wakes_after - wakes)) times in 5 s"
else
  fail "the polling thread woke $wakes -> $wakes_after times in 5 s with the pointer still"
fi

# Sleep and wake from logind.
emit_sleep() {
  logind --object-path /org/freedesktop/login1 --method org.freedesktop.DBus.Mock.EmitSignal \
    org.freedesktop.login1.Manager PrepareForSleep b "[<$1>]" >/dev/null
}
placed=$(position)
emit_sleep true
expect_line 5 "[kova-power] cloak applied (prev=Active next=Frozen)" "sleep cloaks the windows"
# Something moves the strip while the screens sleep; waking puts it back.
xdotool windowmove "$STRIP" 300 300
wait_for 5 sh -c "[ \"\$(xdotool getwindowgeometry $STRIP | awk '/Position:/ {print \$2}')\" != '$placed' ]" ||
  fail "could not move the strip away from $placed"
emit_sleep false
expect_line 5 "[kova-power] uncloak + reassert + reposition (prev=Frozen)" "wake restores the windows"
if wait_for 5 sh -c "[ \"\$(xdotool getwindowgeometry $STRIP | awk '/Position:/ {print \$2}')\" = '$placed' ]"; then
  ok "wake re-places the strip at $placed"
else
  fail "after wake the strip is at $(position), expected $placed"
fi

# A desktop switch through the window manager turns the guard on.
xdotool set_desktop 1 2>/dev/null || xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 1
expect_line 5 "[kova-mc] guard ON (+800ms)" "a desktop switch turns the desktop-switch guard on"

# A shutdown announced by logind ends the session: kova asks its pages to save and quits.
logind --object-path /org/freedesktop/login1 --method org.freedesktop.DBus.Mock.EmitSignal \
  org.freedesktop.login1.Manager PrepareForShutdown b "[<true>]" >/dev/null
expect_line 5 "[kova] quit (shutdown): waiting for the pages to save" "a logind shutdown starts the quit"
if wait_for 10 sh -c "! kill -0 $wrapper" && wait "$wrapper"; then
  ok "kova ended with exit code 0"
else
  fail "kova did not end cleanly after the shutdown signal"
  kill -TERM "$(cat "$WORK/kova.pid")" 2>/dev/null
  wait_for 10 sh -c "! kill -0 $wrapper"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
