#!/usr/bin/env bash
# Quitting loses nothing, in the real app: under Xvfb with openbox, a change that waits for the
# strip's save timer (the tidy button drops the cards' positions) is made with a real click, and
# SIGTERM follows 50 ms later. The change is on disk when kova has exited, and kova does not sit
# out the full wait for pages that have nothing to save.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
smoke_setup quit Xvfb xdotool xwininfo dbus-run-session openbox

start_app_with_note quit n_q 6 300 'Quit test'

# The tidy button is the second button of the sort bar, 90 px below the strip's top.
id=$(window_id KOVA sticky)
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove "$((X + 75))" "$((Y + 105))"
sleep 0.3
xdotool click 1
sleep 0.05
kill -TERM "$KOVA_PID"
start=$(date +%s%N)
code=124
deadline=$((SECONDS + 10))
while kill -0 "$WRAPPER" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.02; done
if ! kill -0 "$WRAPPER" 2>/dev/null; then
  wait "$WRAPPER"
  code=$?
fi
ms=$((($(date +%s%N) - start) / 1000000))

if [ "$code" = 0 ]; then
  echo "ok - $CASE: SIGTERM ends kova with exit code 0"
  passed=$((passed + 1))
else
  fail "after SIGTERM the exit code is $code (124: still running)"
fi
if ! grep -q '^x: ' "$file" && grep -q '^Quit test$' "$file"; then
  echo "ok - $CASE: the change made 50 ms before quitting is on disk"
  passed=$((passed + 1))
else
  fail "the change did not reach the file:"
  sed 's/^/    /' "$file"
fi
# Every page answers when its saves are done; none is waited out (that would take 2 s).
if ! grep -q 'no word from' "$dir/stderr.log"; then
  echo "ok - $CASE: every page answered the quit ($ms ms from the signal to the exit)"
  passed=$((passed + 1))
else
  fail "a page did not answer the quit: $(grep 'no word from' "$dir/stderr.log")"
fi

echo "$passed passed, $failed failed"
((failed == 0))
