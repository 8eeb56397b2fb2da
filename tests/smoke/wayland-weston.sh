#!/usr/bin/env bash
# KOVA in a weston session (headless backend, XWayland): weston places windows itself and
# ignores the positions asked for, so the strip is not docked; KOVA must not fight it (the
# health check backs off instead of repairing every second), and the popup still takes typed
# text. Skips (exit 0) only when weston cannot start here. About 40 s.
#
# Env: KOVA_BIN (default build/kova), SMOKE_KEEP=1 keeps the logs.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
# shellcheck source=tests/smoke/compositor.bash
source tests/smoke/compositor.bash
smoke_setup wayland-weston xdotool xwininfo xprop dbus-run-session

compositor_or_skip start_weston
start_kova_on_wayland || exit 1
CASE=weston
echo "# weston put the strip at $(strip_geometry) (x y width height)"
check_no_repair_loop
# (No click into the search field here: pointer motion through XTest makes the XWayland of a
# headless weston exit, which takes KOVA down with it.)
check_typing
kill -0 "$KOVA_PID" 2>/dev/null || fail "kova is no longer running"
((failed)) && { tail -n 20 "$dir/stderr.log"; }
echo "wayland-weston: $passed passed, $failed failed"
((failed == 0))
