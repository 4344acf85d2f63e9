#!/usr/bin/env bash
# Builds and runs the benchmarks under Wine with an Xvfb display of their own and prints
# their tables. Every figure is a ratio against a baseline measured in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARK_BUILD_DIR:-$root/build}"
export TESSARK_BUILD_DIR="$build"
"$root/scripts/build.sh" >/dev/null

. "$root/scripts/wine-env.sh"
. "$root/scripts/display.sh"

cleanup() {
  tessark_wine_env "$build"
  wineserver -k 2>/dev/null || true
  tessark_stop_display
}
trap cleanup EXIT

tessark_start_display
tessark_wine_prefix "$build"
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1

cd "$build/bin"
echo "== calls =="
wine ./call_bench.exe "$@" 2>/dev/null
echo "== paint =="
wine ./paint_bench.exe "$@" 2>/dev/null
