#!/usr/bin/env bash
# The X11 window system against a real X server: a private Xvfb whose 2560x800 root the test
# splits into two 1280x800 monitors, without a window manager (at scale 1 and 2) and under
# openbox.
# Skips (exit 0) only when Xvfb is not installed.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${KOVA_BUILD_DIR:-build}
bin="$build/native/windowing/kova_windowing_x11_tests"

if ! command -v Xvfb >/dev/null; then
  echo "SKIP placement-x11: Xvfb is not installed"
  exit 0
fi
if [ ! -x "$bin" ]; then
  echo "FAIL placement-x11: $bin was not built (GTK/X11 development files missing?)"
  exit 1
fi

xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# A free display number: no socket and no lock file.
display=""
for n in $(seq 140 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -noreset -nolisten tcp -screen 0 2560x800x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
      display=":$n"
      break
    fi
    xvfb_pid=""
  fi
done
if [ -z "$display" ]; then
  echo "FAIL placement-x11: could not start Xvfb on a free display"
  exit 1
fi

status=0
echo "--- placement-x11 on $display without a window manager"
DISPLAY=$display KOVA_X11_TEST=1 timeout 120 "$bin" --gtest_brief=1 || status=1
echo "--- placement-x11 on $display without a window manager, GDK_SCALE=2"
DISPLAY=$display GDK_SCALE=2 KOVA_X11_TEST=1 timeout 120 "$bin" --gtest_brief=1 || status=1

if command -v openbox >/dev/null; then
  DISPLAY=$display openbox >/dev/null 2>&1 &
  wm_pid=$!
  # Wait for the manager to announce itself on the root window.
  for _ in $(seq 1 100); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  echo "--- placement-x11 on $display under openbox"
  DISPLAY=$display KOVA_X11_TEST=1 timeout 120 "$bin" --gtest_brief=1 || status=1
else
  echo "placement-x11: openbox not installed, window-manager run skipped"
fi

if [ $status -eq 0 ]; then echo "placement-x11: ok"; else echo "placement-x11: FAILED"; fi
exit $status
