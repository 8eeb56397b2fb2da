#!/usr/bin/env bash
# Writing notes in the real app, as a person does: under Xvfb with openbox, Ctrl+Alt+N pressed as
# real keys opens the popup, the text is typed as real keys and Ctrl+Enter saves it; the new
# note's file is in sticky/ and the card is on the strip. Then a double click on the card at the
# top of the strip opens it for editing, more text is typed and Ctrl+Enter saves it into its file.
# (One note is there from the start, so the first-run welcome stays away.)
# SMOKE_SHOTS=DIR keeps screenshots of each step there.
set -uo pipefail
cd "$(dirname "$0")/../.."
KOVA_BIN=${KOVA_BIN:-build/kova}
for tool in Xvfb xdotool xwininfo dbus-run-session openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "writing smoke: $tool is missing (scripts/setup.sh installs it)"
    exit 1
  fi
done
[ -x "$KOVA_BIN" ] || { echo "writing smoke: $KOVA_BIN is not built"; exit 1; }
KOVA_BIN=$(realpath "$KOVA_BIN")

WORK=$(mktemp -d /tmp/kova-writing.XXXXXX)
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  if [ "${SMOKE_KEEP:-}" = 1 ]; then echo "writing smoke: logs kept in $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash

passed=0
failed=0
CASE=writing
fail() {
  echo "not ok - $CASE: $*"
  failed=$((failed + 1))
}
shot() {
  [ -n "${SMOKE_SHOTS:-}" ] && command -v import >/dev/null || return 0
  mkdir -p "$SMOKE_SHOTS"
  import -window root "$SMOKE_SHOTS/$1.png" 2>/dev/null
}

# new_note_files: the note files of the strip, one a line
new_note_files() { ls "$dir/home/Documents/KOVA/sticky/"*.md 2>/dev/null; }

start_xvfb writing || exit 1
start_openbox || { echo "openbox did not start"; exit 1; }
dir=$WORK/kova
mkdir -p "$dir/home/Documents/KOVA/sticky"
file=$dir/home/Documents/KOVA/sticky/n_top.md
printf -- '---\nid: n_top\ncolor: p-yellow\nx: 6\ny: 4\ntilt: 0\ncheckbox: false\ndone: false\n---\nAt the top\n' >"$file"
START_ENV="LANG=en_US.UTF-8" start_kova "$dir" || { echo "kova did not start"; exit 1; }
if ! wait_for 30 grep -q '^\[kova\] page sticky bridge ready$' "$dir/stderr.log" ||
  ! wait_for 30 grep -q '^\[kova\] page workspace bridge ready$' "$dir/stderr.log"; then
  fail "the pages did not finish loading"
  tail -n 20 "$dir/stderr.log"
  exit 1
fi
sleep 1  # the panel settles

xdotool key ctrl+alt+n
if wait_for 10 grep -q '^\[kova\] delivered workspace open-create-note-popup' "$dir/stderr.log"; then
  echo "ok - $CASE: Ctrl+Alt+N asks the board for the popup"
  passed=$((passed + 1))
else
  fail "the board was not asked for the popup"
fi
sleep 0.5
xdotool type --delay 30 'Typed by real keys'
sleep 0.3
shot 1-create
xdotool key ctrl+Return
if wait_for 10 sh -c "grep -l 'Typed by real keys' '$dir/home/Documents/KOVA/sticky/'*.md"; then
  created=$(grep -l 'Typed by real keys' "$dir/home/Documents/KOVA/sticky/"*.md | head -n1)
  echo "ok - $CASE: Ctrl+Enter saved the note as $(basename "$created")"
  passed=$((passed + 1))
else
  fail "no note file holds the typed text"
  grep '^\[kova\]' "$dir/stderr.log" | tail -n 20 | sed 's/^/    /'
fi
sleep 0.5
shot 2-created

if true; then
  # The strip is docked right; the note placed at the top of its list is under this point.
  id=$(window_id KOVA sticky)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  card_x=$((X + WIDTH / 2))
  card_y=$((Y + 165))
  xdotool mousemove "$card_x" "$card_y" click --repeat 2 --delay 80 1
  if wait_for 10 grep -q '^\[kova\] delivered workspace open-edit-note-popup' "$dir/stderr.log"; then
    echo "ok - $CASE: a double click on the card opens it for editing"
    passed=$((passed + 1))
    sleep 0.5
    xdotool key End
    xdotool type --delay 30 ' and edited'
    sleep 0.3
    shot 3-edit
    xdotool key ctrl+Return
    if wait_for 10 grep -q 'At the top and edited' "$file"; then
      echo "ok - $CASE: the edit reached the same file"
      passed=$((passed + 1))
    else
      fail "the edit did not reach $(basename "$file")"
      cat "$file" | sed 's/^/    /'
    fi
  else
    fail "the double click at $card_x,$card_y did not open the edit popup"
  fi
  shot 4-edited
fi

kill -TERM "$KOVA_PID"
echo "$passed passed, $failed failed"
((failed == 0))
