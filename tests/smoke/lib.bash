# Helpers shared by the desktop smoke tests. Source it after setting WORK (a temporary folder)
# and PIDS=() (processes the test's cleanup kills).

# wait_for SECONDS COMMAND...: retries the command every 0.1 s until it succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then return 1; fi
    sleep 0.1
  done
}

# start_xvfb NAME [XVFB ARGS...]: starts Xvfb on a free display (default screen 1920x1080),
# exports DISPLAY, sets XVFB_PID and adds the server to PIDS. Numbers are drawn at random from a
# high range so that concurrent runs do not race for the same display; a clash is another draw.
start_xvfb() {
  local name=$1 fdfile n attempt pid
  shift
  local args=("$@")
  ((${#args[@]})) || args=(-screen 0 1920x1080x24)
  fdfile=$WORK/display.$name
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    n=$((RANDOM % 800 + 100))
    [ -e "/tmp/.X$n-lock" ] && continue
    : >"$fdfile"
    Xvfb ":$n" -displayfd 3 -nolisten tcp "${args[@]}" 3>"$fdfile" 2>"$WORK/xvfb.$name.log" &
    pid=$!
    # Ready once it writes its display number; gone when the number was taken.
    while kill -0 "$pid" 2>/dev/null && [ ! -s "$fdfile" ]; do sleep 0.05; done
    if [ -s "$fdfile" ] && wait_for 10 xprop -display ":$n" -root; then
      PIDS+=("$pid")
      XVFB_PID=$pid
      export DISPLAY=":$n"
      return 0
    fi
    kill "$pid" 2>/dev/null
  done
  echo "Xvfb did not start"
  cat "$WORK/xvfb.$name.log"
  return 1
}

# start_openbox: runs openbox on DISPLAY and waits until it manages the screen.
start_openbox() {
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  PIDS+=($!)
  wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

# start_desktop NAME: Xvfb with the default screen and openbox running on it, as start_xvfb and
# start_openbox give them; or the pair the test command started for the smoke tests in a row
# (KOVA_SMOKE_DISPLAY, see share_desktop), handed over as a fresh one looks: without the last
# test's windows, no button or modifier held, the pointer in the middle of the screen. A shared
# server that is gone or still shows windows is not used: the test starts its own.
start_desktop() {
  if [ -n "${KOVA_SMOKE_DISPLAY:-}" ] && join_shared_desktop; then return 0; fi
  start_xvfb "$1" || return 1
  start_openbox || { echo "openbox did not start"; return 1; }
}

join_shared_desktop() {
  DISPLAY=$KOVA_SMOKE_DISPLAY xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
    grep -q "window id" || return 1
  export DISPLAY=$KOVA_SMOKE_DISPLAY
  # A window of the last test's kova that is still listed would be found by this test.
  if ! wait_for 10 no_client_windows; then
    echo "the shared X server still shows another test's windows; starting a private one"
    return 1
  fi
  xdotool mouseup 1 mouseup 2 mouseup 3 \
    keyup Shift_L Shift_R Control_L Control_R Alt_L Alt_R Super_L Super_R 2>/dev/null
  xdotool mousemove 960 540
}

no_client_windows() {
  ! xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '0x'
}

# share_desktop: starts the Xvfb and openbox that start_desktop hands to the smoke tests run
# after it: exports KOVA_SMOKE_DISPLAY, not DISPLAY. WORK and PIDS as for start_xvfb; the caller
# ends PIDS.
share_desktop() {
  start_xvfb shared || return 1
  start_openbox || return 1
  export KOVA_SMOKE_DISPLAY=$DISPLAY
  unset DISPLAY
}

# shot NAME: a screenshot of the whole screen as SMOKE_SHOTS/NAME.png, when SMOKE_SHOTS is set.
shot() {
  [ -n "${SMOKE_SHOTS:-}" ] && command -v import >/dev/null || return 0
  mkdir -p "$SMOKE_SHOTS"
  import -window root "$SMOKE_SHOTS/$1.png" 2>/dev/null
}

# blank X Y W H: whether that part of the screen is all black. Without a compositor a window's
# see-through pixels show black, so nothing may be drawn there.
blank() {
  [ "$(import -window root -crop "$3x$4+$1+$2" +repage png:- 2>/dev/null |
    convert png:- -format '%[max]' info: 2>/dev/null)" = 0 ]
}

# device_move X Y [X Y ...]: moves the pointer through the points as a mouse does, through
# XTest, so that clients see device (raw) motion. (xdotool mousemove warps the pointer, which
# no device reports.) Uses libXtst through python3's ctypes.
device_move() {
  /usr/bin/python3 - "$@" <<'PY'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
dpy = ctypes.c_void_p(x11.XOpenDisplay(None))
if not dpy.value:
    sys.exit("device_move: cannot open the display")
points = [int(a) for a in sys.argv[1:]]
for i in range(0, len(points) - 1, 2):
    xtst.XTestFakeMotionEvent(dpy, -1, points[i], points[i + 1], 0)
x11.XSync(dpy, 0)
x11.XCloseDisplay(dpy)
PY
}

# repairs_come_to_an_end STDOUT_LOG: whether the health check's repair lines in the log stop:
# some 8-second stretch within the next half minute adds none. Sets REPAIRS to their count.
repairs_come_to_an_end() {
  local try before
  for try in 1 2 3; do
    before=$(grep -c -- '→ recover\|→ reassert' "$1")
    sleep 8
    REPAIRS=$(grep -c -- '→ recover\|→ reassert' "$1")
    [ "$REPAIRS" -eq "$before" ] && return 0
  done
  return 1
}

MENU_PATH=/org/ayatana/NotificationItem/kova_tray/Menu

# menu_layout PID: the tray menu's layout, from whichever of the process's session-bus
# connections exports it; sets MENU_OWNER.
menu_layout() {
  local n pid
  for n in $(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.ListNames | grep -o "':1\.[0-9]*'" | tr -d "'"); do
    pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID "$n" 2>/dev/null |
      grep -o '[0-9]*' | tail -n1)
    [ "$pid" = "$1" ] || continue
    if gdbus call --session --dest "$n" --object-path "$MENU_PATH" \
      --method com.canonical.dbusmenu.GetLayout -- 0 -1 '["label"]' 2>/dev/null; then
      MENU_OWNER=$n
      return 0
    fi
  done
  return 1
}

# tray_click PID LABEL: clicks the tray menu item with that label through the D-Bus menu.
tray_click() {
  wait_for 10 menu_layout "$1" || return 1
  local id
  menu_layout "$1" >"$WORK/layout" || return 1  # not in a subshell: sets MENU_OWNER
  id=$(grep -o "([0-9]*, {'label': <'$2'>}" "$WORK/layout" | grep -o '^([0-9]*' | tr -d '(')
  [ -n "$id" ] || return 1
  gdbus call --session --dest "$MENU_OWNER" --object-path "$MENU_PATH" \
    --method com.canonical.dbusmenu.Event -- "$id" clicked '<0>' 0 >/dev/null
}

# window_id TITLE ROLE: the id of the window named exactly TITLE with that WM_WINDOW_ROLE
# (GTK's hidden leader window and the tray carry the application's name too).
window_id() {
  local id
  # A search can miss a window the X server is busy with: ask again for a moment.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    for id in $(xdotool search --name "^$1\$" 2>/dev/null); do
      if xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q "= \"$2\"\$"; then
        echo "$id"
        return
      fi
    done
    sleep 0.3
  done
}

# start_kova DIR: starts kova with its own HOME and session bus under DIR; sets KOVA_PID (kova
# itself, for signals) and WRAPPER (the bus wrapper, whose exit code is kova's). START_ENV may
# hold more NAME=VALUE words for kova's environment.
start_kova() {
  local dir=$1
  mkdir -p "$dir/home"
  # The inner shell reports kova's own pid and the bus address (to reach the tray menu).
  # shellcheck disable=SC2086  # START_ENV is a list of words
  env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$dir/home" XDG_RUNTIME_DIR="$dir" \
    KOVA_DEBUG_EVENTS=1 NO_AT_BRIDGE=1 ${START_ENV:-} \
    dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1.bus"; echo $$ >"$1"; exec "$2"' \
    sh "$dir/kova.pid" "$KOVA_BIN" >"$dir/stdout.log" 2>"$dir/stderr.log" &
  WRAPPER=$!
  PIDS+=("$WRAPPER")
  wait_for 10 test -s "$dir/kova.pid" || return 1
  KOVA_PID=$(cat "$dir/kova.pid")
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(cat "$dir/kova.pid.bus")
}

# smoke_setup NAME TOOL...: the common start of a smoke test of the real app. KOVA_BIN (default
# build/kova) must be built and every TOOL installed; WORK becomes a fresh folder that goes on
# exit (SMOKE_KEEP=1 keeps it), PIDS the processes killed on exit; `fail` counts a failed check
# of the current CASE, `passed` the ones that held.
smoke_setup() {
  SMOKE_NAME=$1
  shift
  KOVA_BIN=${KOVA_BIN:-build/kova}
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$SMOKE_NAME smoke: $tool is missing (scripts/setup.sh installs it)"
      exit 1
    fi
  done
  [ -x "$KOVA_BIN" ] || { echo "$SMOKE_NAME smoke: $KOVA_BIN is not built"; exit 1; }
  KOVA_BIN=$(realpath "$KOVA_BIN")
  WORK=$(mktemp -d "/tmp/kova-$SMOKE_NAME.XXXXXX")
  PIDS=()
  passed=0
  failed=0
  CASE=$SMOKE_NAME
  trap smoke_cleanup EXIT
  trap 'exit 1' INT TERM
}

smoke_cleanup() {
  local pid
  # kova first, so that its dbus-run-session ends its bus (and the bus's helpers) on its own
  # instead of leaving them behind when it is killed.
  if [ -n "${KOVA_PID:-}" ] && kill -KILL "$KOVA_PID" 2>/dev/null && [ -n "${WRAPPER:-}" ]; then
    local i
    for i in $(seq 1 30); do
      kill -0 "$WRAPPER" 2>/dev/null || break
      sleep 0.1
    done
  fi
  for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  if [ "${SMOKE_KEEP:-}" = 1 ]; then echo "$SMOKE_NAME smoke: logs kept in $WORK"; else rm -rf "$WORK"; fi
}

fail() {
  echo "not ok - $CASE: $*"
  failed=$((failed + 1))
}

# start_app_with_note NAME ID X Y TEXT: Xvfb and openbox (start_desktop), then kova in a fresh HOME under
# WORK/kova (sets `dir`) whose strip holds one note at (X, Y), so no first-run welcome covers it;
# waits until the strip's and the board's pages are up. Sets `file` to that note's file.
# APP_ENV: more VAR=value words for kova's environment.
start_app_with_note() {
  start_desktop "$1" || exit 1
  dir=$WORK/kova
  mkdir -p "$dir/home/Documents/KOVA/sticky"
  file=$dir/home/Documents/KOVA/sticky/$2.md
  printf -- '---\nid: %s\ncolor: p-yellow\nx: %s\ny: %s\ntilt: 0\ncheckbox: false\ndone: false\n---\n%s\n' \
    "$2" "$3" "$4" "$5" >"$file"
  START_ENV="LANG=en_US.UTF-8 ${APP_ENV:-}" start_kova "$dir" || { echo "kova did not start"; exit 1; }
  wait_for_pages "$dir"
}

# wait_for_pages DIR: waits until the strip's and the board's pages of the kova started in DIR
# (start_kova) are up, then a second for the panel to settle; fails the test and ends it when
# one does not load. (The summon zone's page is loaded only beside a second screen.)
wait_for_pages() {
  local page
  for page in sticky workspace; do
    if ! wait_for 30 grep -q "^\\[kova\\] page $page bridge ready\$" "$1/stderr.log"; then
      fail "the $page page did not finish loading"
      tail -n 20 "$1/stderr.log"
      exit 1
    fi
  done
  sleep 1
}
