#!/usr/bin/env bash
# Idle CPU of the desktop app against a baseline sticky-notes program (Debian's xpad), both
# measured in this run under the same Xvfb + openbox + private session bus:
#
#   each app is started with a fresh HOME (kova: a handful of notes in Documents/KOVA/sticky,
#   strip expanded), left SETTLE seconds, then utime+stime (/proc/<pid>/stat) of the app and
#   every descendant (kova: its WebKit web and network processes) is read before and after a
#   WINDOW-second window; CPU % is of one core.
#
# Aim: kova idles under 0.5 % of one core, all its processes together.
# The default 30 s settle measures the steady state: for about half a minute after its pages
# load, the web process still collects their start-up garbage and hands the freed memory back
# to the system (about 0.1 % of a core more when measured from 10 s).
# Env: KOVA_BIN (default: the newest build*/kova), SETTLE (default 30), WINDOW (default 60).
# Installs xpad when missing (it is a benchmark baseline, not a dependency of KOVA).
set -uo pipefail
cd "$(dirname "$0")/.."
if [ -z "${KOVA_BIN:-}" ]; then
  KOVA_BIN=$(ls -t build*/kova 2>/dev/null | head -n1)
fi
KOVA_BIN=$(realpath "${KOVA_BIN:-build/kova}")
SETTLE=${SETTLE:-30}
WINDOW=${WINDOW:-60}

if [ ! -x "$KOVA_BIN" ]; then
  echo "idle-cpu: $KOVA_BIN is not built (bash scripts/build.sh)" >&2
  exit 1
fi
# shellcheck source=bench/lib.bash
source bench/lib.bash
bench_prepare idle-cpu

start_desktop idle-cpu || exit 1

HZ=$(getconf CLK_TCK)

# "pid ticks name" for each pid given; ticks = utime + stime. The name field may hold spaces,
# so the fields are counted from its closing parenthesis.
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

notes_home() {
  local home=$1 i
  mkdir -p "$home/Documents/KOVA/sticky"
  local colors=(yellow pink blue green purple)
  for i in 1 2 3 4 5; do
    cat >"$home/Documents/KOVA/sticky/note-$i.md" <<EOF
---
id: idle-note-$i
color: ${colors[$((i - 1))]}
tilt: 0
checkbox: $([ $((i % 2)) -eq 0 ] && echo true || echo false)
done: false
created: 2026-01-0${i}T09:00:00.000Z
updated: 2026-01-0${i}T09:00:00.000Z
---
Note $i: a few words to lay out, with a second line
and some more text.
EOF
  done
}

# measure NAME WINDOW_ARGS... -- COMMAND...: prints per-process lines and a "total" line.
measure() {
  local name=$1
  shift
  local home
  home=$(mktemp -d "$WORK/$name.XXXX")
  [ "$name" = kova ] && notes_home "$home"
  launch_app "$name" "$home" "$WORK/$name.log" "$@" || return 1
  sleep "$SETTLE"
  local pid
  pid=$(cat "$home/pid")
  local pids
  mapfile -t pids < <(tree_pids "$pid")
  cpu_ticks "${pids[@]}" >"$WORK/$name.before"
  sleep "$WINDOW"
  cpu_ticks "${pids[@]}" >"$WORK/$name.after"
  stop_app "$pid" "$APP_WRAPPER"
  # Processes present at both reads; one that ended in between drops out of both.
  awk -v hz="$HZ" -v secs="$WINDOW" -v app="$name" '
    NR == FNR { before[$1] = $2; next }
    ($1 in before) {
      d = $2 - before[$1]; total += d
      printf "%-5s %7d %-24s %6.2f %%\n", app, $1, $3, 100 * d / hz / secs
    }
    END { printf "%-5s %7s %-24s %6.2f %%\n", app, "", "total", 100 * total / hz / secs }
  ' "$WORK/$name.before" "$WORK/$name.after"
}

echo "idle CPU over ${WINDOW} s after ${SETTLE} s settle (% of one core; $(nproc) cores)"
measure xpad --class '^xpad$' -- xpad || exit 1
measure kova --name '^KOVA$' -- "$KOVA_BIN" || exit 1
