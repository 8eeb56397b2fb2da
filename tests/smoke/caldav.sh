#!/usr/bin/env bash
# The task list mirror carried to a CalDAV server, with the real engines on loopback: Radicale on
# 127.0.0.1 (a free port) with a user and a password made for this run (bcrypt htpasswd), and
# vdirsyncer in both directions between KOVA's calendars root and the server, its metadata sync
# included (it rewrites the collections' titles). A second client (another vdirsyncer folder
# with todoman) completes, edits and deletes tasks there. KOVA runs in its browser-hosted mode
# with the strip page in Chromium (tests/smoke/tools/caldav-mirror.mjs); the checks read the
# note files, the server's store and todoman's listing. Afterwards the password must appear only
# in vdirsyncer's configuration and the server's htpasswd file: never in KOVA's files or log.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
smoke_setup caldav radicale vdirsyncer todoman node chromium

ok() {
  echo "ok - $CASE: $*"
  passed=$((passed + 1))
}

user="kova-$RANDOM"
pass=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$WORK/radicale" "$WORK/tools" "$WORK/phone" "$WORK/cals"
chmod 700 "$WORK"
# The hash is made from standard input: the password is on no command line.
printf '%s' "$pass" | /usr/bin/python3 -c \
  'import sys; from passlib.hash import bcrypt; print(sys.argv[1] + ":" + bcrypt.hash(sys.stdin.read()))' \
  "$user" >"$WORK/radicale/users"
cat >"$WORK/radicale/config" <<EOF
[server]
hosts = 127.0.0.1:$port
[auth]
type = htpasswd
htpasswd_filename = $WORK/radicale/users
htpasswd_encryption = bcrypt
[rights]
type = owner_only
[storage]
filesystem_folder = $WORK/radicale/collections
[web]
type = none
[logging]
level = warning
EOF
radicale --config "$WORK/radicale/config" >"$WORK/radicale.log" 2>&1 &
PIDS+=("$!")

# vdirsyncer_conf NAME LOCAL [PAIR OPTIONS]: a configuration carrying LOCAL to the server.
vdirsyncer_conf() {
  local name=$1 local_dir=$2
  shift 2
  mkdir -p "$WORK/tools/$name"
  cat >"$WORK/tools/$name/config" <<EOF
[general]
status_path = "$WORK/tools/$name/status/"

[pair $name]
a = "${name}_local"
b = "${name}_server"
$(printf '%s\n' "$@")

[storage ${name}_local]
type = "filesystem"
path = "$local_dir"
fileext = ".ics"

[storage ${name}_server]
type = "caldav"
url = "http://127.0.0.1:$port/"
username = "$user"
password = "$pass"
EOF
  chmod 600 "$WORK/tools/$name/config"
}
# KOVA's side: every collection both ways, titles and colours too (the server's win).
vdirsyncer_conf kova "$WORK/cals" 'collections = ["from a", "from b"]' \
  'metadata = ["displayname", "color"]' 'conflict_resolution = "b wins"'
# The second client: what the server has.
vdirsyncer_conf phone "$WORK/phone" 'collections = ["from b"]' 'conflict_resolution = "b wins"'
cat >"$WORK/tools/todoman.py" <<EOF
path = "$WORK/phone/*"
date_format = "%Y-%m-%d"
time_format = "%H:%M"
default_list = "kova-tasks"
cache_path = "$WORK/tools/todoman.sqlite"
EOF

CASE="caldav server"
if wait_for 20 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port"; then
  ok "Radicale listens on 127.0.0.1:$port"
else
  fail "Radicale did not start"
  cat "$WORK/radicale.log"
  exit 1
fi

CASE="caldav"
CALDAV_CALS="$WORK/cals" CALDAV_KOVA_CONF="$WORK/tools/kova/config" \
  CALDAV_PHONE_CONF="$WORK/tools/phone/config" CALDAV_TODO_CONF="$WORK/tools/todoman.py" \
  CALDAV_PHONE_DIR="$WORK/phone" CALDAV_SERVER_DIR="$WORK/radicale/collections/collection-root/$user" \
  CALDAV_TOOL_HOME="$WORK/tools" CALDAV_KOVA_LOG="$WORK/kova.log" KOVA_KEEP_HOME=1 \
  KOVA_BIN="$KOVA_BIN" timeout 240 node tests/smoke/tools/caldav-mirror.mjs >"$WORK/driver.log" 2>&1
code=$?
grep -E '^(not )?ok - ' "$WORK/driver.log"
passed=$((passed + $(grep -c '^ok - ' "$WORK/driver.log")))
failed=$((failed + $(grep -c '^not ok - ' "$WORK/driver.log")))
if [ "$code" != 0 ] && ! grep -q '^not ok - ' "$WORK/driver.log"; then
  fail "the KOVA side ended with $code"
  tail -n 30 "$WORK/driver.log"
fi

CASE="caldav password"
home=$(sed -n 's/^home //p' "$WORK/driver.log")
if [ -z "$home" ] || [ ! -d "$home" ]; then
  fail "KOVA's home was not kept for the look"
else
  if grep -rqF -- "$pass" "$home" "$WORK/kova.log" "$WORK/cals"; then
    fail "the password is in KOVA's files or log: $(grep -rlF -- "$pass" "$home" "$WORK/kova.log" "$WORK/cals")"
  else
    ok "the password is in none of KOVA's files, its calendars root or its log"
  fi
  rm -rf "$home"
fi

echo "$passed passed, $failed failed"
((failed == 0))
