# Helpers shared by the desktop benchmarks. Source it after setting WORK (a temporary folder)
# and PIDS=(); it brings in the smoke tests' Xvfb and openbox helpers too.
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
