#!/usr/bin/env bash
# Start-up time and memory of the desktop app against a baseline sticky-notes program
# (Debian's xpad), both measured in this run under the same Xvfb + openbox + session bus:
#
#   start  launch -> first window of the app mapped (kova: the strip "KOVA"), median of RUNS
#   ready  launch -> what the user waits for on screen: kova's strip has drawn its notes
#          (its "[kova] start notes-rendered" trace line, KOVA_TRACE_START=1), the bare
#          window's page has loaded ("bare webkit: page loaded"); xpad has none
#   PSS    sum of Pss (/proc/<pid>/smaps_rollup) over the app and all its child processes
#          (kova: its WebKit web and network processes), median of RUNS; USS and RSS beside it;
#          taken twice: SETTLE seconds after the app was ready ("early": the pages' start-up
#          garbage is still held) and SETTLED seconds after it ("settled": the web process has
#          collected that garbage and handed the memory back, about half a minute after the
#          pages load; what the app costs for the rest of the day)
#
# kova starts with five notes in its strip (bench/lib.bash notes_home), as someone who uses it.
#
# A third app, "bare" (bench/bare-webkit.c, built here), is a single WebKitGTK window with one
# line of text: what the toolkit alone costs, so that kova's figures can be read as the
# toolkit's floor plus kova's own share. Aims: kova's settled PSS at most 1.10x the bare
# window's, its ready time at most 1.10x the bare window's.
# Env: KOVA_BIN (default build/kova), RUNS (default 3), SETTLE (default 4), SETTLED (default 30).
# Installs xpad when missing (it is a benchmark baseline, not a dependency of KOVA).
set -uo pipefail
cd "$(dirname "$0")/.."
KOVA_BIN=$(realpath "${KOVA_BIN:-build/kova}")
RUNS=${RUNS:-3}
SETTLE=${SETTLE:-4}
SETTLED=${SETTLED:-30}

if [ ! -x "$KOVA_BIN" ]; then
  echo "footprint: $KOVA_BIN is not built (bash scripts/build.sh)" >&2
  exit 1
fi
# shellcheck source=bench/lib.bash
source bench/lib.bash
bench_prepare footprint

BARE_BIN=$WORK/bare-webkit
# shellcheck disable=SC2046
cc -O2 -o "$BARE_BIN" bench/bare-webkit.c $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0) ||
  { echo "footprint: cannot build bench/bare-webkit.c" >&2; exit 1; }

start_desktop footprint || exit 1

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# "PSS USS RSS" in kB of a process and all its descendants. PSS (the aim) shares each page
# among every process on the machine that maps it, so it also moves with what else runs;
# USS (pages only this tree has) and RSS bound it from below and above.
tree_memory_kb() {
  local pids p
  mapfile -t pids < <(tree_pids "$1")
  local files=()
  for p in "${pids[@]}"; do files+=("/proc/$p/smaps_rollup"); done
  awk '/^Pss:/ {pss += $2} /^Private_(Clean|Dirty):/ {uss += $2} /^Rss:/ {rss += $2}
       END {print pss + 0, uss + 0, rss + 0}' "${files[@]}" 2>/dev/null
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }

# The line that marks each app ready (none for xpad).
declare -A READY_LINE=([kova]='^\[kova\] start notes-rendered ' [bare]='^bare webkit: page loaded$')

# measure NAME WINDOW_ARGS... -- COMMAND...: prints "start_ms ready_ms pss_kb uss_kb rss_kb"
# early, then "pss_kb uss_kb rss_kb" settled, for one fresh start (ready_ms 0 when the app has
# no ready line).
measure() {
  local name=$1
  shift
  local home
  home=$(mktemp -d "$WORK/$name.XXXX")
  [ "$name" = kova ] && notes_home "$home"
  local log=$WORK/$name.log
  local t0
  t0=$(now_ms)
  launch_app "$name" "$home" "$log" "$@" || return 1
  local started=$(($(now_ms) - t0))
  local ready=0
  if [ -n "${READY_LINE[$name]:-}" ]; then
    local deadline=$((SECONDS + 30))
    until grep -qE "${READY_LINE[$name]}" "$log"; do
      if ((SECONDS >= deadline)); then
        echo "$name: never ready (no line matching ${READY_LINE[$name]})" >&2
        return 1
      fi
      sleep 0.01
    done
    ready=$(($(now_ms) - t0))
  fi
  sleep "$SETTLE"
  local pid
  pid=$(cat "$home/pid")
  local early settled
  early=$(tree_memory_kb "$pid")
  sleep $((SETTLED > SETTLE ? SETTLED - SETTLE : 0))
  settled=$(tree_memory_kb "$pid")
  stop_app "$pid" "$APP_WRAPPER"
  echo "$started $ready $early $settled"
}

declare -A START READY PSS USS RSS EPSS
# Runs take turns (xpad, bare, kova, then again), so a change in the machine's load meets all
# three alike.
for app in xpad bare kova; do : >"$WORK/$app.runs"; done
for run in $(seq "$RUNS"); do
  for app in xpad bare kova; do
    case $app in
      kova) out=$(measure kova --name '^KOVA$' -- env KOVA_TRACE_START=1 "$KOVA_BIN") || exit 1 ;;
      bare) out=$(measure bare --name '^bare webkit$' -- "$BARE_BIN") || exit 1 ;;
      xpad) out=$(measure xpad --class '^xpad$' -- xpad) || exit 1 ;;
    esac
    read -r start ready epss _ _ pss uss rss <<<"$out"
    echo "$app run $run: start $start ms, ready $ready ms, PSS early $((epss / 1024)) MiB, settled $((pss / 1024)) MiB, USS $((uss / 1024)) MiB, RSS $((rss / 1024)) MiB"
    echo "$out" >>"$WORK/$app.runs"
  done
done
for app in xpad bare kova; do
  START[$app]=$(cut -d' ' -f1 "$WORK/$app.runs" | median)
  READY[$app]=$(cut -d' ' -f2 "$WORK/$app.runs" | median)
  EPSS[$app]=$(cut -d' ' -f3 "$WORK/$app.runs" | median)
  PSS[$app]=$(cut -d' ' -f6 "$WORK/$app.runs" | median)
  USS[$app]=$(cut -d' ' -f7 "$WORK/$app.runs" | median)
  RSS[$app]=$(cut -d' ' -f8 "$WORK/$app.runs" | median)
done

echo
awk -v xs="${START[xpad]}" -v bs="${START[bare]}" -v ks="${START[kova]}" \
  -v br_="${READY[bare]}" -v kr_="${READY[kova]}" \
  -v xp="${PSS[xpad]}" -v bp="${PSS[bare]}" -v kp="${PSS[kova]}" \
  -v bep="${EPSS[bare]}" -v kep="${EPSS[kova]}" \
  -v xu="${USS[xpad]}" -v bu="${USS[bare]}" -v ku="${USS[kova]}" \
  -v xr="${RSS[xpad]}" -v br="${RSS[bare]}" -v kr="${RSS[kova]}" 'BEGIN {
  printf "%-6s %10s %10s %10s %10s %10s   (medians; memory settled)\n", "app", "start ms", "ready ms", "PSS MiB", "USS MiB", "RSS MiB"
  printf "%-6s %10d %10s %10.1f %10.1f %10.1f\n", "xpad", xs, "-", xp / 1024, xu / 1024, xr / 1024
  printf "%-6s %10d %10d %10.1f %10.1f %10.1f\n", "bare", bs, br_, bp / 1024, bu / 1024, br / 1024
  printf "%-6s %10d %10d %10.1f %10.1f %10.1f\n", "kova", ks, kr_, kp / 1024, ku / 1024, kr / 1024
  printf "ready ratio kova/bare: %.2f (aim <= 1.10): launch -> notes drawn against launch -> page loaded\n", kr_ / br_
  printf "PSS ratio   kova/bare: %.2f settled (aim <= 1.10), %.2f early (%.1f vs %.1f MiB); kova/xpad %.2f, bare/xpad %.2f\n", kp / bp, kep / bep, kep / 1024, bep / 1024, kp / xp, bp / xp
  printf "start ratio kova/xpad: %.2f; bare/xpad %.2f, kova/bare %.2f (first window mapped)\n", ks / xs, bs / xs, ks / bs
  printf "USS ratio   kova/xpad: %.2f, RSS %.2f\n", ku / xu, kr / xr
}'
