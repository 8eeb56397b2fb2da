#!/usr/bin/env bash
# The page render benchmarks of an earlier revision's pages and of the working tree's, in turn,
# in one run: before, after, before, after. The benchmarks run the pages in Chromium with an
# in-page fake bridge, so no native build of the earlier revision is needed.
#
#   bash bench/pages-before-after.sh [REV]     (default: the first commit of this week's work)
set -euo pipefail
cd "$(dirname "$0")/.."
rev=${1:-2e9f58c}
before=$(mktemp -d /tmp/kova-pages-before.XXXXXX)
trap 'rm -rf "$before"' EXIT
git archive "$rev" pages | tar -x -C "$before"
for round in 1 2; do
  for side in before after; do
    echo "=== $side ($([ "$side" = before ] && echo "$rev" || echo "working tree")), round $round"
    if [ "$side" = before ]; then export KOVA_PAGES=$before/pages; else unset KOVA_PAGES; fi
    node bench/sticky-render.mjs
    node bench/workspace-render.mjs
  done
done
