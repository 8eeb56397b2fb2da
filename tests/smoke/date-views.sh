#!/usr/bin/env bash
# The date views in the real app, as a person uses them: under Xvfb with openbox the workspace is
# opened with its arrow, the "Calendar" tab shows a board note dated today in today's cell (the
# second row of the calendar), and dragging that pill to the next day (the day before on a
# Saturday) rewrites the file's due and dueStart. Then the "Archive" tab shows an archived note
# whose restore button brings its file back to sticky/. Positions are those of the default
# layout on a 1920x1080 screen with the strip docked right and weeks starting on Sunday.
# SMOKE_SHOTS=DIR keeps screenshots of each step there.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
smoke_setup date-views Xvfb xdotool xwininfo dbus-run-session openbox

notes=$WORK/kova/home/Documents/KOVA
mkdir -p "$notes/workspace" "$notes/archive"
today=$(date +%F)
printf -- '---\nid: n_plan\ncolor: post-green\nx: 40\ny: 40\ntilt: 0\ncheckbox: false\ndone: false\ndue: %s\ndueStart: %s\n---\nBoard plan\n' \
  "$today" "$today" >"$notes/workspace/n_plan.md"
printf -- '---\nid: n_old\ncolor: post-blue\ntilt: 0\ncheckbox: false\ndone: false\nupdated: 2026-05-01T10:00:00Z\n---\nArchived idea\n' \
  >"$notes/archive/n_old.md"
# undated strip notes enough to overflow the tray above the month (it scrolls sideways)
mkdir -p "$notes/sticky"
for i in 1 2 3 4 5; do
  printf -- '---\nid: n_tray%s\ncolor: p-yellow\ntilt: 0\ncheckbox: false\ndone: false\n---\nWaiting for a day, number %s of five\n' \
    "$i" "$i" >"$notes/sticky/n_tray$i.md"
done
start_app_with_note date-views n_top 6 4 'At the top'

id=$(window_id KOVA sticky)
eval "$(xdotool getwindowgeometry --shell "$id")"
strip_x=$X

# click X Y: a pointer that arrives (as a mouse moves it: a warp is no device motion), rests and clicks (the window under it takes the click only
# once the cursor plan has seen it there)
click() {
  device_move "$(($1 - 8))" "$(($2 - 8))" "$(($1 - 3))" "$(($2 - 3))" "$1" "$2"
  sleep 0.6
  xdotool click 1
}

click "$((strip_x - 52))" 541 # the workspace's open arrow
sleep 1.2
click "$((strip_x - 367))" 83 # the "Calendar" tab
sleep 1.5
shot 1-calendar

# Today's cell: its weekday's column of the second row. The grid starts 32 px into the panel.
dow=$(date +%w)
cell_w=52
x=$((strip_x - 446 + dow * (cell_w + 6) + cell_w / 2))
y=466
if ((dow == 6)); then dx=-60 want=$(date -d yesterday +%F); else dx=60 want=$(date -d tomorrow +%F); fi
xdotool mousemove "$x" "$y"
sleep 0.4
xdotool mousedown 1
for i in 1 2 3 4 5 6 7 8; do
  xdotool mousemove "$((x + dx * i / 8))" "$((y + 20 * i / 8))"
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
if wait_for 10 grep -qx "due: $want" "$notes/workspace/n_plan.md" && grep -qx "dueStart: $want" "$notes/workspace/n_plan.md"; then
  echo "ok - $CASE: a pill dragged to the next day rewrites due and dueStart"
  passed=$((passed + 1))
else
  fail "n_plan.md does not carry $want after the drag"
  sed 's/^/    /' "$notes/workspace/n_plan.md"
fi
sleep 0.5
shot 2-dragged

# The strip's undated notes wait in the tray above the month as pills. The first is taken by the
# lower half of the pill, where the overflowing tray's overlay scrollbar used to lie and take the
# press, and dropped on the same day as the board's pill.
tray_x=$((strip_x - 300))
tray_y=166
device_move "$((tray_x - 8))" "$((tray_y - 4))" "$((tray_x - 3))" "$((tray_y - 1))" "$tray_x" "$tray_y"
sleep 0.6
xdotool mousedown 1
tx=$((x + dx))
for i in 1 2 3 4 5 6 7 8; do
  xdotool mousemove "$((tray_x + (tx - tray_x) * i / 8))" "$((tray_y + (y + 20 - tray_y) * i / 8))"
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
if wait_for 10 grep -qlx "due: $want" "$notes"/sticky/*.md; then
  echo "ok - $CASE: a pill taken from the tray by its lower half gets the day it is dropped on"
  passed=$((passed + 1))
else
  fail "no strip note carries $want after the drag from the tray"
fi
sleep 0.5
shot 2b-tray-dragged

click "$((strip_x - 314))" 83 # the "Archive" tab
sleep 1.5
shot 3-archive
click "$((strip_x - 239))" 248 # the first card's restore button
if wait_for 10 test -e "$notes/sticky/n_old.md" && ! test -e "$notes/archive/n_old.md"; then
  echo "ok - $CASE: restore brings the archived file back to sticky/"
  passed=$((passed + 1))
else
  fail "n_old.md was not restored (archive: $(ls "$notes/archive"))"
fi
shot 4-restored

kill -TERM "$KOVA_PID"
echo "$passed passed, $failed failed"
((failed == 0))
