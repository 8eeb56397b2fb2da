#!/usr/bin/env bash
# Due notifications in the real app: under Xvfb with openbox, with python3-dbusmock's
# notification server on KOVA's session bus, a note is written through the popup with real keys
# and clicks (today's date chip, a start time a minute ahead); its notification arrives at that
# minute with the note's text and the actions, and "Open" on it asks the strip to show the card.
# SMOKE_SHOTS=DIR keeps screenshots of each step there.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
smoke_setup reminders Xvfb xdotool xwininfo dbus-run-session openbox gdbus
if ! /usr/bin/python3 -c 'import dbusmock' 2>/dev/null; then
  echo "reminders smoke: python3-dbusmock is missing (scripts/setup.sh installs it)"
  exit 1
fi

# notify_calls: the Notify calls the mock has had, as gdbus prints them.
notify_calls() {
  gdbus call --session --dest org.freedesktop.Notifications \
    --object-path /org/freedesktop/Notifications \
    --method org.freedesktop.DBus.Mock.GetMethodCalls Notify
}

start_app_with_note reminders n_top 6 4 'At the top'
/usr/bin/python3 -m dbusmock --template notification_daemon \
  --parameters '{"capabilities": "body actions"}' >"$WORK/mock.log" 2>&1 &
PIDS+=($!)
wait_for 10 notify_calls || { fail "the mocked notification server did not start"; exit 1; }
shot 0-started

# The moment must still be ahead once the note is saved (an edit that puts a moment into the
# past is not reminded of): late in a minute, wait for the next one.
sec=$(env -u TZ date +%S)
((10#$sec < 40)) || sleep $((61 - 10#$sec))
at=$(env -u TZ date -d '+1 minute' +%H:%M)

xdotool key ctrl+alt+n
wait_for 10 grep -q '^\[kova\] delivered workspace open-create-note-popup' "$dir/stderr.log" ||
  { fail "the board was not asked for the popup"; exit 1; }
sleep 0.8
xdotool type --delay 30 'Stand-up call'
sleep 0.3
shot 1-popup
# Where the popup draws its controls beside a right-docked strip on a 1920x1080 screen: the
# "Task" box, today's date chip, the start-time field.
xdotool mousemove 1577 36 click 1
sleep 0.2
xdotool mousemove 1407 231 click 1
sleep 0.2
xdotool mousemove 1398 272 click 1
sleep 0.2
xdotool type --delay 30 "$at"
sleep 0.3
shot 2-dated
xdotool key Return
if wait_for 10 sh -c "grep -l 'Stand-up call' '$dir/home/Documents/KOVA/sticky/'*.md"; then
  created=$(grep -l 'Stand-up call' "$dir/home/Documents/KOVA/sticky/"*.md | head -n1)
  if grep -q "^startTime: $at\$" "$created" && grep -q "^due: $(env -u TZ date +%F)\$" "$created" &&
    grep -q '^checkbox: true$' "$created"; then
    echo "ok - $CASE: the popup saved a task for today at $at"
    passed=$((passed + 1))
  else
    fail "the saved note is not a task for today at $at"
    sed 's/^/    /' "$created"
  fi
else
  fail "no note file holds the typed text"
fi
shot 3-saved

# The notification: not before the minute, then once, with the note's text and the actions.
if notify_calls | grep -q 'Stand-up call'; then
  fail "the notification came before $at"
fi
if wait_for 90 sh -c "gdbus call --session --dest org.freedesktop.Notifications \
    --object-path /org/freedesktop/Notifications \
    --method org.freedesktop.DBus.Mock.GetMethodCalls Notify | grep -q 'Stand-up call'"; then
  calls=$(notify_calls)
  if [ "$(grep -o "'Stand-up call'" <<<"$calls" | wc -l)" = 1 ] &&
    grep -q "\['default', 'Open', 'open', 'Open', 'done', 'Done', 'snooze', 'Snooze 10 min'\]" <<<"$calls"; then
    echo "ok - $CASE: at $at the notification arrived, once, with Open, Done and Snooze"
    passed=$((passed + 1))
  else
    fail "the notification is not as expected"
    echo "    $calls"
  fi
else
  fail "no notification by $(date +%T)"
  grep '^\[kova' "$dir/stderr.log" | tail -n 20 | sed 's/^/    /'
fi

# user_takes ACTION: the mocked server says the user took ACTION on notification 1.
user_takes() {
  gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
    --method org.freedesktop.DBus.Mock.EmitSignal org.freedesktop.Notifications ActionInvoked us \
    "[<uint32 1>, <'$1'>]" >/dev/null
}
# "Open" on it: the strip is asked to show the card; "Done" marks the task done on disk.
id=$(basename "${created:-x.md}" .md)
user_takes open
if wait_for 10 grep -q "^\[kova\] event focus-sticky-note {\"id\":\"$id\"}" "$dir/stderr.log"; then
  echo "ok - $CASE: Open asks the strip to show the card"
  passed=$((passed + 1))
else
  fail "Open did not reach the strip"
fi
user_takes "done"
if wait_for 10 grep -q '^done: true$' "${created:-/nonexistent}"; then
  echo "ok - $CASE: Done marks the task done in its file"
  passed=$((passed + 1))
else
  fail "Done did not reach the file"
fi
sleep 1
shot 4-done

kill -TERM "$KOVA_PID"
echo "$passed passed, $failed failed"
((failed == 0))
