# Headless Wayland compositors with XWayland for the desktop smoke tests (wayland-*.sh). Source
# after lib.bash and smoke_setup. Each start_* function runs its compositor with a private
# runtime folder under WORK, adds what it started to PIDS and exports DISPLAY (its XWayland),
# XAUTHORITY where it keeps one, and sets WAYLAND_SOCKET_PATH; it returns 2 when the
# compositor cannot run here (the test then skips with the reason in SKIP_REASON) and 1 when
# it started but did not come up.

# A private runtime folder for the compositor.
compositor_dir() {
  COMP_DIR=$WORK/comp
  mkdir -p "$COMP_DIR"
  chmod 700 "$COMP_DIR"
}

# compositor_or_skip START: runs one of the start functions below; a compositor that cannot run
# here skips the whole test (exit 0, with the reason), any other failure fails it.
compositor_or_skip() {
  "$1"
  case $? in
    0) ;;
    2) echo "SKIP $SMOKE_NAME: $SKIP_REASON"; exit 0 ;;
    *) exit 1 ;;
  esac
}

# weston with its headless backend and XWayland (started on the first X connection).
start_weston() {
  command -v weston >/dev/null || { SKIP_REASON="weston is not installed"; return 2; }
  compositor_dir
  XDG_RUNTIME_DIR=$COMP_DIR weston --backend=headless-backend.so --xwayland --width=1600 \
    --height=900 --socket=kova-wl --idle-time=0 --log="$COMP_DIR/weston.log" \
    >"$COMP_DIR/weston.out" 2>&1 &
  PIDS+=($!)
  if ! wait_for 15 grep -q 'xserver listening on display' "$COMP_DIR/weston.log"; then
    SKIP_REASON="weston did not start: $(tail -n 3 "$COMP_DIR/weston.log" "$COMP_DIR/weston.out" 2>/dev/null | tr '\n' ' ')"
    return 2
  fi
  DISPLAY=$(grep -o 'xserver listening on display :[0-9]*' "$COMP_DIR/weston.log" | grep -o ':[0-9]*$' | tail -n1)
  export DISPLAY
  unset XAUTHORITY
  WAYLAND_SOCKET_PATH=$COMP_DIR/kova-wl
  wait_for 15 xprop -root _NET_SUPPORTING_WM_CHECK || { echo "weston's XWayland did not answer"; return 1; }
}

# sway with the headless wlroots backend and XWayland. sway refuses to run as root, so it runs
# as nobody and lets the test's user into its XWayland (which admits only its own user).
SWAY_USER=65534
start_sway() {
  command -v sway >/dev/null || { SKIP_REASON="sway is not installed"; return 2; }
  compositor_dir
  cat >"$COMP_DIR/config" <<CONF
xwayland force
output HEADLESS-1 resolution 1600x900 position 0 0
exec sh -c 'xhost +si:localuser:$(id -un) >/dev/null; echo "\$DISPLAY" >"$COMP_DIR/display.tmp" && mv "$COMP_DIR/display.tmp" "$COMP_DIR/display"'
CONF
  local run=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R "$SWAY_USER:$SWAY_USER" "$COMP_DIR"
    chmod o+x "$WORK"  # sway reaches its own folder inside
    run=(setpriv --reuid="$SWAY_USER" --regid="$SWAY_USER" --clear-groups)
  fi
  env -i PATH="$PATH" HOME="$COMP_DIR" XDG_RUNTIME_DIR="$COMP_DIR" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${run[@]}" sway -c "$COMP_DIR/config" \
    >"$COMP_DIR/sway.log" 2>&1 &
  PIDS+=($!)
  if ! wait_for 15 test -s "$COMP_DIR/display"; then
    SKIP_REASON="sway did not start: $(grep -m3 ERROR "$COMP_DIR/sway.log" | tr '\n' ' ')"
    return 2
  fi
  DISPLAY=$(cat "$COMP_DIR/display")
  export DISPLAY
  unset XAUTHORITY
  SWAYSOCK=$(ls "$COMP_DIR"/sway-ipc.*.sock 2>/dev/null | head -n1)
  export SWAYSOCK
  WAYLAND_SOCKET_PATH=$(ls "$COMP_DIR"/wayland-* 2>/dev/null | grep -v lock | head -n1)
  wait_for 15 xprop -root _NET_SUPPORTING_WM_CHECK || { echo "sway's XWayland did not answer"; return 1; }
}

# mutter as a headless Wayland display server with one 1600x900 virtual monitor and XWayland,
# on a session bus of its own.
start_mutter() {
  command -v mutter >/dev/null || { SKIP_REASON="mutter is not installed"; return 2; }
  compositor_dir
  local bus
  dbus-daemon --session --fork --nosyslog --print-address=3 --print-pid=4 \
    3>"$COMP_DIR/bus" 4>"$COMP_DIR/bus.pid" || { SKIP_REASON="no session bus for mutter"; return 2; }
  PIDS+=("$(cat "$COMP_DIR/bus.pid")")
  bus=$(head -n1 "$COMP_DIR/bus")
  # The command mutter starts once it is up reports its XWayland display and X authority.
  env -i PATH="$PATH" HOME="$COMP_DIR" XDG_RUNTIME_DIR="$COMP_DIR" DBUS_SESSION_BUS_ADDRESS="$bus" \
    mutter --headless --virtual-monitor 1600x900 --wayland --wayland-display=kova-wl -- \
    sh -c 'printf "%s\n%s\n" "$DISPLAY" "$XAUTHORITY" >"$1.tmp" && mv "$1.tmp" "$1"; exec sleep 600' \
    sh "$COMP_DIR/display" >"$COMP_DIR/mutter.log" 2>&1 &
  PIDS+=($!)
  if ! wait_for 20 test -s "$COMP_DIR/display"; then
    SKIP_REASON="mutter did not start: $(grep -m3 -iE 'error|fail' "$COMP_DIR/mutter.log" | tr '\n' ' ')"
    return 2
  fi
  # The reporting shell (now sleep) is mutter's child: it goes too.
  local helper
  helper=$(pgrep -P "${PIDS[-1]}" -x sleep | head -n1)
  [ -n "$helper" ] && PIDS+=("$helper")
  DISPLAY=$(sed -n 1p "$COMP_DIR/display")
  XAUTHORITY=$(sed -n 2p "$COMP_DIR/display")
  export DISPLAY XAUTHORITY
  [ -n "$XAUTHORITY" ] || unset XAUTHORITY
  WAYLAND_SOCKET_PATH=$COMP_DIR/kova-wl
  wait_for 15 xprop -root _NET_SUPPORTING_WM_CHECK || { echo "mutter's XWayland did not answer"; return 1; }
}

# start_kova_on_wayland: KOVA in a fresh HOME under WORK/kova (sets `dir`) with one note on its
# strip, told that it runs in a Wayland session (KOVA_ENV: more variables for it, such as
# KOVA_WINDOWING), waiting until the strip's and board's pages are up.
start_kova_on_wayland() {
  dir=$WORK/kova
  mkdir -p "$dir/home/Documents/KOVA/sticky"
  printf -- '---\nid: n_top\ncolor: p-yellow\nx: 6\ny: 4\ntilt: 0\ncheckbox: false\ndone: false\n---\nAt the top\n' \
    >"$dir/home/Documents/KOVA/sticky/n_top.md"
  START_ENV="${KOVA_ENV:-} LANG=en_US.UTF-8 WAYLAND_DISPLAY=$WAYLAND_SOCKET_PATH XDG_SESSION_TYPE=wayland ${XAUTHORITY:+XAUTHORITY=$XAUTHORITY}" \
    start_kova "$dir" || { echo "kova did not start"; return 1; }
  PIDS+=("$KOVA_PID")
  local page
  for page in sticky workspace; do
    if ! wait_for 30 grep -q "^\\[kova\\] page $page bridge ready\$" "$dir/stderr.log"; then
      fail "the $page page did not finish loading"
      tail -n 20 "$dir/stderr.log"
      return 1
    fi
  done
}

# strip_geometry: "X Y WIDTH HEIGHT" of the strip's window as the X server reports it.
strip_geometry() {
  local id
  id=$(window_id KOVA sticky)
  [ -n "$id" ] || return 1
  timeout 10 xwininfo -id "$id" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
}

# check_strip_at EXPECTED: the strip's X geometry is "X Y WIDTH HEIGHT" (waits a little for the
# compositor to settle).
strip_is() { [ "$(strip_geometry)" = "$1" ]; }
check_strip_at() {
  if wait_for 10 strip_is "$1"; then
    echo "ok - $CASE: the strip stands at $1 (x y width height)"
    passed=$((passed + 1))
  else
    fail "the strip is at $(strip_geometry), not $1"
  fi
}

# check_no_repair_loop: the health check's repair lines come to an end, no more than three per
# kind of repair in all.
check_no_repair_loop() {
  sleep 4
  if repairs_come_to_an_end "$dir/stdout.log" && [ "$REPAIRS" -le 12 ]; then
    echo "ok - $CASE: no repair loop ($REPAIRS repair lines; $(grep -c 'keeps overriding' "$dir/stderr.log") back-off(s))"
    passed=$((passed + 1))
  else
    fail "the health check keeps repairing: $REPAIRS repair lines and counting"
  fi
}

# check_typing: Ctrl+Alt+N opens the board's popup, typed keys reach it, Ctrl+Enter saves the
# note to disk.
check_typing() {
  # The shortcut is a key grab in the X server, which sees keys only while one of its windows
  # has the keyboard: wait (a little) for the compositor to hand it to one of KOVA's.
  wait_for 5 sh -c 'xdotool getwindowfocus getwindowname | grep -q "^KOVA"'
  xdotool key ctrl+alt+n
  if ! wait_for 10 grep -q '^\[kova\] delivered workspace open-create-note-popup' "$dir/stderr.log"; then
    fail "Ctrl+Alt+N did not ask the board for the popup (X focus: $(xdotool getwindowfocus getwindowname 2>&1 | tr '\n' ' '))"
    return
  fi
  sleep 0.8
  xdotool type --delay 30 'Typed on Wayland'
  sleep 0.3
  xdotool key ctrl+Return
  if wait_for 10 sh -c "grep -l 'Typed on Wayland' '$dir/home/Documents/KOVA/sticky/'*.md"; then
    echo "ok - $CASE: the popup takes typed text and saves it"
    passed=$((passed + 1))
  else
    fail "no note file holds the typed text"
  fi
}

# card_shown: whether the strip's first card (its note "At the top") is drawn, read from a
# picture of the strip's window: its paper colour at a point inside the card.
card_shown() {
  local id pixel
  id=$(window_id KOVA sticky)
  [ -n "$id" ] && import -window "$id" "$WORK/strip.png" 2>/dev/null || return 2
  pixel=$(convert "$WORK/strip.png" -format '%[fx:int(255*p{120,160}.r)] %[fx:int(255*p{120,160}.g)] %[fx:int(255*p{120,160}.b)]' info:)
  # shellcheck disable=SC2086  # three numbers
  set -- $pixel
  [ "${1:-0}" -gt 200 ] && [ "${2:-0}" -gt 200 ] && [ "${3:-255}" -lt 200 ]
}
card_hidden() { card_shown; [ $? -eq 1 ]; }

# check_search_typing [FOCUS COMMAND...]: a click into the strip's search field and typed
# letters that match no note hide the card; Escape clears the search and brings it back. The
# click comes through XTest, which only the X server sees: where the compositor gives the
# keyboard on a click it sees itself, the FOCUS COMMAND does what that click would.
check_search_typing() {
  local id
  id=$(window_id KOVA sticky)
  if ! card_shown; then
    fail "the strip's card is not drawn before searching"
    return
  fi
  if (($#)); then "$@" >/dev/null || fail "could not give the strip the keyboard ($*)"; fi
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove "$((X + 185))" "$((Y + 104))" click 1
  sleep 0.5
  xdotool type --delay 40 'zqzq'
  if wait_for 5 card_hidden; then
    echo "ok - $CASE: the search field takes typed text (the card is filtered out)"
    passed=$((passed + 1))
  else
    fail "typing into the search field did not filter the card"
    return
  fi
  xdotool key Escape
  wait_for 5 card_shown || fail "Escape did not clear the search"
}
