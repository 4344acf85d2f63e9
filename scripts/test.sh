#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the Windows programs under Wine with
# an Xvfb display of their own, the native tests under sanitizers, the fuzz targets for
# a bounded time. Prints CTest's summary. First checks the order of folders.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARK_BUILD_DIR:-$root/build}"
export TESSARK_BUILD_DIR="$build"
# Folders include each other only in the order of docs/layers.txt.
python3 "$root/scripts/check_layers.py"
"$root/scripts/build.sh"

. "$root/scripts/wine-session.sh"
trap tessark_end_wine_session EXIT
tessark_start_wine_session "$build"

cd "$build"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
