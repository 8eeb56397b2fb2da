#!/usr/bin/env bash
# KOVA on sway (headless wlroots backend, two outputs) with its layer-shell windows: the strip is
# a layer surface at the right edge of the first output at full height (read from a picture of
# the outputs), clicks pass through the board's transparent part and not through its panel, the
# pointer on the strip reaches the cursor plan (which only KOVA's own surfaces can tell on
# Wayland), the health check has nothing to repair, a click into the search field or the popup
# gives it the keyboard, and with the strip folded the pointer at the second output's edge
# brings up the summon zone, whose press summons the strip there. Skips (exit 0) only when sway
# cannot start here. About 35 s.
#
# Env: KOVA_BIN (default build/kova), SMOKE_KEEP=1 keeps the logs.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
# shellcheck source=tests/smoke/compositor.bash
source tests/smoke/compositor.bash
smoke_setup wayland-sway-layer convert xprop xhost setpriv dbus-run-session swaymsg grim wtype \
  wayland-scanner gcc

# The virtual pointer: a headless sway has no pointer device, and offers no pointer to its
# clients without one.
tools=tests/smoke/tools
if ! { wayland-scanner client-header "$tools/virtual-pointer.xml" "$WORK/virtual-pointer-client.h" &&
  wayland-scanner private-code "$tools/virtual-pointer.xml" "$WORK/virtual-pointer-protocol.c" &&
  gcc -O1 -I"$WORK" -o "$WORK/virtual-pointer" "$tools/virtual-pointer.c" \
    "$WORK/virtual-pointer-protocol.c" -lwayland-client; }; then
  echo "the virtual pointer did not build"
  exit 1
fi

compositor_or_skip start_sway
export WAYLAND_DISPLAY=$WAYLAND_SOCKET_PATH
# A second output, 1280 x 1024, to the right of the first (top edges aligned): the layout is
# 2880 x 1024. (GTK 3 places an output added while it runs at the origin, so it comes first.)
if ! { swaymsg create_output && swaymsg output HEADLESS-2 resolution 1280x1024 position 1600 0; } >/dev/null; then
  echo "sway did not add a second output"
  exit 1
fi
mkfifo "$WORK/pointer.in"
"$WORK/virtual-pointer" 2880 1024 <"$WORK/pointer.in" >"$WORK/pointer.out" 2>&1 &
PIDS+=($!)
exec 7>"$WORK/pointer.in"
wait_for 5 grep -q '^ready' "$WORK/pointer.out" || { echo "no virtual pointer: $(cat "$WORK/pointer.out")"; exit 1; }
# pointer LINE: one line to the virtual pointer, waiting until it has been sent.
pointer() {
  local n
  n=$(grep -c '^ok' "$WORK/pointer.out")
  echo "$1" >&7
  wait_for 5 test "$(grep -c '^ok' "$WORK/pointer.out")" -gt "$n"
}
pointer "move 400 450"
# A keyboard for the whole test (wtype's own lasts only while it types): a sleep of wtype's.
wtype -s 120000 &
PIDS+=($!)

start_kova_on_wayland || exit 1
CASE=sway-layer
if grep -q '^\[kova\] windows: layer-shell' "$dir/stderr.log"; then
  echo "ok - $CASE: $(grep -m1 '^\[kova\] windows:' "$dir/stderr.log")"
  passed=$((passed + 1))
else
  fail "KOVA chose '$(grep -m1 '^\[kova\] windows:' "$dir/stderr.log")'"
fi

# shot: a picture of the whole output.
shot_output() { grim "$WORK/out.png" 2>/dev/null; }
# pixel X Y: "R G B" of the last picture.
pixel() { convert "$WORK/out.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:; }

# The strip: drawn from x 1330 to the right edge, top to bottom; the desktop left of the board's
# panel shows through.
# covered DESK_X DESK_Y "XS" "YS": a new picture in which every point of XS × YS differs from
# the desktop's colour at DESK_X, DESK_Y.
covered() {
  shot_output || return 1
  local desk x y
  desk=$(pixel "$1" "$2")
  for x in $3; do
    for y in $4; do
      [ "$(pixel "$x" "$y")" != "$desk" ] || return 1
    done
  done
}
strip_docked() {
  covered 10 850 "1330 1599" "0 450 899" && [ "$(pixel 1328 850)" = "$(pixel 10 850)" ]
}
if wait_for 10 strip_docked; then
  echo "ok - $CASE: the strip is a layer surface at the right edge, 270 x 900"
  passed=$((passed + 1))
else
  cp "$WORK/out.png" "$WORK/strip-not-docked.png" 2>/dev/null
  fail "the picture of the output shows no strip at 1330..1600 x 0..900"
fi

# Click-through: a window under KOVA's (sway tiles it over the whole output, below the layer
# surfaces) gets a click on the board's transparent part, and none on its drawn panel beside
# the strip. The pointer on the strip's top band reaches the cursor plan, which only KOVA's own
# surfaces can tell on Wayland.
/usr/bin/python3 "$tools/click-catcher.py" "$WORK/clicks" 2>"$WORK/click-catcher.err" &
PIDS+=($!)
wait_for 10 grep -q '^ready' "$WORK/clicks" || fail "the window under KOVA did not map: $(cat "$WORK/click-catcher.err")"
sleep 0.5
pointer "move 400 450"
pointer click
if wait_for 5 grep -q '^click' "$WORK/clicks"; then
  echo "ok - $CASE: a click on the board's transparent part goes through to the window below"
  passed=$((passed + 1))
else
  fail "the window below got no click through the board"
fi
pointer "move 1326 450"
pointer click
sleep 0.5
if [ "$(grep -c '^click' "$WORK/clicks")" -eq 1 ]; then
  echo "ok - $CASE: the board's panel beside the strip keeps its click"
  passed=$((passed + 1))
else
  fail "a click on the board's panel went through: $(grep '^click' "$WORK/clicks" | tr '\n' ' ')"
fi
pointer "move 1450 20"
if wait_for 5 grep -q '^\[kova\] event menu-area true' "$dir/stderr.log"; then
  echo "ok - $CASE: the pointer on the strip's top band reaches the cursor plan (menu-area)"
  passed=$((passed + 1))
else
  fail "no menu-area event for the pointer on the strip"
fi

check_no_repair_loop
if [ "$REPAIRS" -eq 0 ]; then
  echo "ok - $CASE: the health check repairs nothing"
  passed=$((passed + 1))
else
  fail "$REPAIRS repair lines for layer surfaces"
fi

# card_drawn: the strip's first card (its note "At the top") is drawn: its paper colour.
card_drawn() {
  shot_output || return 2
  # shellcheck disable=SC2046  # three numbers
  set -- $(pixel 1450 160)
  [ "${1:-0}" -gt 200 ] && [ "${2:-0}" -gt 200 ] && [ "${3:-255}" -lt 200 ]
}
card_gone() { card_drawn; [ $? -eq 1 ]; }
if ! card_drawn; then
  fail "the strip's card is not drawn before searching"
else
  pointer "move 1515 104"
  pointer click
  sleep 0.5
  wtype -d 40 zqzq
  if wait_for 5 card_gone; then
    echo "ok - $CASE: a click gives the search field the keyboard, and it takes typed text"
    passed=$((passed + 1))
  else
    cp "$WORK/out.png" "$WORK/search.png"
    fail "typing into the search field did not filter the card"
  fi
fi

# The popup: a double click on the strip's empty part opens it in the board; a click into its
# text field gives the board the keyboard (a layer surface cannot ask for it), and Ctrl+Enter
# saves the typed note.
pointer "move 1450 600"
pointer click
pointer click
if ! wait_for 10 grep -q '^\[kova\] delivered workspace open-create-note-popup' "$dir/stderr.log"; then
  fail "a double click on the strip did not ask the board for the popup"
else
  sleep 0.8
  pointer "move 1160 515"
  pointer click
  sleep 0.3
  wtype -d 30 'Typed on Wayland'
  sleep 0.3
  wtype -M ctrl -k Return -m ctrl
  if wait_for 10 sh -c "grep -l 'Typed on Wayland' '$dir/home/Documents/KOVA/sticky/'*.md"; then
    echo "ok - $CASE: the popup takes typed text and saves it"
    passed=$((passed + 1))
  else
    grim "$WORK/popup.png" 2>/dev/null
    fail "no note file holds the typed text"
  fi
fi

# With the strip folded, the pointer at the second output's right edge brings up the summon zone
# there (KOVA sees it only through invisible band surfaces of its own), and a press on the zone
# summons the strip to that output.
wait_for 10 grep -q '^\[kova\] page edge-zone bridge ready' "$dir/stderr.log" || fail "the summon zone's page did not load"
pointer "move 1363 53"
pointer click
wait_for 5 grep -q '^\[kova\] event sticky-collapsed-changed {"collapsed":true}' "$dir/stderr.log" || fail "the strip did not fold"
sleep 0.5
pointer "move 2872 500"
# The zone's bar: 4 points wide in the middle of its 16.
zone_shown() {
  shot_output || return 1
  [ "$(pixel 2871 450)" != "$(pixel 2300 900)" ]
}
if wait_for 5 zone_shown; then
  echo "ok - $CASE: the pointer at another output's edge brings up the summon zone there"
  passed=$((passed + 1))
  # sway gives the pointer to the surface under it on its next move.
  pointer "move 2872 520"
  pointer click
  # The strip on the second output: from x 2610 to its right edge, top to bottom.
  strip_on_second() { covered 2300 900 "2611 2879" "0 512 1023"; }
  if wait_for 10 strip_on_second; then
    echo "ok - $CASE: a press on the zone summons the strip to that output"
    passed=$((passed + 1))
  else
    cp "$WORK/out.png" "$WORK/summon.png"
    fail "the strip did not come to the second output"
  fi
else
  cp "$WORK/out.png" "$WORK/zone.png"
  fail "no summon zone at the second output's right edge"
fi

kill -0 "$KOVA_PID" 2>/dev/null || fail "kova is no longer running"
((failed)) && { tail -n 20 "$dir/stderr.log"; }
echo "wayland-sway-layer: $passed passed, $failed failed"
((failed == 0))
