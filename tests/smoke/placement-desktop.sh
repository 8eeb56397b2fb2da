#!/usr/bin/env bash
# The real desktop app places its windows: on a private Xvfb split into two 1280x800
# monitors, under openbox, with the pointer on the second monitor, the strip stands full
# height against that monitor's right edge and the workspace beside it up to the monitor's
# left edge; both are utility windows kept above and on every desktop, the side is persisted, and a healthy
# pair gives the health check nothing to report. The tray's "KOVAを呼び出す" then brings the
# pair to the pointer's new monitor, keeping the side. Skips (exit 0) only when Xvfb is missing.
#
# Env: KOVA_BIN (default build/kova).
set -uo pipefail
cd "$(dirname "$0")/../.."
KOVA_BIN=${KOVA_BIN:-build/kova}

if ! command -v Xvfb >/dev/null; then
  echo "SKIP placement-desktop: Xvfb is not installed"
  exit 0
fi
for tool in xrandr xdotool xwininfo xprop openbox dbus-run-session gdbus; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL placement-desktop: $tool is missing (scripts/setup.sh installs it)"
    exit 1
  fi
done
if [ ! -x "$KOVA_BIN" ]; then
  echo "FAIL placement-desktop: $KOVA_BIN is not built"
  exit 1
fi

WORK=$(mktemp -d /tmp/kova-place-smoke.XXXXXX)
PIDS=()
cleanup() {
  local pid
  # kova first: its dbus-run-session then ends its session bus instead of leaving it behind
  if [ -n "${KOVA_PID:-}" ] && kill "$KOVA_PID" 2>/dev/null; then
    for _ in $(seq 1 30); do
      kill -0 "$WRAPPER" 2>/dev/null || break
      sleep 0.1
    done
  fi
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash

start_xvfb place -noreset -screen 0 2560x800x24 >/dev/null ||
  { echo "FAIL placement-desktop: could not start Xvfb on a free display"; exit 1; }

xrandr --setmonitor KOVA-A 1280/338x800/211+0+0 screen >/dev/null &&
  xrandr --setmonitor KOVA-B 1280/338x800/211+1280+0 none >/dev/null || {
  echo "FAIL placement-desktop: could not split the screen into two monitors"
  exit 1
}
start_openbox
xdotool mousemove 1900 400

mkdir -p "$WORK/home"
# The inner shell reports the session bus address, to reach the tray menu.
env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK" \
  XDG_DATA_HOME="$WORK/home/.local/share" KOVA_DEBUG_EVENTS=1 NO_AT_BRIDGE=1 \
  dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1"; echo $$ >"$1.pid"; exec "$2"' \
  sh "$WORK/bus" "$(realpath "$KOVA_BIN")" >"$WORK/stdout" 2>"$WORK/stderr" &
WRAPPER=$!
PIDS+=("$WRAPPER")
wait_for 10 test -s "$WORK/bus.pid"
KOVA_PID=$(cat "$WORK/bus.pid")
PIDS+=("$KOVA_PID")
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(cat "$WORK/bus")


status=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; status=1; fi
}
geometry() { [ -n "$1" ] && timeout 10 xwininfo -id "$1" | sed -n 's/^ *-geometry \(.*\)$/\1/p'; }
window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }

wait_for 20 sh -c "xdotool search --onlyvisible --name '^KOVA\$' && xdotool search --onlyvisible --name '^KOVA workspace\$'"
strip=$(window KOVA)
board=$(window "KOVA workspace")
check "strip and workspace are mapped" test -n "$strip" -a -n "$board"
if [ -n "$strip" ] && [ -n "$board" ]; then
  # Docked right on the monitor under the pointer: 2560 - 270 = 2290; the board spans from
  # the monitor's left edge to 2 pixels into the strip: 2290 + 2 - 1280 = 1012.
  check "strip against the right edge of the pointer's monitor" \
    wait_for 10 sh -c "xwininfo -id $strip | grep -q -- '-geometry 270x800-0+0\|-geometry 270x800+2290+0'"
  check "workspace beside the strip up to the monitor's far edge" \
    wait_for 10 sh -c "xwininfo -id $board | grep -q -- '-geometry 1012x800+1280+0'"
  echo "# strip $(geometry "$strip"), workspace $(geometry "$board")"
  for w in "$strip" "$board"; do
    check "window $w kept above" wait_for 5 sh -c "xprop -id $w _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
    check "window $w on every desktop" sh -c "xprop -id $w _NET_WM_DESKTOP | grep -q 4294967295"
    # (tiling window managers float utility windows instead of tiling them)
    check "window $w is a utility window" sh -c "xprop -id $w _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_UTILITY"
  done
  check "dock side persisted" wait_for 5 grep -qx right "$WORK/home/.local/share/KOVA/dock_edge"
  # With two monitors the summon zone may be wanted: its page is loaded.
  check "the summon zone's page loads beside a second monitor" \
    wait_for 20 grep -q '^\[kova\] page edge-zone bridge ready$' "$WORK/stderr"
  sleep 3  # a few health checks (one per second of polling)
  check "no health repair on a healthy pair" sh -c "! grep -q 'HEALTH' '$WORK/stdout'"

  # The tray summons the pair to the pointer's monitor, still docked right.
  xdotool mousemove 600 400
  check "tray item KOVAを呼び出す clicked" tray_click "$KOVA_PID" 'KOVAを呼び出す'
  check "strip summoned to the right edge of the first monitor" \
    wait_for 10 sh -c "xwininfo -id $strip | grep -q -- '-geometry 270x800+1010+0'"
  check "workspace summoned beside it" \
    wait_for 10 sh -c "xwininfo -id $board | grep -q -- '-geometry 1012x800+0+0'"
  check "expand-here keeps the side" \
    wait_for 5 grep -q 'event expand-here {"left":false}' "$WORK/stderr"
  echo "# strip $(geometry "$strip"), workspace $(geometry "$board")"
fi
if [ $status -ne 0 ]; then
  echo "--- stdout"; tail -20 "$WORK/stdout"
  echo "--- stderr"; tail -20 "$WORK/stderr"
fi
echo "placement-desktop: $([ $status -eq 0 ] && echo ok || echo FAILED)"
exit $status
