#!/usr/bin/env bash
# Sets up, builds, and shows what Tessark offers a host: for now its export table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARK_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
echo "Exports of $build/bin/Tessark.dll:"
i686-w64-mingw32-objdump -p "$build/bin/Tessark.dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p'
