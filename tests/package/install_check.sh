#!/usr/bin/env bash
# Installs a build into a fresh folder, as `cmake --install` does for a host project
# (nothing is rebuilt), and checks what the host gets: every file in its place, include/
# with the public headers alone, and binaries without debug information whose debug
# files a crash can still be read with.
#
#   install_check.sh <build> <dist> <objdump> <addr2line>
set -euo pipefail
build=$1 dist=$2 objdump=$3 addr2line=$4

rm -rf "$dist"
cmake --install "$build" --prefix "$dist" >/dev/null

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

binaries=(Tessark.dll render.exe libYRQ.dll quorvex.dll packtool.exe)
for f in "${binaries[@]/#/bin/}" lib/Tessark.dll.a lib/Tessark.lib \
  lib/cmake/Tessark/TessarkConfig.cmake lib/cmake/Tessark/TessarkConfigVersion.cmake \
  platform/lib/libtessark_atl.a share/tessark/sample_host/CMakeLists.txt share/tessark/sample_host/main.cpp \
  share/tessark/sample_host/page/index.html; do
  [ -f "$dist/$f" ] || fail "missing $f"
done
for b in "${binaries[@]}"; do [ -f "$dist/bin/$b.debug" ] || fail "missing bin/$b.debug"; done

headers=$(cd "$dist/include" && find . -type f | sort | tr '\n' ' ')
[ "$headers" = "./tessark.h ./tessark_webkit_control.h " ] || fail "include/ holds: $headers"

for b in "${binaries[@]}"; do
  f="$dist/bin/$b"
  [ -f "$f" ] && [ -f "$f.debug" ] || continue
  sections=$("$objdump" -h "$f")
  grep -q '\.debug_info' <<<"$sections" && fail "$b keeps its debug information"
  grep -q '\.gnu_debuglink' <<<"$sections" || fail "$b names no debug file"
  "$objdump" -h "$f.debug" | grep -q '\.debug_info' || fail "$b.debug holds no debug information"
done

# The address the installed Tessark.dll exports InitLibrary at leads to its source line:
# addr2line finds Tessark.dll.debug through the DLL's debug link, which also carries the
# file's checksum.
dll="$dist/bin/Tessark.dll"
if [ -f "$dll" ]; then
  table=$("$objdump" -p "$dll")
  base=$(sed -n 's/^ImageBase\t*\([0-9a-f]*\)$/\1/p' <<<"$table")
  index=$(sed -n 's/^\t\[ *\([0-9]*\)\] InitLibrary$/\1/p' <<<"$table")
  rva=$(sed -n "s/^\t\[ *$index\] +base\[ *[0-9]*\] \([0-9a-f]*\) Export RVA\$/\1/p" <<<"$table")
  address=$(printf '0x%x' $((0x${base:-0} + 0x${rva:-0})))
  where=$("$addr2line" -f -e "$dll" "$address" | tr '\n' ' ')
  [[ "$where" =~ ^InitLibrary\ .*/start\.cpp:[0-9]+ ]] || fail "InitLibrary at $address reads as: $where"
fi

exit "$failed"
