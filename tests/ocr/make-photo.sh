#!/usr/bin/env bash
# Renders a test "photo" of paper notes on a wall with ImageMagick: coloured squares holding
# known lines of Japanese and English text in standard fonts. The lines and boxes are the
# ones tests/ocr/photo-notes.json lists, so tests can check what was recognised and where.
#
#   make-photo.sh OUT.(png|jpg) three|six [noisy]
#
# "three": 1600 × 1200, yellow, blue and pink notes, one with a due date each way of writing.
# "six": the same size, six notes in two rows (the recognition benchmark).
# "noisy": a slight blur and grain, as a phone photo has.
set -euo pipefail
out=$1
set_name=$2
noisy=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
jp=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
en=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
for f in "$jp" "$en"; do
  [ -f "$f" ] || { echo "make-photo: font $f missing (scripts/setup.sh installs it)" >&2; exit 2; }
done

# One draw list from the JSON: for each note a rectangle, then its lines.
args=()
while IFS=$'\t' read -r kind a b c d e; do
  case $kind in
    note) args+=(-fill "$e" -draw "rectangle $a,$b $c,$d") ;;
    line)
      font=$en
      [ "$e" = jp ] && font=$jp
      args+=(-font "$font" -pointsize "$c" -fill '#222222' -annotate "+$a+$b" "$d")
      ;;
  esac
done < <(node -e '
  const spec = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"))[process.argv[2]];
  for (const n of spec.notes) {
    console.log(["note", n.box[0], n.box[1], n.box[2], n.box[3], n.fill].join("\t"));
    for (const l of n.lines) console.log(["line", l.x, l.baseline, l.size, l.text, l.lang].join("\t"));
  }' "$here/photo-notes.json" "$set_name")

extra=()
[ -n "$noisy" ] && extra=(-blur 0x0.8 -attenuate 0.25 +noise Gaussian)
convert -size 1600x1200 xc:'#7d7368' "${args[@]}" "${extra[@]}" -quality 85 "$out"
