#!/usr/bin/env bash
# Recognition benchmark: a 1600 × 1200 photo of six paper notes (tests/ocr/make-photo.sh) read
# by the app's command path (bench/ocr_once.cc: base64, decode, the blocking pool, Tesseract,
# the JSON answer) against Tesseract's own command-line tool with the same settings, in turn,
# in one run. Each run is a fresh process, so both load the language models every time.
# Prints the median wall time of each, the ratio (aim <= 1.1x) and the machine load.
#
#   bench/ocr-vs-cli.sh [rounds]      (default 5; builds kova_ocr_once into build/)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
BUILD_DIR=${KOVA_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target kova_ocr_once >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tests/ocr/make-photo.sh "$work/six.jpg" six

now() { date +%s.%N; }
app=()
cli=()
for ((i = 0; i < rounds; i++)); do
  t0=$(now)
  "$BUILD_DIR/bench/kova_ocr_once" "$work/six.jpg" >"$work/app.json" 2>/dev/null
  t1=$(now)
  tesseract "$work/six.jpg" "$work/cli" -l jpn+eng --psm 11 --dpi 300 \
    >/dev/null 2>&1
  t2=$(now)
  app+=("$(echo "$t1 - $t0" | bc -l)")
  cli+=("$(echo "$t2 - $t1" | bc -l)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ma=$(median "${app[@]}")
mc=$(median "${cli[@]}")
lines=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).length)' "$work/app.json")
printf 'app   median %.3f s   (runs: %s)\n' "$ma" "${app[*]}"
printf 'cli   median %.3f s   (runs: %s)\n' "$mc" "${cli[*]}"
printf 'RATIO app / tesseract cli: %.2fx (aim <= 1.1x); app read %s lines\n' \
  "$(echo "$ma / $mc" | bc -l)" "$lines"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
