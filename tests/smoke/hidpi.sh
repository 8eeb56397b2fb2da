#!/usr/bin/env bash
# The desktop app on a display GDK scales by two (GDK_SCALE=2) under Xvfb and openbox: the
# strip is twice as many device pixels wide as its 270 points; the opened board's panel is
# drawn at the same scale (480 points: 960 device pixels, with its board background from edge
# to edge), not laid out at twice the window's size and drawn at half; and a board card dragged
# past the board's edge into the strip moves to sticky/, so the pages and the windows agree on
# where a point is.
# SMOKE_SHOTS=DIR keeps screenshots of each step there.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
smoke_setup hidpi Xvfb xdotool xwininfo dbus-run-session openbox import convert

S=2
notes=$WORK/kova/home/Documents/KOVA
mkdir -p "$notes/workspace"
printf -- '---\nid: n_board\ncolor: post-blue\nx: 60\ny: 200\ntilt: 0\ncheckbox: false\ndone: false\n---\nFrom the board\n' \
  >"$notes/workspace/n_board.md"
APP_ENV="GDK_SCALE=$S" start_app_with_note hidpi n_top 6 4 'From the strip'
shot 0-start

strip=$(window_id KOVA sticky)
eval "$(xdotool getwindowgeometry --shell "$strip")"
SX=$X SW=$WIDTH
board=$(window_id 'KOVA workspace' workspace)
eval "$(xdotool getwindowgeometry --shell "$board")"
BX=$X BY=$Y BW=$WIDTH BH=$HEIGHT

CASE=strip
if [ "$SW" = $((270 * S)) ]; then
  echo "ok - $CASE: the strip is $SW device pixels wide"
  passed=$((passed + 1))
else
  fail "the strip is $SW device pixels wide, not $((270 * S))"
fi

# Open the board: its expand button sits 52 points from its strip-side edge, half-way down.
CASE=board
device_move "$((BX + BW - 70 * S))" "$((BY + BH / 2))" "$((BX + BW - 60 * S))" "$((BY + BH / 2))" \
  "$((BX + BW - 52 * S))" "$((BY + BH / 2 + 1))"
sleep 0.6
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 1.5
shot 1-board-open
# Near the panel's far edge (480 points in) and past it, low on the screen where no card is.
inside_x=$((BX + BW - 470 * S))
outside_x=$((BX + BW - 500 * S))
band_y=$((BY + BH - 40 * S))
if ((inside_x > BX)) && ! blank "$inside_x" "$band_y" 8 8; then
  echo "ok - $CASE: the panel's board reaches 480 points in"
  passed=$((passed + 1))
else
  fail "nothing is drawn 470 points from the board's edge (the page is laid out at another scale)"
fi
if ((outside_x <= BX)) || blank "$outside_x" "$band_y" 8 8; then
  echo "ok - $CASE: and no further"
  passed=$((passed + 1))
else
  fail "the board is drawn 500 points from its edge: the panel is wider than 480 points"
fi

# The board's card (60, 200 on the board, which sits 24 points in and 68 down) into the strip.
CASE=board-to-strip
card_x=$((BX + BW - 480 * S + (24 + 60 + 118) * S))
card_y=$((BY + (68 + 200 + 30) * S))
device_move "$((card_x - 12))" "$((card_y - 6))" "$((card_x - 4))" "$((card_y - 2))" "$card_x" "$card_y"
sleep 0.6
xdotool mousedown 1
tx=$((SX + 80 * S)) ty=$((card_y + 20))
for ((i = 1; i <= 30; i++)); do
  xdotool mousemove "$((card_x + (tx - card_x) * i / 30))" "$((card_y + (ty - card_y) * i / 30))"
  sleep 0.03
done
sleep 0.3
shot 2-held
xdotool mouseup 1
if wait_for 10 test -e "$notes/sticky/n_board.md" && ! test -e "$notes/workspace/n_board.md"; then
  echo "ok - $CASE: a board card dropped in the strip moves to sticky/"
  passed=$((passed + 1))
else
  fail "n_board.md did not move to sticky/ (workspace: $(ls "$notes/workspace"))"
  grep '^\[kova\]' "$dir/stderr.log" | tail -n 20 | sed 's/^/    /'
fi
shot 3-board-to-strip

kill -TERM "$KOVA_PID"
echo "$passed passed, $failed failed"
((failed == 0))
