#!/usr/bin/env bash
# Idle CPU of the desktop app against a baseline sticky-notes program (Debian's xpad), all
# measured in this run under the same Xvfb + openbox + private session bus:
#
#   each app is started with a fresh HOME (kova: a handful of notes in Documents/KOVA/sticky,
#   strip expanded), left SETTLE seconds, then utime+stime (/proc/<pid>/stat) of the app and
#   every descendant (kova: its WebKit web and network processes) is read before and after a
#   WINDOW-second window; CPU % is of one core.
#
# Cases (CASES, default all four, in this order):
#   xpad         the baseline, pointer still
#   kova         strip expanded, pointer still
#   kova-board   the board opened (a double click on its handle), pointer still elsewhere
#   kova-moving  strip expanded, the pointer going round in circles over another
#                application's window (an xpad note) all through the window, about 60
#                moves a second; its cursor plan runs are counted too (KOVA_TRACE_PLAN=1),
#                about none a second now that moves within the plan's region read only the
#                pointer
#
# Aim: kova, pointer still, at most 0.15 % of one core, all its processes together.
# The default 30 s settle measures the steady state: for about half a minute after its pages
# load, the web process still collects their start-up garbage and hands the freed memory back
# to the system (about 0.1 % of a core more when measured from 10 s).
# Env: KOVA_BIN (default: the newest build*/kova), SETTLE (default 30), WINDOW (default 60),
# CASES.
# Installs xpad when missing (it is a benchmark baseline, not a dependency of KOVA).
set -uo pipefail
cd "$(dirname "$0")/.."
if [ -z "${KOVA_BIN:-}" ]; then
  KOVA_BIN=$(ls -t build*/kova 2>/dev/null | head -n1)
fi
KOVA_BIN=$(realpath "${KOVA_BIN:-build/kova}")
SETTLE=${SETTLE:-30}
WINDOW=${WINDOW:-60}
CASES=${CASES:-xpad kova kova-board kova-moving}

if [ ! -x "$KOVA_BIN" ]; then
  echo "idle-cpu: $KOVA_BIN is not built (bash scripts/build.sh)" >&2
  exit 1
fi
# shellcheck source=bench/lib.bash
source bench/lib.bash
bench_prepare idle-cpu

start_desktop idle-cpu || exit 1

SCREEN_W=1920

HZ=$(getconf CLK_TCK)

# "pid ticks name" for each pid given; ticks = utime + stime, which count the process's ended
# threads too (WebKit's collector threads come and go). The name field may hold spaces, so the
# fields are counted from its closing parenthesis. One tick is 1/CLK_TCK s: over the default
# 60 s window, 0.017 % of a core; WINDOW=120 halves that.
cpu_ticks() {
  local p stat rest name
  for p in "$@"; do
    stat=$(cat "/proc/$p/stat" 2>/dev/null) || continue
    name=${stat#*(}
    name=${name%)*}
    rest=${stat##*) }
    # rest: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
    set -- $rest
    echo "$p $((${12} + ${13})) ${name// /_}"
  done
}

# pixel X Y: the screen's colour at (X, Y).
pixel() { import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null | tail -n 1 | awk '{print $3}'; }

# open_board: double-clicks the closed board's handle (the sliver beside the strip, which takes
# clicks once the pointer rests on it) and waits until the board covers the screen beside it,
# then moves the pointer away.
open_board() {
  local before x=$((SCREEN_W - 268 - 7)) _ t
  before=$(pixel $((x - 200)) 500)
  for _ in 1 2 3; do
    device_move $((x - 40)) 500 "$x" 500
    sleep 0.5
    xdotool click --repeat 2 --delay 80 1
    for t in $(seq 30); do
      if [ "$(pixel $((x - 200)) 500)" != "$before" ]; then
        device_move 600 700 400 900
        return 0
      fi
      sleep 0.1
    done
  done
  return 1
}

# circle_pointer X Y: moves the pointer round a 60-pixel circle about (X, Y), 36 moves a turn
# and about 60 moves a second, as a mouse does (XTest device motion, which wakes KOVA's
# polling; a warp would not), until killed.
circle_pointer() {
  exec /usr/bin/python3 - "$1" "$2" <<'PY'
import ctypes, math, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
dpy = ctypes.c_void_p(x11.XOpenDisplay(None))
cx, cy = int(sys.argv[1]), int(sys.argv[2])
i = 0
while True:
    a = i * math.pi / 18
    xtst.XTestFakeMotionEvent(dpy, -1, int(cx + 60 * math.cos(a)), int(cy + 60 * math.sin(a)), 0)
    x11.XFlush(dpy)
    i += 1
    time.sleep(0.016)
PY
}

# measure CASE: prints per-process lines and a "total" line for one case.
measure() {
  local case=$1 name=${1%%-*}
  local home log=$WORK/$1.log
  home=$(mktemp -d "$WORK/$case.XXXX")
  local mover=""
  case $case in
    xpad) launch_app xpad "$home" "$log" --class '^xpad$' -- xpad || return 1 ;;
    kova | kova-board)
      notes_home "$home"
      launch_app kova "$home" "$log" --name '^KOVA$' -- "$KOVA_BIN" || return 1
      xdotool mousemove 400 900
      if [ "$case" = kova-board ]; then
        sleep 3 # the board's page loads
        open_board || { echo "idle-cpu: the board did not open" >&2; return 1; }
      fi
      ;;
    kova-moving)
      # The other application's window, where the pointer goes round.
      local other=$WORK/other
      mkdir -p "$other"
      launch_app other "$other" /dev/null --class '^xpad$' -- xpad || return 1
      local geo
      geo=$(xdotool search --onlyvisible --class '^xpad$' getwindowgeometry --shell 2>/dev/null)
      local X=0 Y=0 WIDTH=200 HEIGHT=200
      eval "$(echo "$geo" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$' | head -n 4)"
      notes_home "$home"
      launch_app kova "$home" "$log" --name '^KOVA$' -- \
        env KOVA_TRACE_PLAN=1 "$KOVA_BIN" || return 1
      circle_pointer $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) &
      mover=$!
      PIDS+=("$mover")
      ;;
  esac
  sleep "$SETTLE"
  local pid
  pid=$(cat "$home/pid")
  local pids
  mapfile -t pids < <(tree_pids "$pid")
  local plans_before plans_after
  plans_before=$(grep -c '^\[kova\] cursor plan ' "$log")
  cpu_ticks "${pids[@]}" >"$WORK/$case.before"
  sleep "$WINDOW"
  cpu_ticks "${pids[@]}" >"$WORK/$case.after"
  plans_after=$(grep -c '^\[kova\] cursor plan ' "$log")
  [ -n "$mover" ] && { kill "$mover" 2>/dev/null; wait "$mover" 2>/dev/null; }
  stop_app "$pid" "$APP_WRAPPER"
  [ "$case" = kova-moving ] && stop_app "$(cat "$WORK/other/pid")" "${PIDS[-2]}"
  # Processes present at both reads; one that ended in between drops out of both.
  awk -v hz="$HZ" -v secs="$WINDOW" -v app="$case" '
    NR == FNR { before[$1] = $2; next }
    ($1 in before) {
      d = $2 - before[$1]; total += d
      printf "%-11s %7d %-24s %6.3f %%\n", app, $1, $3, 100 * d / hz / secs
    }
    END { printf "%-11s %7s %-24s %6.3f %%\n", app, "", "total", 100 * total / hz / secs }
  ' "$WORK/$case.before" "$WORK/$case.after"
  if [ "$case" = kova-moving ]; then
    awk -v n=$((plans_after - plans_before)) -v secs="$WINDOW" \
      'BEGIN { printf "%-11s cursor plan runs: %d in %d s (%.1f a second)\n", "kova-moving", n, secs, n / secs }'
  fi
}

echo "idle CPU over ${WINDOW} s after ${SETTLE} s settle (% of one core; $(nproc) cores)"
for c in $CASES; do
  measure "$c" || exit 1
done
