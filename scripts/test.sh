#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the Windows programs under Wine with
# an Xvfb display of their own, the native tests under sanitizers, the fuzz targets for
# a bounded time. Prints CTest's summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARK_BUILD_DIR:-$root/build}"
export TESSARK_BUILD_DIR="$build"
"$root/scripts/build.sh"

. "$root/scripts/wine-session.sh"
trap tessark_end_wine_session EXIT
tessark_start_wine_session "$build"

cd "$build"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
