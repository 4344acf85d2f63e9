#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the Windows programs under Wine with
# an Xvfb display of their own, the native tests under sanitizers, the fuzz targets for
# a bounded time. Prints CTest's summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARK_BUILD_DIR:-$root/build}"
export TESSARK_BUILD_DIR="$build"
"$root/scripts/build.sh"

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
# One server for the whole run instead of one per test program, with Wine's own
# services started here: processes that outlive a test must not hold its output open.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
# Wine's desktop process, started here so that it holds no test's output open and is
# no test's child; the keeper lives until the cleanup's wineserver -k.
rm -f "$build/.desktop-ready"
wine "$build/bin/desktop_keeper.exe" "Z:$build/.desktop-ready" </dev/null >/dev/null 2>&1 &
for _ in $(seq 300); do [ -f "$build/.desktop-ready" ] && break; sleep 0.1; done
[ -f "$build/.desktop-ready" ] || echo "test.sh: Wine's desktop did not come up in 30 s" >&2

cd "$build"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
