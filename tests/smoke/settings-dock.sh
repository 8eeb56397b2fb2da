#!/usr/bin/env bash
# The settings panel moves the real windows: on a private Xvfb (one 1280x800 monitor) under
# openbox, a click on the strip's gear opens the panel, "Left" docks the pair against the left
# edge and "Right" brings it back; the side is persisted each time. The clicks land where the
# panel draws those buttons in a 270x800 strip in English (the panel is anchored 44 px above the
# strip's bottom and fills up to 110 px of the height, so its rows sit at the same place at any
# screen height). Skips (exit 0) only when Xvfb is missing.
#
# Env: KOVA_BIN (default build/kova).
set -uo pipefail
cd "$(dirname "$0")/../.."
KOVA_BIN=$(realpath "${KOVA_BIN:-build/kova}")

if ! command -v Xvfb >/dev/null; then
  echo "SKIP settings-dock: Xvfb is not installed"
  exit 0
fi
for tool in xdotool xwininfo xprop openbox dbus-run-session; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL settings-dock: $tool is missing (scripts/setup.sh installs it)"
    exit 1
  fi
done
if [ ! -x "$KOVA_BIN" ]; then
  echo "FAIL settings-dock: $KOVA_BIN is not built"
  exit 1
fi

WORK=$(mktemp -d /tmp/kova-settings-smoke.XXXXXX)
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash

start_xvfb dock -noreset -screen 0 1280x800x24 >/dev/null ||
  { echo "FAIL settings-dock: could not start Xvfb on a free display"; exit 1; }
start_openbox

# A note already there: no first-run picker over the strip.
mkdir -p "$WORK/k/home/Documents/KOVA/sticky"
printf -- '---\nid: n_1\ncolor: p-yellow\n---\nHello\n' >"$WORK/k/home/Documents/KOVA/sticky/n_1.md"
START_ENV="LANG=C.UTF-8" start_kova "$WORK/k" || { echo "FAIL settings-dock: kova did not start"; exit 1; }

status=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; status=1; fi
}
# WIDTHxHEIGHT+X+Y from the absolute position (the -geometry line counts from the far edge
# for a window against the right edge)
geometry() {
  [ -n "$1" ] && timeout 10 xwininfo -id "$1" | awk -F: '/Absolute upper-left X/{x=$2} /Absolute upper-left Y/{y=$2}
    /^ *Width/{w=$2} /^ *Height/{h=$2} END{gsub(/ /,"",x); gsub(/ /,"",y); gsub(/ /,"",w); gsub(/ /,"",h); print w "x" h "+" x "+" y}'
}
at() { [ "$(geometry "$1")" = "$2" ]; }
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

wait_for 20 sh -c "xdotool search --onlyvisible --name '^KOVA\$' && xdotool search --onlyvisible --name '^KOVA workspace\$'"
strip=$(window_id KOVA sticky)
board=$(window_id "KOVA workspace" workspace)
[ -n "$strip" ] || strip=$(xdotool search --onlyvisible --name '^KOVA$' | head -1)
[ -n "$board" ] || board=$(xdotool search --onlyvisible --name '^KOVA workspace$' | head -1)
check "strip and workspace are mapped" test -n "$strip" -a -n "$board"
if [ -n "$strip" ] && [ -n "$board" ]; then
  check "strip docked right" wait_for 10 at "$strip" "270x800+1010+0"
  sleep 2 # the page has drawn its toolbar
  click_in "$strip" 201 53 # the gear, docked right
  sleep 1
  click_in "$strip" 81 469 # "Left"
  check "strip moved against the left edge" wait_for 10 at "$strip" "270x800+0+0"
  check "workspace beside it, up to the right edge" wait_for 10 at "$board" "1012x800+268+0"
  check "left side persisted" wait_for 5 grep -qx left "$WORK/k/home/.local/share/KOVA/dock_edge"
  echo "# strip $(geometry "$strip"), workspace $(geometry "$board")"
  click_in "$strip" 189 469 # "Right", the panel still open
  check "strip back against the right edge" wait_for 10 at "$strip" "270x800+1010+0"
  check "workspace beside it, from the left edge" wait_for 10 at "$board" "1012x800+0+0"
  check "right side persisted" wait_for 5 grep -qx right "$WORK/k/home/.local/share/KOVA/dock_edge"
  check "both pages heard the side" wait_for 5 grep -q 'delivered workspace dock-edge-changed' "$WORK/k/stderr.log"
  echo "# strip $(geometry "$strip"), workspace $(geometry "$board")"
fi
if [ $status -ne 0 ]; then
  echo "--- stdout"; tail -20 "$WORK/k/stdout.log"
  echo "--- stderr"; tail -30 "$WORK/k/stderr.log"
fi
echo "settings-dock: $([ $status -eq 0 ] && echo ok || echo FAILED)"
exit $status
