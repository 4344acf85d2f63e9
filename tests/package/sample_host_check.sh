#!/usr/bin/env bash
# The sample host as a host project builds it: a fresh CMake project from the installed
# package's share/tessark/sample_host, which finds Tessark through CMAKE_PREFIX_PATH (the
# package alone), then one run in its driver mode under Wine and a look at its report.
#
#   sample_host_check.sh <source root> <build> <dist> <work folder> <C++ compiler>
set -euo pipefail
root=$1 build=$2 dist=$3 work=$4 cxx=$5
# Wine runs (packtool.exe at build time too) use this build's prefix and session.
export TESSARK_BUILD="$build"
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }

rm -rf "$work"
mkdir -p "$work"
cmake -S "$dist/share/tessark/sample_host" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=i686 -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$dist" -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run" >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" >"$work/build.log" || { cat "$work/build.log"; exit 1; }

bin="$work/build/bin"
for f in sample_host.exe sample.pack Tessark.dll render.exe libYRQ.dll quorvex.dll; do
  [ -f "$bin/$f" ] || { echo "FAIL: the host's build gave no bin/$f" >&2; exit 1; }
done

report="$work/report.txt"
status=0
timeout 150 "$root/scripts/wine-run" "$bin/sample_host.exe" "$(winpath "$report")" --drive --quiet \
  --data "$(winpath "$work/data")" </dev/null || status=$?
failed=0
[ "$status" = 0 ] || { echo "FAIL: sample_host.exe ended with $status" >&2; failed=1; }
[ -f "$report" ] || { echo "FAIL: no report" >&2; exit 1; }

expect() {
  local got
  got=$(grep -m1 "^$1=" "$report" | cut -d= -f2-) || got="<missing>"
  [ "$got" = "$2" ] || { echo "FAIL: $1 is '$got', expected '$2'" >&2; failed=1; }
}
# Every step of the driver, with a page process per browser (render.exe of the package),
# the page from sample.pack (quorvex.dll), calls both ways and the web control.
expect failed_step ""
expect page_processes 2
expect view.visits 1
expect view.size 520x360
expect greetings 1
expect pings 1
expect control_heard viewMoved
expect page_answer "page (theme green, visit 1) read: window moved to 180,170"
[ "$failed" = 0 ] || cat "$report" >&2
exit "$failed"
