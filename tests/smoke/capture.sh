#!/usr/bin/env bash
# The capture buttons in the real app: under Xvfb with openbox, in a plain start, a click on
# the strip's calendar button writes KOVA.ics with the dated note in it; then the camera button
# opens the file chooser, a generated photo of three paper notes is picked by typing its path,
# and the review sheet's "作成" creates three notes in sticky/.
# SMOKE_SHOTS=DIR keeps screenshots of each step there.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
smoke_setup capture Xvfb xdotool xwininfo dbus-run-session openbox convert

start_desktop capture || exit 1
dir=$WORK/kova
notes=$dir/home/Documents/KOVA
mkdir -p "$notes/sticky"
printf -- '---\nid: n_dated\ncolor: p-yellow\ntilt: 0\ncheckbox: false\ndone: false\ndue: 2026-05-05\n---\nDentist, 10:00\n' \
  >"$notes/sticky/n_dated.md"
START_ENV="LANG=en_US.UTF-8" start_kova "$dir" || { echo "kova did not start"; exit 1; }
if ! wait_for 30 grep -q '^\[kova\] page sticky bridge ready$' "$dir/stderr.log"; then
  fail "the strip did not finish loading"
  tail -n 20 "$dir/stderr.log"
  exit 1
fi
sleep 1

# The toolbar sits 56 px from the strip's right edge: settings, calendar, camera, "+".
id=$(window_id KOVA sticky)
eval "$(xdotool getwindowgeometry --shell "$id")"
bar_y=$((Y + 53))
xdotool mousemove $((X + WIDTH - 101)) "$bar_y" click 1
if wait_for 10 grep -q 'UID:n_dated@kova' "$notes/KOVA.ics"; then
  echo "ok - $CASE: the calendar button wrote KOVA.ics"
  passed=$((passed + 1))
else
  fail "no KOVA.ics with the dated note"
fi
shot 1-exported

tests/ocr/make-photo.sh "$WORK/three.jpg" three
xdotool mousemove $((X + WIDTH - 133)) "$bar_y" click 1
if wait_for 10 xdotool search --name 'Select File' >/dev/null; then
  sleep 1
  xdotool key ctrl+l
  sleep 0.3
  xdotool type --delay 20 "$WORK/three.jpg"
  sleep 1
  xdotool key Return
  sleep 1
  # The location entry's completion may take the first Return; the dialog's "Open" button then.
  if chooser=$(xdotool search --name 'Select File' | head -n1) && [ -n "$chooser" ]; then
    eval "$(xdotool getwindowgeometry --shell "$chooser" | sed 's/^/C_/')"
    xdotool mousemove $((C_X + C_WIDTH - 50)) $((C_Y + C_HEIGHT - 28)) click 1
  fi
  if wait_for 240 grep -q '^\[kova-ocr\] recognized' "$dir/stderr.log"; then
    echo "ok - $CASE: the photo reached the recogniser"
    passed=$((passed + 1))
    sleep 2
    shot 2-review
    # "作成" is the last button of the sheet, at its lower right.
    xdotool mousemove $((X + WIDTH - 30)) $((Y + HEIGHT - 28)) click 1
    if wait_for 10 sh -c "[ \$(ls '$notes/sticky/'*.md | wc -l) -eq 4 ]"; then
      echo "ok - $CASE: three notes were created from the photo"
      passed=$((passed + 1))
    else
      fail "the notes were not created (sticky: $(ls "$notes/sticky"))"
    fi
  else
    fail "the photo did not reach the recogniser"
    tail -n 10 "$dir/stderr.log"
  fi
else
  fail "no file chooser opened"
fi
shot 3-created

kill -TERM "$KOVA_PID"
echo "$passed passed, $failed failed"
((failed == 0))
