#!/usr/bin/env bash
# A host of the platform's own compiler taken from the installed package: the control
# host compiled by clang for the Microsoft C++ ABI with the package's include/, linked by
# lld-link against the package's lib/Tessark.lib, run beside the package's runtime files.
#
#   msvc_host_check.sh <source root> <build> <dist> <work folder> <clang++> <lld-link> <llvm-dlltool>
set -euo pipefail
root=$1 build=$2 dist=$3 work=$4 clangxx=$5 lldlink=$6 dlltool=$7
export TESSARK_BUILD="$build"
host="$root/tests/webkit_control"

rm -rf "$work"
mkdir -p "$work/bin"
# The system's import libraries, which no C runtime of that compiler brings here.
for lib in kernel32 user32; do
  "$dlltool" -m i386 -k -d "$host/$lib.def" -l "$work/$lib.lib"
done
"$clangxx" --target=i686-pc-windows-msvc -std=c++17 -O1 -ffreestanding -nostdinc -nostdlib -fno-exceptions \
  -fno-rtti -Wall -Werror -I"$dist/include" -c "$host/msvc_host.cpp" -o "$work/msvc_host.obj"
"$lldlink" /nologo /nodefaultlib /entry:hostMain /subsystem:windows /out:"$work/bin/msvc_host.exe" \
  "$work/msvc_host.obj" "$dist/lib/Tessark.lib" "$work/kernel32.lib" "$work/user32.lib"
cp "$dist/bin/Tessark.dll" "$dist/bin/render.exe" "$dist/bin/libYRQ.dll" "$dist/bin/quorvex.dll" "$work/bin/"

report="$work/report.txt"
status=0
timeout 120 "$root/scripts/wine-run" "$work/bin/msvc_host.exe" "Z:$(echo "$report" | tr / '\\')" </dev/null || status=$?
failed=0
[ "$status" = 0 ] || { echo "FAIL: msvc_host.exe ended with $status" >&2; failed=1; }
[ -f "$report" ] || { echo "FAIL: no report" >&2; exit 1; }

expect() {
  local got
  got=$(grep -m1 "^$1=" "$report" | cut -d= -f2-) || got="<missing>"
  [ "$got" = "$2" ] || { echo "FAIL: $1 is '$got', expected '$2'" >&2; failed=1; }
}
# The class's members and the plain exports it imports by decorated and plain names: a
# browser in the parent window that follows its size, and the loop ended by its parent.
expect table_is_exported_table 1
expect attach_result 0
expect first_parent_is_host_window 1
expect first_after_resize "0,0,640,480"
expect loop_returned 1
expect parent_gone 1
[ "$failed" = 0 ] || cat "$report" >&2
exit "$failed"
