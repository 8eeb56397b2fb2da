#!/usr/bin/env bash
# Recognition benchmark: a 1600 × 1200 photo of six paper notes (tests/ocr/make-photo.sh) read
# by the app's command path (bench/ocr_once.cc: base64, decode, the blocking pool, the kova-ocr
# helper process with Tesseract, the JSON answer) against Tesseract's own command-line tool, in turn, in one run. Each run is a
# fresh process, so both load the language models every time. The tool runs with sparse text
# and its adaptive threshold: with its default global threshold it finds only the lines on the
# light papers (6 of 12 here) and so does half the work; this way both read all 12 lines.
# Prints the median wall time of each, the ratio (aim <= 1.1x) and the machine load.
#
#   bench/ocr-vs-cli.sh [rounds]      (default 5; builds kova_ocr_once and kova-ocr into build/)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
BUILD_DIR=${KOVA_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target kova_ocr_once kova-ocr >/dev/null
KOVA_OCR_HELPER=$(realpath "$BUILD_DIR/kova-ocr")
export KOVA_OCR_HELPER
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tests/ocr/make-photo.sh "$work/six.jpg" six

# timed OUT CMD...: runs CMD, appends "wall cpu" (seconds; cpu = user + system) to OUT.
timed() {
  local out=$1
  shift
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>&1
  awk '{printf "%s %.2f\n", $1, $2 + $3}' "$work/time" >>"$out"
}
for ((i = 0; i < rounds; i++)); do
  timed "$work/app.t" sh -c "'$BUILD_DIR/bench/kova_ocr_once' '$work/six.jpg' >'$work/app.json'"
  timed "$work/cli.t" tesseract "$work/six.jpg" "$work/cli" -l jpn+eng --psm 11 \
    -c thresholding_method=1 --dpi 300
done
mapfile -t app < <(cut -d' ' -f1 "$work/app.t")
mapfile -t cli < <(cut -d' ' -f1 "$work/cli.t")
mapfile -t app_cpu < <(cut -d' ' -f2 "$work/app.t")
mapfile -t cli_cpu < <(cut -d' ' -f2 "$work/cli.t")
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ma=$(median "${app[@]}")
mc=$(median "${cli[@]}")
lines=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).length)' "$work/app.json")
printf 'app   median wall %.2f s, cpu %.2f s   (wall of each run: %s)\n' "$ma" "$(median "${app_cpu[@]}")" "${app[*]}"
printf 'cli   median wall %.2f s, cpu %.2f s   (wall of each run: %s)\n' "$mc" "$(median "${cli_cpu[@]}")" "${cli[*]}"
printf 'RATIO cpu app / tesseract cli: %.2fx\n' "$(echo "$(median "${app_cpu[@]}") / $(median "${cli_cpu[@]}")" | bc -l)"
cli_lines=$(grep -cv '^[[:space:]]*$' "$work/cli.txt" || true)
printf 'RATIO wall app / tesseract cli: %.2fx (aim <= 1.1x); lines read: app %s, cli %s\n' \
  "$(echo "$ma / $mc" | bc -l)" "$lines" "$cli_lines"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
