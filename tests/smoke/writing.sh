#!/usr/bin/env bash
# Writing notes in the real app, as a person does: under Xvfb with openbox, Ctrl+Alt+N pressed as
# real keys opens the popup, the text is typed as real keys and Ctrl+Enter saves it; the new
# note's file is in sticky/ and the card is on the strip. Then a double click on the card at the
# top of the strip opens it for editing, more text is typed and Ctrl+Enter saves it into its file.
# (One note is there from the start, so the first-run welcome stays away.) Last, cards are dragged
# with the mouse: one towards the screen edge (to the archive), one out over the board.
# SMOKE_SHOTS=DIR keeps screenshots of each step there.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
smoke_setup writing Xvfb xdotool xwininfo dbus-run-session openbox import convert

start_app_with_note writing n_top 6 4 'At the top'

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

# The strip is docked right; the note placed at the top of its list is under this point.
id=$(window_id KOVA sticky)
eval "$(xdotool getwindowgeometry --shell "$id")"
# The popup stood in the closed board's see-through part beside the strip; once it has gone,
# nothing of it may be left on screen there.
if wait_for 5 blank $((X - 340)) 20 300 360; then
  echo "ok - $CASE: nothing of the closed popup is left on screen"
  passed=$((passed + 1))
else
  fail "the closed popup is still on screen beside the strip"
  shot 2-popup-left
fi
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
    sed 's/^/    /' "$file"
  fi
else
  fail "the double click at $card_x,$card_y did not open the edit popup"
fi
shot 4-edited
sleep 0.5

# drag X Y DX STEPS: presses at X,Y and moves DX pixels sideways in STEPS moves, then lets go.
drag() {
  local x=$1 y=$2 dx=$3 steps=$4 i
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown 1
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove "$((x + dx * i / steps))" "$y"
    sleep 0.03
  done
  sleep 0.2
  xdotool mouseup 1
}

# The note written with the keys sits below the top one; dragged towards the screen edge it
# goes to the archive.
if [ -n "${created:-}" ]; then
  drag "$((X + 40))" "$((Y + 245))" 140 14
  name=$(basename "$created")
  if wait_for 10 test -e "$dir/home/Documents/KOVA/archive/$name" && ! test -e "$created"; then
    echo "ok - $CASE: a card dropped towards the screen edge moves to the archive"
    passed=$((passed + 1))
  else
    fail "the dragged card's file is not in archive/ (sticky: $(ls "$dir/home/Documents/KOVA/sticky"))"
  fi
fi
shot 5-ejected

# The top note dragged out over the board is handed to it: its file moves to workspace/.
drag "$card_x" "$card_y" -500 25
if wait_for 10 test -e "$dir/home/Documents/KOVA/workspace/n_top.md" && ! test -e "$file"; then
  echo "ok - $CASE: a card dropped on the board moves to workspace/"
  passed=$((passed + 1))
else
  fail "n_top.md did not move to workspace/ (sticky: $(ls "$dir/home/Documents/KOVA/sticky"))"
fi
shot 6-handed-over

kill -TERM "$KOVA_PID"
echo "$passed passed, $failed failed"
((failed == 0))
