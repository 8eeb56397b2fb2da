#!/usr/bin/env bash
# KOVA in a sway session (headless wlroots backend, XWayland): the strip and the board are
# utility windows, so sway floats them instead of tiling them, with the strip full height as
# sway's tree and the X server report it; sway centres them whatever position they ask for, so
# the health check backs off instead of looping, and the popup takes typed text. Skips (exit 0)
# only when sway cannot start here. About 40 s.
#
# Env: KOVA_BIN (default build/kova), SMOKE_KEEP=1 keeps the logs.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
# shellcheck source=tests/smoke/compositor.bash
source tests/smoke/compositor.bash
smoke_setup wayland-sway xdotool import convert xwininfo xprop xhost setpriv dbus-run-session swaymsg

compositor_or_skip start_sway
# sway offers the layer-shell protocol, which KOVA would use (wayland-sway-layer.sh): this test
# is about KOVA on sway's XWayland.
KOVA_ENV=KOVA_WINDOWING=xwayland start_kova_on_wayland || exit 1
CASE=sway
# sway's own view: the strip and the board are floating windows, not tiles. sway centres
# floating X11 windows and ignores the positions they ask for, so the strip stands full height
# in the middle rather than at the edge, and the health check must leave it there.
swaymsg -t get_tree >"$WORK/tree.json" 2>"$WORK/swaymsg.err"
/usr/bin/python3 - "$WORK/tree.json" >"$WORK/views" <<'PY'
import json, sys
tree = json.load(open(sys.argv[1]))
def walk(node, floating):
    props = node.get("window_properties") or {}
    if props.get("title") in ("KOVA", "KOVA workspace"):
        r = node["rect"]
        print(props["title"].replace(" ", "-"), "floating" if floating else "tiled",
              props.get("window_type"), r["x"], r["y"], r["width"], r["height"])
    for child in node.get("nodes", []):
        walk(child, floating)
    for child in node.get("floating_nodes", []):
        walk(child, True)
walk(tree, False)
PY
strip_view=$(grep '^KOVA ' "$WORK/views")
board_view=$(grep '^KOVA-workspace ' "$WORK/views")
echo "# sway: ${strip_view:-no strip}; ${board_view:-no board}"
# shellcheck disable=SC2086  # word splitting wanted
set -- $strip_view
if [ "${2:-}" = floating ] && [ "${3:-}" = utility ] && [ "${5:-}" = 0 ] && [ "${6:-}" = 270 ] && [ "${7:-}" = 900 ]; then
  echo "ok - $CASE: sway floats the strip, 270x900 at the top of the output"
  passed=$((passed + 1))
else
  fail "sway's tree has the strip as '${strip_view:-nothing}' ($(cat "$WORK/swaymsg.err"))"
fi
case $board_view in
  *" floating utility "*) echo "ok - $CASE: sway floats the board"; passed=$((passed + 1)) ;;
  *) fail "sway's tree has the board as '${board_view:-nothing}'" ;;
esac
if [ "$(strip_geometry)" = "${4:-} 0 270 900" ]; then
  echo "ok - $CASE: the X server agrees: $(strip_geometry)"
  passed=$((passed + 1))
else
  fail "the X server has the strip at $(strip_geometry), sway at ${4:-?},0"
fi

check_no_repair_loop
check_search_typing swaymsg '[title="^KOVA$"] focus'
# The strip has the keyboard now. The popup opens in the board, which asks for the keyboard;
# sway's default (focus_on_window_activation urgent) only marks it urgent, so a user clicks
# into the popup first. With "focus" sway hands the keyboard over, as a click would.
swaymsg focus_on_window_activation focus >/dev/null
check_typing
kill -0 "$KOVA_PID" 2>/dev/null || fail "kova is no longer running"
((failed)) && { tail -n 20 "$dir/stderr.log"; }
echo "wayland-sway: $passed passed, $failed failed"
((failed == 0))
