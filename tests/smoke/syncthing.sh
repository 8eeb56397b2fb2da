#!/usr/bin/env bash
# The notes folder shared by Syncthing between two machines: two homes, two KOVAs in the
# browser-hosted mode and two Syncthing instances that know only each other on 127.0.0.1 (no
# discovery, relays or NAT traversal; GUI and REST on 127.0.0.1 with a key made for the run).
# A note written on A is listed by B; an edit, a move between scopes, archive and trash follow;
# the same note edited on both at once leaves both versions as notes on both machines, in the
# same files; and the folder settles: nothing KOVA writes travels back and forth.
# The driver is tests/smoke/tools/syncthing-pair.mjs; this sets up and reports.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
smoke_setup syncthing syncthing node

[ -x "${KOVA_CHROMIUM:-/usr/bin/chromium}" ] || {
  echo "syncthing smoke: chromium is missing (scripts/setup.sh installs it)"
  exit 1
}

KOVA_BIN=$KOVA_BIN SMOKE_WORK=$WORK timeout --kill-after=5 240 \
  node tests/smoke/tools/syncthing-pair.mjs
code=$?
# Whatever the driver could not stop (it was killed) goes with the cleanup.
if [ -e "$WORK/syncthing.pids" ]; then
  while read -r pid; do
    grep -qa -- "--home=$WORK/" "/proc/$pid/cmdline" 2>/dev/null && PIDS+=("$pid")
  done <"$WORK/syncthing.pids"
fi
if [ "$code" != 0 ]; then
  [ "$code" = 124 ] && echo "not ok - syncthing: the run did not end within 240 s"
  for log in "$WORK"/syncthing-*.log; do
    [ -e "$log" ] || continue
    echo "--- last lines of $(basename "$log") ---"
    tail -n 15 "$log"
  done
fi
exit "$code"
