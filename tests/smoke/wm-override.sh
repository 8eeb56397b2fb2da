#!/usr/bin/env bash
# KOVA under a window manager that places windows itself and ignores the positions asked for
# (tests/smoke/tools/mover-wm.py, as some compositors do): the health check repairs the strip
# a few times, then says once on standard error that it stops, and the repair lines stop
# instead of going on every second; KOVA keeps running. Takes about 25 s.
#
# Env: KOVA_BIN (default build/kova), SMOKE_KEEP=1 keeps the logs.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
smoke_setup wm-override Xvfb xprop python3 dbus-run-session
if ! /usr/bin/python3 -c 'import Xlib' 2>/dev/null; then
  echo "wm-override smoke: python3-xlib is missing (scripts/setup.sh installs it)"
  exit 1
fi

start_xvfb wm-override -screen 0 1600x900x24 || exit 1
/usr/bin/python3 tests/smoke/tools/mover-wm.py "$WORK/wm.ready" >"$WORK/wm.log" 2>&1 &
PIDS+=($!)
wait_for 10 test -s "$WORK/wm.ready" || { echo "not ok - the window manager did not start"; cat "$WORK/wm.log"; exit 1; }

dir=$WORK/kova
START_ENV="LANG=en_US.UTF-8" start_kova "$dir" || { echo "kova did not start"; exit 1; }
PIDS+=("$KOVA_PID")

recovers() { grep -c -- '→ recover' "$dir/stdout.log"; }
backoff_line='^\[kova\] the window manager keeps overriding '

CASE="back-off"
# Three repairs a second apart, then the back-off line (the strip's and maybe the board's).
if wait_for 30 grep -q "$backoff_line" "$dir/stderr.log"; then
  echo "ok - $CASE: the health check stops repairing ($(grep -c "$backoff_line" "$dir/stderr.log") kind(s))"
  passed=$((passed + 1))
else
  fail "no back-off within 30 s ($(recovers) repair lines)"
fi
if repairs_come_to_an_end "$dir/stdout.log" && [ "$REPAIRS" -le 12 ]; then
  echo "ok - $CASE: repairs stopped at $REPAIRS lines"
  passed=$((passed + 1))
else
  fail "repairs go on: $REPAIRS lines and counting"
fi
if [ "$(grep -c "$backoff_line" "$dir/stderr.log")" -le 4 ]; then
  passed=$((passed + 1))
else
  fail "the back-off was announced more than once per kind"
fi
if kill -0 "$KOVA_PID" 2>/dev/null; then
  passed=$((passed + 1))
else
  fail "kova is no longer running"
fi

if ((failed)); then
  echo "--- stdout"; tail -n 20 "$dir/stdout.log"; echo "--- stderr"; tail -n 20 "$dir/stderr.log"
  echo "wm-override smoke: $failed failed, $passed passed"
  exit 1
fi
echo "wm-override smoke: ok ($passed checks)"
