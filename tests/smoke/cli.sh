#!/usr/bin/env bash
# The command line, in the real app: --help, --version and a bad option need no display; with
# KOVA running under Xvfb and openbox, a second `kova --new-note` hands the request to it over
# the session bus (the create popup opens there) and exits 0, and `kova --quit` quits it with a
# change made just before on disk. A first start with --new-note opens the popup as soon as the
# board's page is ready.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
smoke_setup cli Xvfb xdotool xwininfo dbus-run-session openbox

ok() {
  echo "ok - $CASE: $*"
  passed=$((passed + 1))
}

# No display, no bus.
out=$(env -i PATH="$PATH" "$KOVA_BIN" --help 2>&1)
code=$?
if [ "$code" = 0 ] && grep -q -- '--new-note' <<<"$out" && grep -q -- '--quit' <<<"$out"; then
  ok "--help lists the options without a display"
else
  fail "--help: exit $code, output: $out"
fi
out=$(env -i PATH="$PATH" "$KOVA_BIN" --version 2>&1)
code=$?
if [ "$code" = 0 ] && [[ "$out" =~ ^KOVA\ [0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  ok "--version prints '$out' without a display"
else
  fail "--version: exit $code, output: $out"
fi
out=$(env -i PATH="$PATH" "$KOVA_BIN" --bogus 2>&1)
code=$?
if [ "$code" = 2 ] && grep -q "unknown option '--bogus'" <<<"$out"; then
  ok "an unknown option is refused with exit code 2"
else
  fail "--bogus: exit $code, output: $out"
fi

start_app_with_note cli n_c 6 300 'CLI test'

# A second start, in the same session: the same HOME, display and session bus.
second() {
  timeout 20 env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$dir/home" XDG_RUNTIME_DIR="$dir" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" NO_AT_BRIDGE=1 "$KOVA_BIN" "$@" \
    >>"$WORK/second.log" 2>&1
}

CASE="cli --new-note"
second --new-note
code=$?
if [ "$code" = 0 ]; then ok "the second process exits 0"; else fail "the second process exited $code"; fi
if wait_for 10 grep -q '^\[kova\] event open-create-note-popup ' "$dir/stderr.log"; then
  ok "the running KOVA opens the create popup"
else
  fail "no create popup in the running KOVA"
  tail -n 20 "$dir/stderr.log"
fi
sleep 1
# SMOKE_SHOT=file keeps a screenshot of the popup.
[ -n "${SMOKE_SHOT:-}" ] && import -window root "$SMOKE_SHOT" 2>/dev/null
count=$(pgrep -c -f "^$KOVA_BIN\$")
if [ "$count" = 1 ]; then ok "one KOVA runs"; else fail "$count KOVA processes run"; fi
# Escape closes the popup without creating anything.
xdotool key Escape
sleep 0.5

CASE="cli --quit"
# A change that waits for the strip's save timer (the tidy button drops the cards' positions).
id=$(window_id KOVA sticky)
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove "$((X + 75))" "$((Y + 105))"
sleep 0.3
xdotool click 1
second --quit
code=$?
if [ "$code" = 0 ]; then ok "the second process exits 0"; else fail "the second process exited $code"; fi
code=124
deadline=$((SECONDS + 10))
while kill -0 "$WRAPPER" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
if ! kill -0 "$WRAPPER" 2>/dev/null; then
  wait "$WRAPPER"
  code=$?
fi
if [ "$code" = 0 ]; then ok "KOVA quits with exit code 0"; else fail "KOVA's exit code is $code (124: still running)"; fi
if ! grep -q '^x: ' "$file" && grep -q '^CLI test$' "$file"; then
  ok "the change made just before the quit is on disk"
else
  fail "the change did not reach the file:"
  sed 's/^/    /' "$file"
fi
if grep -q '^\[kova\] command line: quit$' "$dir/stderr.log"; then
  ok "the quit came from the command line"
else
  fail "no command-line quit in the log"
fi
out=$(env -i PATH="$PATH" HOME="$dir/home" dbus-run-session -- "$KOVA_BIN" --quit 2>&1)
code=$?
if [ "$code" = 0 ] && grep -q 'not running' <<<"$out"; then
  ok "--quit with no KOVA running says so"
else
  fail "--quit with nothing running: exit $code, output: $out"
fi

CASE="cli first start --new-note"
env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$dir/home" XDG_RUNTIME_DIR="$dir" KOVA_DEBUG_EVENTS=1 \
  NO_AT_BRIDGE=1 dbus-run-session -- "$KOVA_BIN" --new-note >"$WORK/first.log" 2>&1 &
PIDS+=("$!")
if wait_for 30 grep -q '^\[kova\] event open-create-note-popup ' "$WORK/first.log"; then
  ok "the popup opens once the board's page is ready"
else
  fail "no create popup after a first start with --new-note"
  tail -n 20 "$WORK/first.log"
fi
pkill -TERM -f "^$KOVA_BIN --new-note\$"

echo "$passed passed, $failed failed"
((failed == 0))
