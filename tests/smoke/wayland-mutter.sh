#!/usr/bin/env bash
# KOVA in a GNOME-like session (mutter as a headless Wayland display server with a 1600x900
# virtual monitor, XWayland): the strip docks exactly at the monitor's right edge at full
# height, the health check stays quiet and the popup takes typed text. Skips (exit 0) only
# when mutter cannot start here. About 40 s.
#
# Env: KOVA_BIN (default build/kova), SMOKE_KEEP=1 keeps the logs.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
# shellcheck source=tests/smoke/compositor.bash
source tests/smoke/compositor.bash
smoke_setup wayland-mutter xdotool import convert xwininfo xprop dbus-run-session dbus-daemon pgrep

compositor_or_skip start_mutter
start_kova_on_wayland || exit 1
CASE=mutter
check_strip_at "1330 0 270 900"
check_no_repair_loop
check_search_typing
check_typing
kill -0 "$KOVA_PID" 2>/dev/null || fail "kova is no longer running"
((failed)) && { tail -n 20 "$dir/stderr.log"; }
echo "wayland-mutter: $passed passed, $failed failed"
((failed == 0))
