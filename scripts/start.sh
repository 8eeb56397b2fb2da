#!/usr/bin/env bash
# Installs what is missing, builds KOVA and starts it. Extra arguments go to kova
# (for example --serve for the browser-hosted mode).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/kova "$@"
