# Helpers shared by the desktop benchmarks; bench_prepare sets WORK (a temporary folder) and
# PIDS. It brings in the smoke tests' Xvfb and openbox helpers too.
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash

# require_xpad NAME: installs Debian's xpad, the benchmarks' baseline, when it is missing.
require_xpad() {
  command -v xpad >/dev/null && return 0
  echo "$1: installing the xpad baseline" >&2
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends xpad >/dev/null ||
    { echo "$1: cannot install xpad" >&2; return 1; }
}

# notes_home HOME: five strip notes in HOME's notes folder, so that KOVA starts as someone
# who uses it (the strip shows notes; no first-run picker).
notes_home() {
  local home=$1 i
  mkdir -p "$home/Documents/KOVA/sticky"
  local colors=(p-yellow post-red post-blue post-green ultra-yellow)
  for i in 1 2 3 4 5; do
    cat >"$home/Documents/KOVA/sticky/idle-note-$i.md" <<EOF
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

# tree_pids PID: the process and all its descendants, one pid a line.
tree_pids() {
  local pids=("$1") i=0 child
  while ((i < ${#pids[@]})); do
    for child in $(ps -o pid= --ppid "${pids[$i]}"); do pids+=("$child"); done
    i=$((i + 1))
  done
  printf '%s\n' "${pids[@]}"
}

# start_desktop NAME: Xvfb (1920x1080) and openbox for a benchmark run.
start_desktop() {
  start_xvfb "$1" >&2 || { echo "$1: Xvfb did not start" >&2; return 1; }
  start_openbox || { echo "$1: openbox did not start" >&2; return 1; }
  disown -a  # the clean-up kills them; no job notices
}

# bench_prepare NAME: installs the xpad baseline when missing, checks the desktop tools, and
# sets WORK (a temporary folder) and PIDS (killed, with WORK removed, on exit).
bench_prepare() {
  require_xpad "$1" || exit 1
  local tool
  for tool in Xvfb openbox xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "$1: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
  done
  WORK=$(mktemp -d "/tmp/kova-$1.XXXXXX")
  PIDS=()
  trap bench_cleanup EXIT
  trap 'exit 1' INT TERM
}
bench_cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}

# launch_app NAME HOME LOG WINDOW_ARGS... -- COMMAND...: starts COMMAND with a fresh HOME and
# session bus, output to LOG, and waits (30 s at most) until `xdotool search --onlyvisible
# WINDOW_ARGS` finds its window. Sets APP_WRAPPER (the bus wrapper); the app's own pid is
# written to HOME/pid.
launch_app() {
  local name=$1 home=$2 log=$3
  shift 3
  local search=()
  while [ "$1" != "--" ]; do search+=("$1"); shift; done
  shift
  env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" XDG_RUNTIME_DIR="$home" NO_AT_BRIDGE=1 \
    dbus-run-session -- sh -c 'echo $$ >"$1"; shift; exec "$@"' sh "$home/pid" "$@" \
    >"$log" 2>&1 &
  APP_WRAPPER=$!
  PIDS+=("$APP_WRAPPER")
  local deadline=$((SECONDS + 30))
  until xdotool search --onlyvisible "${search[@]}" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      echo "$name: no window" >&2
      kill -KILL "$APP_WRAPPER" 2>/dev/null
      return 1
    fi
    sleep 0.01
  done
}

# stop_app PID WRAPPER: asks the app to end, and kills what is left after 5 s.
stop_app() {
  kill -TERM "$1" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$2" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$2" "$1" 2>/dev/null
  wait "$2" 2>/dev/null
}
