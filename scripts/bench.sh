#!/usr/bin/env bash
# Builds and runs the benchmarks under Wine with an Xvfb display of their own and prints
# their tables. Every figure is a ratio against a baseline measured in the same run.
# Arguments go to every benchmark (--smoke: a few rounds each).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARK_BUILD_DIR:-$root/build}"
export TESSARK_BUILD_DIR="$build"
"$root/scripts/build.sh" >/dev/null

. "$root/scripts/wine-session.sh"
trap tessark_end_wine_session EXIT
tessark_start_wine_session "$build"

cd "$build/bin"
echo "== calls =="
wine ./call_bench.exe "$@" 2>/dev/null
echo "== paint =="
wine ./paint_bench.exe "$@" 2>/dev/null
echo "== view: calls through a real page, start-up =="
wine ./view_bench.exe "$@" 2>/dev/null
