#!/usr/bin/env bash
# The Debian package, as a person installs it: `cpack -G DEB` in the build folder makes the
# .deb; its desktop entry and AppStream metainfo pass the distribution's validators, its manual
# page renders without warnings and names every option of `kova --help`, and its Depends were
# computed from the linked libraries. apt installs it on this machine; the installed
# /usr/bin/kova prints its version, and, started under Xvfb with openbox in a HOME whose
# documents folder is ~/Dokumente (user-dirs), shows the strip, and a note written with real
# key presses lands in ~/Dokumente/KOVA. The package is removed again at the end (also when a
# check fails), so the installed copy never shadows the build.
#
# Env: KOVA_BUILD_DIR (default build), SMOKE_KEEP=1 keeps the work folder, SMOKE_SHOTS=DIR
# keeps screenshots. Needs root (or sudo without a password) to install.
set -uo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tests/smoke/lib.bash
source tests/smoke/lib.bash
BUILD_DIR=${KOVA_BUILD_DIR:-build}
KOVA_BIN=$BUILD_DIR/kova
smoke_setup deb cpack dpkg-deb dpkg-shlibdeps apt-get desktop-file-validate appstreamcli groff \
  man Xvfb xdotool xwininfo dbus-run-session openbox
[ -f "$BUILD_DIR/CPackConfig.cmake" ] || { echo "deb smoke: $BUILD_DIR is not configured"; exit 1; }

SUDO=()
if [ "$(id -u)" != 0 ]; then
  sudo -n true 2>/dev/null || { echo "deb smoke: installing needs root or sudo"; exit 1; }
  SUDO=(sudo -n)
fi
INSTALLED=0
uninstall() {
  if ((INSTALLED)); then
    "${SUDO[@]}" dpkg -r kova >"$WORK/remove.log" 2>&1 || cat "$WORK/remove.log"
    INSTALLED=0
  fi
}
trap 'uninstall; smoke_cleanup' EXIT

ok() {
  echo "ok - $CASE: $*"
  passed=$((passed + 1))
}

CASE="deb package"
if ! (cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/pkg") >"$WORK/cpack.log" 2>&1; then
  fail "cpack -G DEB failed"
  tail -n 30 "$WORK/cpack.log"
  exit 1
fi
deb=$(find "$WORK/pkg" -maxdepth 1 -name 'kova_*.deb' | head -n1)
[ -n "$deb" ] || { fail "cpack made no kova_*.deb"; exit 1; }
ok "cpack made $(basename "$deb")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
missing=()
for f in usr/bin/kova usr/bin/kova-ocr usr/share/applications/kova.desktop \
  usr/share/icons/hicolor/scalable/apps/kova.svg usr/share/icons/hicolor/32x32/apps/kova.png \
  usr/share/icons/hicolor/128x128/apps/kova.png usr/share/icons/hicolor/256x256/apps/kova.png \
  usr/share/metainfo/org.kova.Kova.metainfo.xml usr/share/man/man1/kova.1.gz; do
  grep -qx "\./$f" <<<"$contents" || missing+=("$f")
done
if ((${#missing[@]} == 0)); then ok "it holds the programs, entry, icons, metainfo and manual"; else
  fail "missing from the package: ${missing[*]}"
fi

# Depends come from dpkg-shlibdeps: the toolkit's and the web engine's libraries, versioned.
depends=$(dpkg-deb -f "$deb" Depends)
if grep -q 'libgtk-3-0 (>= ' <<<"$depends" && grep -q 'libwebkit2gtk-4.1-0 (>= ' <<<"$depends" &&
  grep -q 'libtesseract5 (>= ' <<<"$depends"; then
  ok "Depends were computed: $depends"
else
  fail "Depends do not name the linked libraries: '$depends'"
fi

root=$WORK/root
dpkg-deb -x "$deb" "$root"
if out=$(desktop-file-validate "$root/usr/share/applications/kova.desktop" 2>&1) && [ -z "$out" ]; then
  ok "desktop-file-validate passes"
else
  fail "desktop-file-validate: $out"
fi
metainfo=$root/usr/share/metainfo/org.kova.Kova.metainfo.xml
# --no-net: the screenshots' https addresses are checked for form; this machine cannot fetch.
if out=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1); then
  ok "appstreamcli validate passes"
else
  fail "appstreamcli validate: $out"
fi
version=$("$KOVA_BIN" --version | sed 's/^KOVA //')
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
if [ "$newest" = "$version" ]; then ok "the newest release in the metainfo is $version"; else
  fail "the metainfo's newest release is '$newest', the program says '$version'"
fi
shots_missing=()
for url in $(grep -o '<image[^>]*>[^<]*</image>' "$metainfo" | sed 's/<[^>]*>//g'); do
  [ -f "data/screenshots/$(basename "$url")" ] || shots_missing+=("$url")
done
if ((${#shots_missing[@]} == 0)) && grep -q '<image' "$metainfo"; then
  ok "every screenshot named in the metainfo is in data/screenshots"
else
  fail "screenshots not in data/screenshots: ${shots_missing[*]:-none named}"
fi

man_page=$root/usr/share/man/man1/kova.1.gz
if gzip -t "$man_page" 2>/dev/null &&
  warnings=$(zcat "$man_page" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1) && [ -z "$warnings" ]; then
  ok "the manual page is gzip-compressed and renders without warnings"
else
  fail "the manual page: ${warnings:-not a gzip file}"
fi
# The page's source with roff's minus signs read back as typed.
source_text=$(zcat "$man_page" | sed 's/\\-/-/g')
unlisted=()
for opt in $("$KOVA_BIN" --help | grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z-]*' | tr -d ' ,' | sort -u); do
  grep -qF -- "$opt" <<<"$source_text" || unlisted+=("$opt")
done
summary=$("$KOVA_BIN" --help | sed -n 2p)
if ((${#unlisted[@]} == 0)) && grep -qF -- "$summary" <<<"$source_text"; then
  ok "the manual page carries the options and texts of --help"
else
  fail "the manual page lacks ${unlisted[*]:-the summary '$summary'}"
fi

CASE="deb install"
# Several engineers may install at once: wait for the package database rather than fail.
if ! "${SUDO[@]}" apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 \
  "$(realpath "$deb")" >"$WORK/install.log" 2>&1; then
  fail "apt-get install of the package failed"
  tail -n 20 "$WORK/install.log"
  exit 1
fi
INSTALLED=1
ok "apt-get installed it, Depends resolved"
out=$(env -i PATH=/usr/bin:/bin /usr/bin/kova --version 2>&1)
if [ "$out" = "KOVA $version" ]; then ok "the installed /usr/bin/kova --version prints '$out'"; else
  fail "/usr/bin/kova --version: '$out'"
fi
if [ "$(man -w kova 2>/dev/null)" = /usr/share/man/man1/kova.1.gz ]; then ok "man kova finds the page"; else
  fail "man -w kova: '$(man -w kova 2>&1)'"
fi

CASE="deb installed app"
KOVA_BIN=/usr/bin/kova
start_xvfb deb || exit 1
start_openbox || { fail "openbox did not start"; exit 1; }
dir=$WORK/kova
home=$dir/home
mkdir -p "$home/.config" "$home/Dokumente/KOVA/sticky"
printf 'XDG_DESKTOP_DIR="$HOME/Schreibtisch"\nXDG_DOCUMENTS_DIR="$HOME/Dokumente"\n' \
  >"$home/.config/user-dirs.dirs"
# One note from the start keeps the first-run welcome away.
printf -- '---\nid: n_top\ncolor: p-yellow\nx: 6\ny: 4\ntilt: 0\ncheckbox: false\ndone: false\n---\nAt the top\n' \
  >"$home/Dokumente/KOVA/sticky/n_top.md"
START_ENV="LANG=en_US.UTF-8" start_kova "$dir" || { fail "the installed kova did not start"; exit 1; }
wait_for_pages "$dir"
if [ -n "$(window_id KOVA sticky)" ]; then ok "the strip window appears"; else
  fail "no strip window"
fi
shot 1-installed
xdotool key ctrl+alt+n
wait_for 10 grep -q '^\[kova\] delivered workspace open-create-note-popup' "$dir/stderr.log" ||
  fail "Ctrl+Alt+N did not ask the board for the popup"
sleep 0.5
xdotool type --delay 30 'Written in the installed app'
sleep 0.3
xdotool key ctrl+Return
if wait_for 10 sh -c "grep -l 'Written in the installed app' '$home/Dokumente/KOVA/sticky/'*.md"; then
  ok "a note typed with real keys lands in ~/Dokumente/KOVA/sticky"
else
  fail "no file in ~/Dokumente/KOVA/sticky holds the typed text"
  grep '^\[kova\]' "$dir/stderr.log" | tail -n 20 | sed 's/^/    /'
fi
if [ ! -e "$home/Documents" ]; then ok "nothing was made in ~/Documents"; else
  fail "Documents was made in HOME: $(find "$home/Documents" | head -n 5)"
fi
shot 2-written
kill -TERM "$KOVA_PID"
wait_for 10 sh -c "! kill -0 $KOVA_PID" || fail "the installed kova did not quit on SIGTERM"

CASE="deb remove"
uninstall
if [ ! -e /usr/bin/kova ] && ! dpkg -s kova >/dev/null 2>&1; then ok "dpkg -r removed it again"; else
  fail "kova is still installed"
fi
echo "$passed passed, $failed failed"
((failed == 0))
