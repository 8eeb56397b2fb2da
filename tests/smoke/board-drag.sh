#!/usr/bin/env bash
# Dragging between the strip and the board in the real app, with real pointer events under Xvfb
# and openbox: a strip card dragged out over the board has its file moved to workspace/; then the
# board is opened and a board card dragged past its edge into the strip has its file moved to
# sticky/ (the strip moves it, the board lets go once that is done).
# SMOKE_SHOTS=DIR keeps screenshots of each step there.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
smoke_setup board-drag Xvfb xdotool xwininfo dbus-run-session openbox

# drag X Y TX TY STEPS: presses at X,Y, moves to TX,TY in STEPS moves, then lets go.
drag() {
  local x=$1 y=$2 tx=$3 ty=$4 steps=$5 i
  # the pointer arrives as a mouse moves it (a warp is no device motion), then rests
  device_move "$((x - 12))" "$((y - 6))" "$((x - 4))" "$((y - 2))" "$x" "$y"
  sleep 0.6
  xdotool mousedown 1
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove "$((x + (tx - x) * i / steps))" "$((y + (ty - y) * i / steps))"
    sleep 0.03
  done
  sleep 0.3
  shot "$CASE-held"
  xdotool mouseup 1
}

notes=$WORK/kova/home/Documents/KOVA
mkdir -p "$notes/workspace"
printf -- '---\nid: n_board\ncolor: post-blue\nx: 60\ny: 400\ntilt: 0\ncheckbox: false\ndone: false\n---\nFrom the board\n' \
  >"$notes/workspace/n_board.md"
start_app_with_note board-drag n_top 6 4 'From the strip'
shot 0-start

strip=$(window_id KOVA sticky)
eval "$(xdotool getwindowgeometry --shell "$strip")"
SX=$X SY=$Y SW=$WIDTH
board=$(window_id 'KOVA workspace' workspace)
eval "$(xdotool getwindowgeometry --shell "$board")"
BX=$X BY=$Y BW=$WIDTH BH=$HEIGHT

# The strip's card at the top, dragged out over the board.
CASE=strip-to-board
drag "$((SX + SW / 2))" "$((SY + 165))" "$((SX - 400))" "$((SY + 300))" 25
if wait_for 10 test -e "$notes/workspace/n_top.md" && ! test -e "$notes/sticky/n_top.md"; then
  echo "ok - $CASE: a strip card dropped on the board moves to workspace/"
  passed=$((passed + 1))
  # let go of beside the closed board: it lands wholly inside the board, not off its edge
  x=$(sed -n 's/^x: //p' "$notes/workspace/n_top.md")
  if [ -n "$x" ] && ((x >= 0)); then
    passed=$((passed + 1))
  else
    fail "the note landed off the board (x: $x)"
  fi
else
  fail "n_top.md did not move to workspace/ (sticky: $(ls "$notes/sticky"))"
fi
shot 1-strip-to-board

# Open the board (its expand button sits 36 px from its strip-side edge, half-way down) and
# drag the board's card past that edge into the strip.
CASE=board-to-strip
# (the window takes the click once the cursor polling has seen the pointer over the button)
device_move "$((BX + BW - 70))" "$((BY + BH / 2))" "$((BX + BW - 60))" "$((BY + BH / 2))" \
  "$((BX + BW - 51))" "$((BY + BH / 2 + 1))"
sleep 0.6
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 1.5
shot 2-board-open
# the panel is 480 px wide at the window's right; the board sits 24 px in and 68 px down
card_x=$((BX + BW - 480 + 24 + 60 + 118))
card_y=$((BY + 68 + 400 + 30))
drag "$card_x" "$card_y" "$((SX + 80))" "$((card_y + 20))" 30
if wait_for 10 test -e "$notes/sticky/n_board.md" && ! test -e "$notes/workspace/n_board.md"; then
  echo "ok - $CASE: a board card dropped past the edge moves to sticky/"
  passed=$((passed + 1))
  if grep -q '^color: post-blue$' "$notes/sticky/n_board.md"; then
    echo "ok - $CASE: it keeps its colour"
    passed=$((passed + 1))
  else
    fail "the moved note lost its colour"
  fi
else
  fail "n_board.md did not move to sticky/ (workspace: $(ls "$notes/workspace"))"
  grep '^\[kova\]' "$dir/stderr.log" | tail -n 20 | sed 's/^/    /'
fi
sleep 0.5
shot 3-board-to-strip
# both notes are still somewhere, once
for id in n_top n_board; do
  n=$(find "$notes" -name "$id.md" | wc -l)
  if [ "$n" = 1 ]; then
    passed=$((passed + 1))
  else
    fail "$id.md is in $n folders"
  fi
done

kill -TERM "$KOVA_PID"
echo "$passed passed, $failed failed"
((failed == 0))
